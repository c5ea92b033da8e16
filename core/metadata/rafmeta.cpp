#include "rafmeta.h"

#include "MetaStreamText.h"
#include "exif.h"
#include "jpegmeta.h"

namespace morv {

namespace {

const char kRafSignature[] = "FUJIFILMCCD-RAW ";  // 16 characters

}  // namespace

bool TRafMeta::CheckRafSignature(TStream& stream) {
    if (stream.GetSize() <= 94) return false;
    std::string text;
    ReadAnsiText(stream, text, 16);
    return text == kRafSignature;
}

void TRafMeta::LoadFromStream(TStream& stream) {
    if (!CheckRafSignature(stream)) return;
    SkipBytes(stream, 68);
    EmbeddedOffset = stream.ReadUInt32BE();
    EmbeddedLength = stream.ReadUInt32BE();
    if (EmbeddedOffset <= 0 || EmbeddedLength <= 0) return;
    stream.SetPosition(EmbeddedOffset);
    TMemoryStream preview;
    preview.CopyFrom(stream, EmbeddedLength);
    preview.SetPosition(0);
    LoadPreviewExif(preview);
}

// The preview's EXIF child moves over with its own children; the preview's
// other blocks are dropped. An EXIF block read before a read error is kept,
// and the error still ends the read.
void TRafMeta::LoadPreviewExif(TStream& preview) {
    ReadPreviewJpeg(preview, MediaTypes, [this](TJpegMeta& jpeg) {
        if (TExif* exif = jpeg.FindChild<TExif>()) Children.Append(jpeg.Children.Extract(exif));
    });
}

}  // namespace morv
