/*
 * Reads EBML elements up to the first Cluster and stores the properties it meets as values.
 * LoadFromStream keeps no tree: for the container elements it knows, it reads just id and size and
 * goes on with the first child, so elements of several levels pass through one switch. ReadInfo
 * and ReadSimpleTag do track the end of their element, because they combine several children into
 * one result. Track values are added in file order, with no mark of the track they came from.
 */
#include "matroskameta.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "MetaStreamText.h"
#include "StuffDates.h"
#include "Utf8.h"
#include "exif.h"

namespace morv {

namespace {

// An EBML variable-length integer; ids keep their length marker, sizes lose it.
uint64_t ReadVint(TStream& stream, bool keepMarker) {
    const uint8_t first = stream.ReadByte();
    // Without a set bit there is no length marker, and the search below would never end. Any other
    // first byte gives a length of 1 to 8.
    if (first == 0) throw Exception("EBML variable-length integer too long");
    int length = 1;
    while (!(first & (0x80 >> (length - 1)))) ++length;
    // The bytes 0x42 0x82 give the id 0x4282 with the marker kept; as a size they lose the 0x40
    // bit and give 0x0282, which is 642.
    uint64_t value = keepMarker ? first : (first & (0xFF >> length));
    for (int i = 1; i < length; ++i) value = value << 8 | stream.ReadByte();
    return value;
}

uint64_t ReadUnsigned(TStream& stream, uint64_t size) {
    // Checked before the loop, so that an absurd size fails at once. A size of zero gives the
    // value 0.
    if (size > static_cast<uint64_t>(stream.Remaining())) throw EReadError("Stream read error");
    uint64_t value = 0;
    for (uint64_t i = 0; i < size; ++i) value = value << 8 | stream.ReadByte();  // the last 8 bytes count
    return value;
}

// Accepts 4 or 8 bytes only; any other size, zero included, raises an error. The big-endian bits
// are first read as an integer and then copied, which keeps the bit pattern without a numeric
// conversion.
double ReadFloat(TStream& stream, uint64_t size) {
    if (size == 4) {
        const uint32_t bits = stream.ReadUInt32BE();
        float f;
        static_assert(sizeof f == 4);
        std::memcpy(&f, &bits, 4);
        return f;
    }
    if (size == 8) {
        const uint64_t bits = stream.ReadUInt64BE();
        double d;
        std::memcpy(&d, &bits, 8);
        return d;
    }
    throw Exception("Invalid ElementSize: " + std::to_string(size));
}

std::string ReadString(TStream& stream, uint64_t size) {
    std::string text;
    // A size beyond the end is cut to what is left, so a truncated text is still returned, unlike
    // a number, which raises an error.
    ReadRawText(stream, text, static_cast<uint32_t>(std::min<uint64_t>(size, static_cast<uint64_t>(stream.Remaining()))));
    return text;
}

std::string TrackTypeName(uint64_t type) {
    switch (type) {
        case 1: return "Video";
        case 2: return "Audio";
        case 3: return "Complex";
        case 16: return "Logo";
        case 17: return "Subtitle";
        case 18: return "Buttons";
        case 32: return "Control";
        case 33: return "Metadata";
        // A type without a name is kept as its number.
        default: return std::to_string(type);
    }
}

std::string DisplayUnitName(uint64_t unit) {
    switch (unit) {
        case 0: return "Pixels";
        case 1: return "Centimeters";
        case 2: return "Inches";
        case 3: return "Display aspect ratio";
        case 4: return "Unknown";
        default: return std::to_string(unit);
    }
}

// TITLE -> Title, DATE_RELEASED -> Date_released.
std::string TagKey(const std::string& name) {
    std::string key = AsciiLowerCase(name);
    if (!key.empty()) key[0] = AsciiUpperChar(key[0]);
    return key;
}

// Moves to the end of an element; false when that lies past the end of the stream.
bool SkipElement(TStream& stream, uint64_t size) {
    // On failure the stream has not moved; the caller decides whether to stop or to go to the end.
    if (size > static_cast<uint64_t>(stream.Remaining())) return false;
    SkipBytes(stream, static_cast<int64_t>(size));
    return true;
}

// Position just behind an element of the given size (kept inside 64 bits).
int64_t EndOf(TStream& stream, uint64_t size) {
    // Counted from the current position, so this must be called before the first child is read.
    const int64_t pos = stream.GetPosition();
    return size > static_cast<uint64_t>(INT64_MAX - pos) ? INT64_MAX : pos + static_cast<int64_t>(size);
}

}  // namespace

void TMatroskaMeta::LoadFromStream(TStream& stream) {
    // V_MPEG4/ISO/AVC gives VideoCodecID with the whole text, VideoCodecMajor "MPEG4" and
    // VideoCodecSurfix "ISO/AVC"; the split is at the first slash. Without a slash there is no
    // third value, and a prefix other than V_ or A_ adds nothing.
    auto addCodec = [this](const std::string& s) {
        std::string kind = AsciiUpperCase(s.substr(0, 2));
        if (kind == "V_")
            kind = "Video";
        else if (kind == "A_")
            kind = "Audio";
        else
            return;
        const std::string rest = s.substr(2);
        const std::size_t slash = rest.find('/');
        AddValue(kind + "CodecID", s);
        AddValue(kind + "CodecMajor", rest.substr(0, slash));
        if (slash != std::string::npos) AddValue(kind + "CodecSurfix", rest.substr(slash + 1));
    };
    auto addFloat = [this](const std::string& key, double value) { AddValue(key, ExifFloatText(value)); };

    while (!StreamAtEnd(stream)) {
        const uint64_t id = ReadVint(stream, true);
        const uint64_t size = ReadVint(stream, false);
        switch (id) {
            // The size of these containers is not used, so one that is recorded as unknown, as
            // EBML allows, does not disturb the walk.
            case 0x1A45DFA3:  // EBML header
            case 0x18538067:  // Segment
            case 0x1654AE6B:  // Tracks
            case 0xAE:        // TrackEntry
            case 0xE0:        // Video
            case 0xE1:        // Audio
            case 0x1254C367:  // Tags
            case 0x7373:      // Tag
                break;        // children follow in place
            case 0x4282: AddValue("DocType", ReadString(stream, size)); break;
            case 0x1549A966: ReadInfo(stream, size); break;
            case 0x83: AddValue("TrackType", TrackTypeName(ReadUnsigned(stream, size))); break;
            case 0x86: addCodec(ReadString(stream, size)); break;
            case 0x258688: AddValue("CodecName", ReadString(stream, size)); break;
            case 0x22B59C: AddValue("Language", ReadString(stream, size)); break;
            case 0x23E383: {
                // Nanoseconds per frame: 40000000 gives 1e9 / 40000000 = 25 frames a second. Zero
                // would divide by zero and adds no rate.
                const uint64_t d = ReadUnsigned(stream, size);
                if (d >= 1) AddValue("FrameRate", ExifFormatFloat(1e9 / double(d), 3));
                break;
            }
            case 0xB0: AddInteger("ImageWidth", int32_t(ReadUnsigned(stream, size))); break;
            case 0xBA: AddInteger("ImageHeight", int32_t(ReadUnsigned(stream, size))); break;
            case 0x54B0: AddInteger("DisplayWidth", int32_t(ReadUnsigned(stream, size))); break;
            case 0x54BA: AddInteger("DisplayHeight", int32_t(ReadUnsigned(stream, size))); break;
            case 0x54B2: AddValue("DisplayUnit", DisplayUnitName(ReadUnsigned(stream, size))); break;
            case 0x2383E3: addFloat("FrameRate", ReadFloat(stream, size)); break;
            case 0xB5: addFloat("AudioSampleRate", ReadFloat(stream, size)); break;
            case 0x9F: AddInteger("AudioChannels", int32_t(ReadUnsigned(stream, size))); break;
            case 0x6264: AddInteger("AudioBitDepth", int32_t(ReadUnsigned(stream, size))); break;
            case 0x67C8: ReadSimpleTag(stream, size); break;
            case 0x1F43B675:  // Cluster: the media data begins
                return;
            default:
                // An element that runs past the end leaves nothing to go on with; the values found
                // so far stay.
                if (!SkipElement(stream, size)) return;
                break;
        }
    }
}

void TMatroskaMeta::ReadInfo(TStream& stream, uint64_t size) {
    const int64_t end = EndOf(stream, size);
    double duration = 0;
    // Nanoseconds per duration unit, one millisecond, used when the scale element is absent.
    uint64_t scale = 1000000;
    while (!StreamAtEnd(stream) && stream.GetPosition() < end) {
        const uint64_t id = ReadVint(stream, true);
        const uint64_t childSize = ReadVint(stream, false);
        switch (id) {
            case 0x4461: {  // DateUTC: nanoseconds since 2001-01-01 00:00:00 UTC
                // The cast to a signed type lets an eight-byte value stand for a date before 2001.
                const double seconds = static_cast<int64_t>(ReadUnsigned(stream, childSize)) / 1e9;
                const double whole = std::trunc(seconds);
                // Whole seconds are split off so that the fraction can be rounded to milliseconds:
                // 1500000000 gives 1 second and 500 ms. The division by 86400 then turns seconds
                // into the days that TDateTime counts.
                const double ms = std::round((seconds - whole) * 1000);
                const TDateTime date = EncodeDate(2001, 1, 1) + (whole + ms / 1000) / 86400;
                AddValue("DateUTC", FormatItemDateTime(date));
                break;
            }
            case 0x4489: duration = ReadFloat(stream, childSize); break;
            case 0x4D80: AddValue("MuxingApp", ReadString(stream, childSize)); break;
            case 0x5741: AddValue("WritingApp", ReadString(stream, childSize)); break;
            case 0x7BA9: AddValue("Title", ReadString(stream, childSize)); break;
            case 0x2AD7B1: scale = ReadUnsigned(stream, childSize); break;
            default:
                // Going to the end stops this loop and, through StreamAtEnd, the one in
                // LoadFromStream too.
                if (!SkipElement(stream, childSize)) stream.Seek(0, TSeekOrigin::soEnd);
                break;
        }
    }
    // Worked out after the loop because the scale may be stored behind the duration. A duration of
    // 5000 at the default scale gives 5000 * 1000000 / 1e9 = 5 seconds.
    if (duration > 0 && scale != 0)
        AddInteger("Duration", RoundMediaNumber(duration * double(scale) / 1e9));
}

void TMatroskaMeta::ReadSimpleTag(TStream& stream, uint64_t size) {
    const int64_t end = EndOf(stream, size);
    // Both are held until the element ends, so name and text may come in either order; if one is
    // repeated, the last counts.
    std::string name, value;
    while (!StreamAtEnd(stream) && stream.GetPosition() < end) {
        const uint64_t id = ReadVint(stream, true);
        const uint64_t childSize = ReadVint(stream, false);
        if (id == 0x45A3)
            name = ReadString(stream, childSize);
        else if (id == 0x4487)
            value = ReadString(stream, childSize);
        else if (!SkipElement(stream, childSize))
            stream.Seek(0, TSeekOrigin::soEnd);
    }
    // A tag without a name has no key and is dropped; a name without a text is passed on with an
    // empty value.
    if (!name.empty()) AddValue(TagKey(name), value);
}

}  // namespace morv
