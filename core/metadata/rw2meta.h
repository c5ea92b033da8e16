#pragma once
// Panasonic raw reader (.rw2 .rwl): a TIFF structure with magic 85 whose first
// directory uses the raw format's tag names, plus the EXIF block of the JPEG
// preview embedded in the file.
#include <cstdint>

#include "tiffmeta.h"

namespace morv {

class TRW2Meta : public TTiffMeta {
public:
    void LoadFromStream(TStream& stream) override;
    uint16_t GetTiffMagic() override { return 85; }

private:
    void ReadPreviewExif(TStream& stream);
};

}  // namespace morv
