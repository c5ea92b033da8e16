/*
 * Copies the body of the ASF header object into memory and walks the objects in it, choosing a
 * reader by the 16-byte GUID. Each reader starts just behind the object's GUID and size and has to
 * consume the remaining fields exactly, since the walk resumes wherever it stops. Only objects
 * without a reader are skipped by their stored size. A stream that does not begin with the header
 * GUID adds nothing.
 */
#include "asfmeta.h"

#include <cmath>

#include "MetaStreamText.h"
#include "StuffDates.h"
#include "Utf8.h"

namespace morv {

namespace {

// GUIDs as stored in the file (the first three groups little-endian).
const std::string kHeaderObject("\x30\x26\xb2\x75\x8e\x66\xcf\x11\xa6\xd9\x00\xaa\x00\x62\xce\x6c", 16);
// The explicit length 16 is needed because the GUIDs contain zero bytes, where a plain C string
// would end.
const std::string kFileProperties("\xa1\xdc\xab\x8c\x47\xa9\xcf\x11\x8e\xe4\x00\xc0\x0c\x20\x53\x65", 16);
const std::string kStreamProperties("\x91\x07\xdc\xb7\xb7\xa9\xcf\x11\x8e\xe6\x00\xc0\x0c\x20\x53\x65", 16);
const std::string kExtendedContent("\x40\xa4\xd0\xd2\x07\xe3\xd2\x11\x97\xf0\x00\xa0\xc9\x5e\xa8\x50", 16);
const std::string kAudioMedia("\x40\x9e\x69\xf8\x4d\x5b\xcf\x11\xa8\xfd\x00\x80\x5f\x5c\x44\x2b", 16);
const std::string kVideoMedia("\xc0\xef\x19\xbc\x4d\x5b\xcf\x11\xa8\xfd\x00\x80\x5f\x5c\x44\x2b", 16);

// Seconds from 1601-01-01 (the file-time epoch) to 1970-01-01.
constexpr double kFileTimeEpochOffset = 11644473600.0;
// File times and durations count units of 100 nanoseconds.
constexpr double kTicksPerSecond = 10000000.0;

constexpr int64_t kObjectHeaderSize = 24;  // GUID and 64-bit size

}  // namespace

void TAsfMeta::LoadFromStream(TStream& stream) {
    std::string guid;
    ReadRawText(stream, guid, 16);
    if (guid != kHeaderObject) return;
    const uint64_t headerSize = stream.ReadUInt64LE();
    SkipBytes(stream, 6);  // object count, two reserved bytes
    TMemoryStream header;
    // The stored size covers the whole object, of which 16 + 8 + 6 = 30 bytes have been read by
    // now.
    CopyBlock(stream, header, static_cast<int64_t>(headerSize - 30));
    while (!StreamAtEnd(header)) {
        const std::string id = header.ReadBytes(16);
        const uint64_t objectSize = header.ReadUInt64LE();
        if (id == kFileProperties) {
            ReadFileProperties(header);
        } else if (id == kExtendedContent) {
            ReadExtendedContent(header);
        } else if (id == kStreamProperties) {
            ReadStreamProperties(header);
        } else {
            // A size below its own header would step back: the walk ends there.
            if (objectSize < kObjectHeaderSize || objectSize - kObjectHeaderSize > uint64_t(header.Remaining()))
                return;
            SkipBytes(header, static_cast<int64_t>(objectSize) - kObjectHeaderSize);
        }
    }
}

// Reads and skips add up to 80 bytes, the fixed length of this object behind its 24-byte header. A
// changed skip would misplace every later object.
void TAsfMeta::ReadFileProperties(TStream& s) {
    SkipBytes(s, 24);  // file id, file size
    const uint64_t created = s.ReadUInt64LE();
    SkipBytes(s, 8);  // data packet count
    const uint64_t duration = s.ReadUInt64LE();
    SkipBytes(s, 32);  // send duration, preroll, flags, packet sizes, maximum bit rate
    // Whole seconds: 1234000000 ticks are 123.4 seconds and are stored as 123.
    AddValue("Duration", FormatFloatFixed(std::nearbyint(static_cast<double>(duration) / kTicksPerSecond), 0));
    // 116444736000000000 ticks are 11644473600 seconds, which the offset turns into Unix time 0.
    const double seconds = std::nearbyint(static_cast<double>(created) / kTicksPerSecond);
    AddValue("CreationDate", FormatItemDateTime(UnixUtcToDateTime(seconds - kFileTimeEpochOffset)));
}

void TAsfMeta::ReadExtendedContent(TStream& s) {
    const uint16_t count = s.ReadUInt16LE();
    for (uint16_t i = 0; i < count; ++i) {
        std::string name;
        ReadUtf16LEText(s, name, s.ReadUInt16LE());
        name = std::string(TrimControls(name));
        const uint16_t type = s.ReadUInt16LE();
        const uint16_t length = s.ReadUInt16LE();
        std::string value;
        // Numbers are read at the width their type implies, not by length. Skipped types leave
        // value empty, yet AddValue is still called with the name.
        switch (type) {
            case 0:
                ReadUtf16LEText(s, value, length);
                value = std::string(TrimControls(value));
                break;
            case 2:
            case 3: value = std::to_string(s.ReadUInt32LE()); break;
            case 4: value = std::to_string(s.ReadUInt64LE()); break;
            case 5: value = std::to_string(s.ReadUInt16LE()); break;
            default: SkipBytes(s, length); break;  // byte arrays and unknown types
        }
        // WM/Year becomes Year. A name shorter than the prefix just compares unequal.
        if (name.compare(0, 3, "WM/") == 0) name.erase(0, 3);
        AddValue(name, value);
    }
}

// After 54 fixed bytes come the type-specific data and then the error correction data, each with
// its own length. Both must be passed to reach the next object.
void TAsfMeta::ReadStreamProperties(TStream& s) {
    const std::string type = s.ReadBytes(16);
    SkipBytes(s, 24);  // error correction type, time offset
    const uint32_t typeLength = s.ReadUInt32LE();
    const uint32_t correctionLength = s.ReadUInt32LE();
    SkipBytes(s, 6);  // flags, reserved
    if (type == kAudioMedia) {
        SkipBytes(s, typeLength);
        AddValue("HasAudio", "1");
    } else if (type == kVideoMedia) {
        const uint32_t width = s.ReadUInt32LE();
        const uint32_t height = s.ReadUInt32LE();
        // Width and height are the first 8 bytes of the type-specific data, so a typeLength of 51
        // leaves 43 to skip.
        SkipBytes(s, static_cast<int64_t>(typeLength) - 8);
        AddValue("HasVideo", "1");
        AddInteger("ImageWidth", static_cast<int32_t>(width));
        AddInteger("ImageHeight", static_cast<int32_t>(height));
    } else {
        SkipBytes(s, typeLength);
    }
    SkipBytes(s, correctionLength);
}

}  // namespace morv
