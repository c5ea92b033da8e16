#include "oggmeta.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <vector>
#include <optional>

#include "MetaStreamText.h"
#include "Utf8.h"
#include "exif.h"
#include "vorbiscomment.h"

namespace morv {

namespace {

// A run larger than this (a comment header with big pictures) is dropped whole.
constexpr std::size_t kMaxRun = 1048576;

enum TOggPageFlag : uint8_t { opfContinued = 0x01, opfFirst = 0x02, opfLast = 0x04 };

struct TOggPage {
    bool IsPage = false;
    uint8_t Flags = 0;
    int64_t Granule = 0;
    uint32_t Serial = 0;
    std::string Data;
};

// What the identification header of a stream tells about its timing.
struct TOggTiming {
    enum TKind { Vorbis, Opus, Theora } Kind = Vorbis;
    uint32_t Serial = 0;
    uint32_t Rate = 0;          // Vorbis samples per second
    uint16_t PreSkip = 0;       // Opus samples at 48 kHz dropped at the start
    uint32_t FpsNumerator = 0;  // Theora frame rate
    uint32_t FpsDenominator = 0;
    int Shift = 0;              // Theora key-frame shift of the granule position
    bool CountsFrames = true;   // Theora 3.2.1 and later: the granule counts the frame itself
    int64_t LastGranule = -1;

    // The play time in seconds up to the last granule position; 0 when unknown.
    double Seconds() const {
        if (LastGranule < 0) return 0;
        switch (Kind) {
            case Vorbis: return Rate ? double(LastGranule) / Rate : 0;
            case Opus: return LastGranule > PreSkip ? double(LastGranule - PreSkip) / 48000 : 0;
            case Theora: {
                if (FpsNumerator == 0 || FpsDenominator == 0 || Shift >= 63) return 0;
                const uint64_t g = static_cast<uint64_t>(LastGranule);
                uint64_t frames = (g >> Shift) + (g & ((uint64_t(1) << Shift) - 1));
                if (!CountsFrames) ++frames;
                return double(frames) * FpsDenominator / FpsNumerator;
            }
        }
        return 0;
    }
};

// The page checksum: CRC-32 with the polynomial 0x04C11DB7, not reflected,
// over the page with its checksum field taken as zero.
uint32_t OggChecksum(std::string_view page) {
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i << 24;
            for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    uint32_t crc = 0;
    for (std::size_t i = 0; i < page.size(); ++i) {
        const uint8_t b = (i >= 22 && i < 26) ? 0 : static_cast<uint8_t>(page[i]);
        crc = (crc << 8) ^ table[((crc >> 24) ^ b) & 0xFF];
    }
    return crc;
}

uint32_t U32At(std::string_view s, std::size_t i) {
    return uint32_t(uint8_t(s[i])) | uint32_t(uint8_t(s[i + 1])) << 8 | uint32_t(uint8_t(s[i + 2])) << 16 |
           uint32_t(uint8_t(s[i + 3])) << 24;
}

// Sets the last granule position of each stream from the pages at the end of the
// file: the tail is searched backwards for whole pages with a valid checksum,
// and widened once while a stream has none there.
void FindLastGranules(TStream& stream, std::vector<TOggTiming>& streams) {
    constexpr int64_t kFirstTail = 1 << 17, kMaxTail = 1 << 20;
    const int64_t size = stream.GetSize();
    std::size_t left = streams.size();
    for (int64_t tail = kFirstTail; left > 0; tail = kMaxTail) {
        const int64_t start = std::max<int64_t>(0, size - tail);
        stream.SetPosition(start);
        const std::string data = stream.ReadBytes(size - start);
        const std::string_view d(data);
        for (std::size_t p = d.rfind("OggS"); p != std::string_view::npos && left > 0;
             p = p == 0 ? std::string_view::npos : d.rfind("OggS", p - 1)) {
            if (p + 27 > d.size() || d[p + 4] != 0) continue;
            const std::size_t segments = uint8_t(d[p + 26]);
            if (p + 27 + segments > d.size()) continue;
            std::size_t length = 27 + segments;
            for (std::size_t k = 0; k < segments; ++k) length += uint8_t(d[p + 27 + k]);
            if (p + length > d.size()) continue;
            const std::string_view page = d.substr(p, length);
            if (OggChecksum(page) != U32At(page, 22)) continue;
            const int64_t granule = static_cast<int64_t>(uint64_t(U32At(page, 6)) | uint64_t(U32At(page, 10)) << 32);
            if (granule == -1) continue;
            const uint32_t serial = U32At(page, 14);
            for (TOggTiming& t : streams)
                if (t.Serial == serial && t.LastGranule < 0) {
                    t.LastGranule = granule;
                    --left;
                }
        }
        if (start == 0 || tail >= kMaxTail) break;
    }
}

TOggPage ReadPage(TStream& stream) {
    TOggPage page;
    std::string capture;
    ReadAnsiText(stream, capture, 4);
    if (capture != "OggS") return page;
    page.IsPage = true;
    SkipBytes(stream, 1);  // structure version
    page.Flags = stream.ReadByte() & (opfContinued | opfFirst | opfLast);
    page.Granule = stream.ReadInt64LE();
    page.Serial = stream.ReadUInt32LE();
    SkipBytes(stream, 8);  // sequence number, checksum
    const uint8_t segments = stream.ReadByte();
    uint8_t lacing[255];
    if (stream.Read(lacing, segments) != segments) return page;
    int64_t length = 0;
    for (int i = 0; i < segments; ++i) length += lacing[i];
    if (length > 0 && stream.Remaining() >= length) page.Data = stream.ReadBytes(length);
    return page;
}

// Vorbis comment name -> key: TITLE Title, ALBUM_ARTIST AlbumArtist.
std::string OggCommentKey(const std::string& name) {
    std::string key;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        const bool separator = c == ' ' || c == ':' || c == '_';
        if (i > 0 && separator && i + 1 < name.size()) c = name[++i];
        key += (i == 0 || separator) ? AsciiUpperChar(c) : AsciiLowerChar(c);
    }
    return key;
}

bool StartsWith(const std::string& data, const char* prefix, std::size_t n) {
    return data.size() >= n && std::memcmp(data.data(), prefix, n) == 0;
}

}  // namespace

void TOggMeta::LoadFromStream(TStream& stream) {
    std::vector<TOggTiming> timings;
    auto timing = [&](TOggTiming::TKind kind, uint32_t serial) -> TOggTiming* {
        for (const TOggTiming& t : timings)
            if (t.Serial == serial) return nullptr;
        TOggTiming& t = timings.emplace_back();
        t.Kind = kind;
        t.Serial = serial;
        return &t;
    };
    auto examine = [&](const std::string& data, uint32_t serial) {
        if (data.size() < 8) return;
        TMemoryStream run(data);
        auto comments = [&](int64_t skip) {
            run.SetPosition(skip);
            ReadVorbisComments(run, [this](const std::string& name, const std::string& value) {
                const std::string key = OggCommentKey(name);
                if (key.rfind("Coverart", 0) == 0) return;
                AddValue(key, value);
            });
        };
        if (StartsWith(data, "\x01vorbis", 7)) {
            run.SetPosition(11);
            AddInteger("AudioChannels", run.ReadByte());
            const int32_t rate = run.ReadInt32LE();
            AddInteger("AudioSampleRate", rate);
            if (TOggTiming* t = timing(TOggTiming::Vorbis, serial)) t->Rate = rate > 0 ? uint32_t(rate) : 0;
        } else if (StartsWith(data, "\x03vorbis", 7) || StartsWith(data, "\x81theora", 7)) {
            comments(7);
        } else if (StartsWith(data, "\x80theora", 7)) {
            run.SetPosition(7);
            const uint8_t major = run.ReadByte(), minor = run.ReadByte(), revision = run.ReadByte();
            run.SetPosition(14);
            auto u24 = [&] {
                uint8_t b[3];
                run.ReadBuffer(b, 3);
                return int32_t(b[0]) << 16 | int32_t(b[1]) << 8 | b[2];
            };
            AddInteger("ImageWidth", u24());
            AddInteger("ImageHeight", u24());
            SkipBytes(run, 2);  // picture offsets
            const uint32_t numerator = run.ReadUInt32BE();
            const uint32_t denominator = run.ReadUInt32BE();
            if (denominator != 0) AddValue("FrameRate", ExifFormatFloat(double(numerator) / denominator, 3));
            if (data.size() < 42) return;  // no granule shift
            SkipBytes(run, 10);            // aspect ratio, colour space, bit rate
            const uint16_t bits = run.ReadUInt16BE();
            if (TOggTiming* t = timing(TOggTiming::Theora, serial)) {
                t->FpsNumerator = numerator;
                t->FpsDenominator = denominator;
                t->Shift = (bits >> 5) & 31;
                t->CountsFrames = (major << 16 | minor << 8 | revision) >= (3 << 16 | 2 << 8 | 1);
            }
        } else if (StartsWith(data, "OpusHead", 8)) {
            run.SetPosition(9);
            AddInteger("AudioChannels", run.ReadByte());
            const uint16_t preSkip = run.ReadUInt16LE();
            AddInteger("AudioSampleRate", run.ReadInt32LE());
            if (TOggTiming* t = timing(TOggTiming::Opus, serial)) t->PreSkip = preSkip;
        } else if (StartsWith(data, "OpusTags", 8)) {
            comments(8);
        }
    };

    std::optional<std::string> run;
    uint32_t runSerial = 0;
    while (!StreamAtEnd(stream)) {
        TOggPage page = ReadPage(stream);
        // Headers stand at the start of the file, before any page that ends a
        // media packet (granule position other than 0 and -1); the walk ends there,
        // and at anything that is not a page, so a large file is not read through.
        const bool media = page.IsPage && page.Granule != 0 && page.Granule != -1;
        if (!page.IsPage || (media && !(page.Flags & opfContinued))) break;
        if (!(page.Flags & opfContinued)) {
            if (run) examine(*run, runSerial);
            run.emplace();
            runSerial = page.Serial;
        }
        if (run) {
            run->append(page.Data);
            if (run->size() > kMaxRun) run.reset();
        }
    }
    if (run) examine(*run, runSerial);

    // The play time: the longest of the streams up to their last granule positions.
    if (timings.empty()) return;
    FindLastGranules(stream, timings);
    double seconds = 0;
    for (const TOggTiming& t : timings) seconds = std::max(seconds, t.Seconds());
    AddInteger("Duration", RoundMediaNumber(seconds));
}

}  // namespace morv
