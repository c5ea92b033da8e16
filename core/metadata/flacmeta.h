#pragma once
// FLAC reader: stream information and Vorbis comments.
#include "metadata.h"

namespace morv {

class TFlacMeta : public TMetaData {
public:
    void LoadFromStream(TStream& stream) override;
};

}  // namespace morv
