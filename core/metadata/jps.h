#pragma once
// Reader of the stereo descriptor in the APP3 segment of a JPS file.
#include "metadata.h"

namespace morv {

class TJPS : public TMetaData {
public:
    // The stream is on the low byte of the descriptor length (the identifier
    // "_JPSJPS_" ends at the length's zero high byte).
    void LoadFromStream(TStream& stream) override;
};

}  // namespace morv
