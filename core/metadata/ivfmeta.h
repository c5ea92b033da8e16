#pragma once
// IVF reader: the file header of VP8, VP9 and AV1 streams.
#include "metadata.h"

namespace morv {

class TIvfMeta : public TMetaData {
public:
    void LoadFromStream(TStream& stream) override;
};

}  // namespace morv
