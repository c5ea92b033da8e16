#pragma once
// BMP reader: the picture's size from the bitmap header.
#include "metadata.h"

namespace morv {

class TBmpMeta : public TMetaData {
public:
    void LoadFromStream(TStream& stream) override;
};

}  // namespace morv
