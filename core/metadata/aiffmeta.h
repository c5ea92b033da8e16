#pragma once
// AIFF reader: the FORM chunks and an embedded ID3 tag.
#include "metadata.h"

namespace morv {

class TAiffMeta : public TMetaData {
public:
    void LoadFromStream(TStream& stream) override;
};

}  // namespace morv
