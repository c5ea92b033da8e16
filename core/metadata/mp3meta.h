#pragma once
// MP3 reader: a leading ID3 tag and the first MPEG audio frame header.
#include "metadata.h"

namespace morv {

class TMp3Meta : public TMetaData {
public:
    void LoadFromStream(TStream& stream) override;
};

}  // namespace morv
