#pragma once
// PNG and APNG reader: header chunk, animation chunks, XMP and EXIF chunks.
#include <cstdint>

#include "metadata.h"

namespace morv {

class TPngMeta : public TMetaData {
public:
    void LoadFromStream(TStream& stream) override;

private:
    // Reads one chunk; false when the walk ends.
    bool ReadChunk(TStream& stream);

    uint32_t animationMs_ = 0;  // total frame time of an APNG
};

}  // namespace morv
