#pragma once
// MPEG video reader: the sequence header at the start of a stream.
#include "metadata.h"

namespace morv {

class TMpegMeta : public TMetaData {
public:
    void LoadFromStream(TStream& stream) override;
};

}  // namespace morv
