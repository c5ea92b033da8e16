#include "rw2meta.h"

#include "exif.h"
#include "jpegmeta.h"

namespace morv {

void TRW2Meta::LoadFromStream(TStream& stream) {
    TTiffMeta::LoadFromStream(stream);
    const int64_t size = stream.GetSize();
    if (EmbeddedOffset > 0 && EmbeddedLength > 0 && EmbeddedOffset < size &&
        EmbeddedLength <= size - EmbeddedOffset) {
        const int64_t pos = stream.GetPosition();
        ReadPreviewExif(stream);
        stream.SetPosition(pos);
    }
}

// Keys of the preview's EXIF block that the raw directories do not have are
// added to the own EXIF child. What the preview gave before a read error is
// kept; the error still ends the read.
void TRW2Meta::ReadPreviewExif(TStream& stream) {
    stream.SetPosition(EmbeddedOffset);
    TMemoryStream block;
    block.CopyFrom(stream, EmbeddedLength);
    block.SetPosition(0);
    ReadPreviewJpeg(block, MediaTypes, [this](TJpegMeta& preview) {
        TExif* previewExif = preview.FindChild<TExif>();
        if (!previewExif) return;
        TExif* own = GetOrAddChild<TExif>(cpExif);
        for (const auto& [key, value] : previewExif->Values) own->Values.AddValue(key, value);
    });
}

}  // namespace morv
