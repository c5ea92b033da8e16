/*
 * Reads metadata from RIFF files of the AVI, WAVE and WEBP forms. After the header check,
 * ReadChunk picks a handler by chunk id and ReadList recurses into nested lists. Handlers may stop
 * early, because ReadChunk itself moves on to the next chunk. Some chunks leave state for later
 * ones: "strh" sets StreamType for "strf", while "fmt " and "fact" supply what "data" needs to
 * work out a duration. Those chunks therefore have to come in that order.
 */
#include "riffmeta.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "MetaStreamText.h"
#include "TextEncoding.h"
#include "Utf8.h"
#include "exif.h"
#include "xmp.h"

namespace morv {

namespace {

// Lists nested deeper than this are stepped over unread.
constexpr int kMaxListDepth = 16;

// INFO chunk id -> key.
const std::unordered_map<std::string, std::string>& RiffInfoTable() {
    static const std::unordered_map<std::string, std::string> table = [] {
        static const char* const rows[][2] = {
            {"IGNR", "Genre"},       {"IART", "Artist"},  {"ICOP", "Copyright"}, {"etim", "TimeCreated"},
            {"ICRD", "DateCreated"}, {"INAM", "Title"},   {"emdl", "Model"},     {"IPRD", "Product"},
            {"ISBJ", "Subject"},     {"ecor", "Make"},    {"ISFT", "Software"},  {"ISRC", "Source"},
            {"TITL", "Title"},
        };
        std::unordered_map<std::string, std::string> t(13);
        for (const auto& row : rows) t.emplace(row[0], row[1]);
        return t;
    }();
    return table;
}

// An unlisted tag gives an empty name, which the callers still pass to AddValue.
const char* AudioFormatName(uint16_t tag) {
    switch (tag) {
        case 1: return "PCM";
        case 3: return "IEEE float";
        case 6: return "ALAW";
        case 7: return "MULAW";
        case 80: case 85: return "MP3";
        case 352: case 8192: case 13094: case 28781: return "AC-3";
        case 353: case 354: case 355: return "WMA";
        case 8193: return "DTS";
        case 65534: return "Extensible";
        default: return "";
    }
}

// The rounded quotient; 0 (nothing to add) when it does not fit a 32-bit number.
int32_t RoundedQuotient(double numerator, double denominator) {
    // A zero divided by zero gives NaN, which fails both comparisons below and so also ends as 0.
    const double q = std::nearbyint(numerator / denominator);
    return q >= 0 && q <= 2147483647.0 ? static_cast<int32_t>(q) : 0;
}

// An INFO text: UTF-8 as ffmpeg and Audacity write it when the bytes are valid
// UTF-8 with any above 127, else the ANSI code page.
std::string InfoText(const std::string& bytes) {
    const bool wide = !IsAscii(bytes);
    return wide && IsValidUtf8(bytes) ? bytes : SystemAnsiToUtf8(bytes);
}

// The two reads are separate statements because C++ leaves the order of operands of | open, and
// the low 16 bits come first in the stream.
uint32_t ReadUInt24LE(TStream& s) {
    const uint32_t lo = s.ReadUInt16LE();
    return lo | (static_cast<uint32_t>(s.ReadByte()) << 16);
}

}  // namespace

void TRiffMeta::LoadFromStream(TStream& stream) {
    std::string text;
    ReadRawText(stream, text, 4);
    if (text != "RIFF") return;
    // The RIFF size is passed over; the chunk loop is bounded by the stream's own length instead.
    SkipBytes(stream, 4);
    ReadAnsiText(stream, text, 4);
    // The AVI form is stored with a trailing blank, hence the trim before comparing.
    const std::string form(TrimControls(text));
    if (form != "AVI" && form != "WAVE" && form != "WEBP") return;
    RiffInfoTable();
    while (stream.GetPosition() + 8 <= stream.GetSize()) ReadChunk(stream, 0);
}

void TRiffMeta::ReadChunk(TStream& s, int depth) {
    std::string id;
    ReadAnsiText(s, id, 4);
    const uint32_t size = s.ReadUInt32LE();
    // Start of the payload. The step to the next chunk is computed from here, whatever amount the
    // handler has read.
    const int64_t data = s.GetPosition();
    const auto& table = RiffInfoTable();
    // The table is consulted first and without regard to the enclosing list, so these ids are
    // taken as texts at any depth.
    auto info = table.find(id);
    if (info != table.end()) {
        std::string text;
        ReadRawText(s, text, size);
        AddValue(info->second, std::string(TrimControls(InfoText(text))));
    } else if (id == "LIST") {
        ReadList(s, size, depth);
    } else if (id == "avih") {
        ReadMainHeader(s, size);
    } else if (id == "strh") {
        ReadStreamHeader(s, size);
    } else if (id == "strf") {
        ReadStreamFormat(s, size);
    } else if (id == "fmt ") {
        ReadWaveFormat(s, size);
    } else if (id == "fact") {
        if (size >= 4) FactSamples = s.ReadUInt32LE();
    } else if (id == "_PMX" || id == "XMP " || id == "XMP_" || id == "aXML" || id == "iXML") {
        ReadBlock(s, size, false);
    } else if (id == "EXIF") {
        ReadBlock(s, size, true);
    } else if (id == "VP8X") {
        ReadWebPExtended(s, size);
    } else if (id == "VP8 ") {
        ReadWebPLossy(s, size);
    } else if (id == "VP8L") {
        ReadWebPLossless(s, size);
    } else if (id == "data") {
        ReadWaveData(s, size);
    } else if (id == "bext") {
        ReadBroadcastWave(s, size);
    }
    // Each chunk takes its size, except a list too short for its own type.
    if (s.GetPosition() < data + size) s.SetPosition(data + size);
    // The size leaves out the padding that keeps chunks at even offsets: a payload of 5 bytes
    // takes up 6.
    if (size & 1) SkipBytes(s, 1);  // pad byte
}

void TRiffMeta::ReadList(TStream& s, uint32_t size, int depth) {
    std::string type;
    ReadAnsiText(s, type, 4);
    if (size <= 4 || type == "movi") return;  // media data is never read
    // The list's size includes the four bytes of its type, already read.
    const int64_t length = static_cast<int64_t>(size) - 4;
    if (length > s.Remaining()) {
        s.SetPosition(s.GetSize());
        throw EReadError("Stream read error");
    }
    // Top-level lists have depth 0, so sixteen levels are opened; ReadChunk steps over a deeper
    // one by its size.
    if (depth >= kMaxListDepth) return;
    // The list's chunks are read in place, bounded by the list's end.
    TStreamWindow list(s, s.GetPosition(), length);
    while (!StreamAtEnd(list)) ReadChunk(list, depth + 1);
}

void TRiffMeta::ReadMainHeader(TStream& s, uint32_t size) {
    if (size < 40) return;
    // Width and height sit at offsets 32 and 36, which is why 40 bytes are required.
    SkipBytes(s, 32);
    const uint32_t width = s.ReadUInt32LE();
    const uint32_t height = s.ReadUInt32LE();
    AddInteger("ImageWidth", static_cast<int32_t>(width));
    AddInteger("ImageHeight", static_cast<int32_t>(height));
}

void TRiffMeta::ReadStreamHeader(TStream& s, uint32_t size) {
    if (size < 4) return;
    // Stored before the other checks, since the "strf" chunk that follows needs the type of audio
    // streams too.
    ReadAnsiText(s, StreamType, 4);
    if (StreamType != "vids" || size < 56) return;
    std::string handler;
    ReadAnsiText(s, handler, 4);
    SkipBytes(s, 12);
    const uint32_t scale = s.ReadUInt32LE();
    const uint32_t rate = s.ReadUInt32LE();
    SkipBytes(s, 4);
    const uint32_t length = s.ReadUInt32LE();
    SkipBytes(s, 20);
    AddValue("Codec", handler);
    // The rate is a fraction: 30000 over 1001 rounds to 30. Duration then divides the length by
    // that rounded rate, so 900 frames give 30 seconds. A rate that rounds to 0 adds neither key,
    // which also keeps the second division from having a zero divisor.
    const int32_t frameRate = scale != 0 ? RoundedQuotient(rate, scale) : 0;
    if (frameRate > 0) {
        AddInteger("FrameRate", frameRate);
        AddInteger("Duration", RoundedQuotient(length, frameRate));
    }
}

void TRiffMeta::ReadStreamFormat(TStream& s, uint32_t size) {
    // The layout depends on the stream's type, so only a format that follows an "auds" header is
    // read.
    if (StreamType != "auds" || size < 12) return;
    FormatTag = s.ReadUInt16LE();
    AddValue("AudioFormat", AudioFormatName(FormatTag));
    AddInteger("AudioChannels", s.ReadUInt16LE());
    AddInteger("AudioSampleRate", static_cast<int32_t>(s.ReadUInt32LE()));
}

void TRiffMeta::ReadWaveFormat(TStream& s, uint32_t size) {
    if (size < 16) return;
    // Tells ReadWaveData that the tag, sample rate and block size come from a real format chunk.
    HasFormat = true;
    FormatTag = s.ReadUInt16LE();
    const uint16_t channels = s.ReadUInt16LE();
    SampleRate = s.ReadUInt32LE();
    s.ReadUInt32LE();  // average bytes per second
    BlockAlign = s.ReadUInt16LE();
    const uint16_t bits = s.ReadUInt16LE();
    AddValue("AudioFormat", AudioFormatName(FormatTag));
    AddInteger("AudioChannels", channels);
    AddInteger("AudioSampleRate", static_cast<int32_t>(SampleRate));
    AddInteger("BitsPerSample", bits);
}

// Duration comes from the chunk's size alone; the samples are left for ReadChunk to step over.
void TRiffMeta::ReadWaveData(TStream&, uint32_t size) {
    if (!HasFormat || SampleRate == 0) return;
    if (FormatTag == 1) {
        // BlockAlign is the bytes of one sample across all channels: 1764000 bytes at 4 each are
        // 441000 samples, or 10 seconds at 44100 Hz.
        if (BlockAlign != 0) AddInteger("Duration", RoundedQuotient(size / BlockAlign, SampleRate));
    } else if (FactSamples != 0) {
        // Other formats have no fixed bytes per sample to rely on, so the count from an earlier
        // "fact" chunk is used; without one no duration is added.
        AddInteger("Duration", RoundedQuotient(FactSamples, SampleRate));
    }
}

void TRiffMeta::ReadBlock(TStream& s, uint32_t size, bool exif) {
    if (size == 0) return;
    TMemoryStream block;
    // The child parses its own copy, so its seeking cannot move this stream.
    CopyBlock(s, block, size);
    if (exif)
        GetOrAddChild<TExif>(cpExif)->LoadFromStream(block);
    else
        GetOrAddChild<TXmp>(cpXmp)->LoadFromStream(block);
}

void TRiffMeta::ReadWebPExtended(TStream& s, uint32_t size) {
    if (size < 10) return;
    SkipBytes(s, 4);  // flags, reserved
    // The canvas size is stored less one: bytes 7F 07 00 are 1919, meaning 1920 pixels.
    const uint32_t width = ReadUInt24LE(s) + 1;
    const uint32_t height = ReadUInt24LE(s) + 1;
    AddInteger("ImageWidth", static_cast<int32_t>(width));
    AddInteger("ImageHeight", static_cast<int32_t>(height));
}

void TRiffMeta::ReadWebPLossy(TStream& s, uint32_t size) {
    if (size < 10) return;
    SkipBytes(s, 3);  // frame tag
    uint8_t start[3];
    s.ReadBuffer(start, 3);
    // Only a key frame carries this start code and the dimensions after it.
    if (start[0] != 0x9D || start[1] != 0x01 || start[2] != 0x2A) return;
    // The upper two bits are a scaling hint: 0x4780 masks to 0x0780, 1920 pixels.
    const uint16_t width = s.ReadUInt16LE() & 0x3FFF;
    const uint16_t height = s.ReadUInt16LE() & 0x3FFF;
    AddInteger("ImageWidth", width);
    AddInteger("ImageHeight", height);
}

void TRiffMeta::ReadWebPLossless(TStream& s, uint32_t size) {
    // The size is tested first, so an empty chunk never has its signature byte read.
    if (size < 5 || s.ReadByte() != 0x2F) return;
    const uint32_t word = s.ReadUInt32LE();
    // Two 14-bit fields, each less one, share the word: 0x10DC77F holds 1919 and 1079, giving 1920
    // by 1080.
    AddInteger("ImageWidth", static_cast<int32_t>((word & 0x3FFF) + 1));
    AddInteger("ImageHeight", static_cast<int32_t>(((word >> 14) & 0x3FFF) + 1));
}

void TRiffMeta::ReadBroadcastWave(TStream& s, uint32_t size) {
    if (size < 602) return;
    // Fixed-width fields that lie back to back, so the row order is the read order. They cover 338
    // of the 602 bytes; ReadChunk passes over the rest.
    static const std::pair<const char*, uint32_t> fields[] = {
        {"Description", 256}, {"Originator", 32}, {"OriginatorReference", 32},
        {"OriginationDate", 10}, {"OriginationTime", 8},
    };
    for (const auto& [key, length] : fields) {
        std::string text;
        ReadRawText(s, text, length);
        AddValue(key, text);
    }
}

}  // namespace morv
