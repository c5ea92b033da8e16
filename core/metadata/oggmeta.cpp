#include "oggmeta.h"

#include <cstring>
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
    std::string Data;
};

TOggPage ReadPage(TStream& stream) {
    TOggPage page;
    std::string capture;
    ReadAnsiText(stream, capture, 4);
    if (capture != "OggS") return page;
    page.IsPage = true;
    SkipBytes(stream, 1);  // structure version
    page.Flags = stream.ReadByte() & (opfContinued | opfFirst | opfLast);
    page.Granule = stream.ReadInt64LE();
    SkipBytes(stream, 12);  // serial number, sequence number, checksum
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
    auto examine = [this](const std::string& data) {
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
            AddInteger("AudioSampleRate", run.ReadInt32LE());
        } else if (StartsWith(data, "\x03vorbis", 7) || StartsWith(data, "\x81theora", 7)) {
            comments(7);
        } else if (StartsWith(data, "\x80theora", 7)) {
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
        } else if (StartsWith(data, "OpusHead", 8)) {
            run.SetPosition(9);
            AddInteger("AudioChannels", run.ReadByte());
            SkipBytes(run, 2);  // pre-skip
            AddInteger("AudioSampleRate", run.ReadInt32LE());
        } else if (StartsWith(data, "OpusTags", 8)) {
            comments(8);
        }
    };

    std::optional<std::string> run;
    while (!StreamAtEnd(stream)) {
        TOggPage page = ReadPage(stream);
        // Headers stand at the start of the file, before any page that ends a
        // media packet (granule position other than 0 and -1); the walk ends there,
        // and at anything that is not a page, so a large file is not read through.
        const bool media = page.IsPage && page.Granule != 0 && page.Granule != -1;
        if (!page.IsPage || (media && !(page.Flags & opfContinued))) break;
        if (!(page.Flags & opfContinued)) {
            if (run) examine(*run);
            run.emplace();
        }
        if (run) {
            run->append(page.Data);
            if (run->size() > kMaxRun) run.reset();
        }
    }
    if (run) examine(*run);
}

}  // namespace morv
