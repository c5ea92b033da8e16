#pragma once
// Ogg reader: the identification and comment headers of Vorbis, Theora and Opus streams.
#include "metadata.h"

namespace morv {

class TOggMeta : public TMetaData {
public:
    void LoadFromStream(TStream& stream) override;
};

}  // namespace morv
