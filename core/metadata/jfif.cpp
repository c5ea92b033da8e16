/*
 * Turns the fixed fields of a JFIF header into named values, reading all of them in stored order
 * before the first value is added.
 */
#include "jfif.h"

#include <cstdio>

namespace morv {

void TJFIF::LoadFromStream(TStream& stream) {
    const uint8_t major = stream.ReadByte();
    const uint8_t minor = stream.ReadByte();
    const uint8_t unit = stream.ReadByte();
    const uint16_t xDensity = stream.ReadUInt16BE();
    const uint16_t yDensity = stream.ReadUInt16BE();
    const uint8_t thumbWidth = stream.ReadByte();
    const uint8_t thumbHeight = stream.ReadByte();

    // Bytes 1 and 2 give "1.02"; a major version of zero adds no version value.
    if (major > 0) {
        char version[16];
        std::snprintf(version, sizeof version, "%u.%02u", major, minor);
        AddValue("JFIFVersion", version);
    }
    switch (unit) {
        case 0:
            AddValue("ResolutionUnit", "None");
            break;
        case 1:
            AddValue("ResolutionUnit", "inches");
            break;
        case 2:
            AddValue("ResolutionUnit", "cm");
            break;
        // An unknown unit adds no ResolutionUnit, but both densities are still stored below.
        default:
            break;
    }
    AddInteger("XResolution", xDensity);
    AddInteger("YResolution", yDensity);
    AddInteger("ThumbnailWidth", thumbWidth);
    AddInteger("ThumbnailHeight", thumbHeight);
}

}  // namespace morv
