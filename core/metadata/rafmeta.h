#pragma once
// Fujifilm raw reader (.raf): the header names the JPEG preview, whose EXIF
// block becomes this reader's child; the preview is the embedded range.
#include "metadata.h"

namespace morv {

class TRafMeta : public TMetaData {
public:
    void LoadFromStream(TStream& stream) override;

private:
    bool CheckRafSignature(TStream& stream);
    void LoadPreviewExif(TStream& preview);
};

}  // namespace morv
