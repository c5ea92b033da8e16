/*
 * Hands the magic to the EXIF child before it reads, then copies its embedded range back.
 */
#include "tiffmeta.h"

#include "exif.h"

namespace morv {

void TTiffMeta::LoadFromStream(TStream& stream) {
    TExif* exif = GetOrAddChild<TExif>(cpExif);
    exif->AltMagic = GetTiffMagic();
    exif->LoadFromStream(stream);
    EmbeddedOffset = exif->EmbeddedOffset;
    EmbeddedLength = exif->EmbeddedLength;
}

}  // namespace morv
