#pragma once
// Reader of the JFIF header of an APP0 segment.
#include "metadata.h"

namespace morv {

class TJFIF : public TMetaData {
public:
    // The stream holds the segment content, positioned after "JFIF" and its zero.
    void LoadFromStream(TStream& stream) override;
};

}  // namespace morv
