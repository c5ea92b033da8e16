#pragma once
// JPEG files of every sort for tests that read a folder of them: dated, undated, damaged,
// empty and not a JPEG at all, file n of a folder chosen by n.
#include <cstdio>
#include <string>

#include "MetaBlockBuilders.h"

namespace morvtest {

// The EXIF block of file n: a maker, mostly a model, sometimes an artist, and a date taken.
inline std::string DatedExif(int n) {
    TiffBuilder t(n % 2 == 0);
    const int ifd0 = t.AddIfd();
    const int exif = t.AddIfd();
    t.Ascii(ifd0, 0x010F, "Maker" + std::to_string(n % 3));
    if (n % 5 != 0) t.Ascii(ifd0, 0x0110, "Model" + std::to_string(n % 4));
    if (n % 4 == 1) t.Ascii(ifd0, 0x013B, "Artist" + std::to_string(n % 6));
    t.Pointer(ifd0, 0x8769, exif);
    // Every seventh file shares its date with the one before: names clash.
    const int minute = (n % 7 == 0 ? n - 1 : n) % 60;
    char date[32];
    std::snprintf(date, sizeof date, "2021:03:%02d 10:%02d:07", 1 + n / 60 % 28, minute);
    t.Ascii(exif, 0x9003, date);
    return t.Build();
}

// The bytes of file n.
inline std::string MixedJpegFile(int n) {
    switch (n % 11) {
        case 3: return std::string();                          // empty
        case 5: return ExifJpeg(DatedExif(n)).substr(0, 40);  // cut inside its EXIF block
        case 7: return "not a JPEG at all " + std::to_string(n);  // wrong kind
        case 9: return ExifJpeg(std::string(), 16, 9);         // no EXIF
        default: return ExifJpeg(DatedExif(n), static_cast<uint16_t>(8 + n % 1000), 8);
    }
}

}  // namespace morvtest
