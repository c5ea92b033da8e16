#pragma once
// Helpers of the audio and video reader tests: byte builders for atoms, RIFF
// chunks and ASF objects, a stream that counts the bytes read, fixtures written
// by ffmpeg and the comparison with what ExifTool reads from them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fcntl.h>
#include <unistd.h>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "MetaBlockBuilders.h"
#include "MetaTestUtil.h"
#include "TestUtil.h"
#include "metadata.h"
#include "metafilefactory.h"

namespace morvtest {

inline std::string U64LE(uint64_t v) { return U32LE(static_cast<uint32_t>(v)) + U32LE(static_cast<uint32_t>(v >> 32)); }
inline std::string U64BE(uint64_t v) { return U32BE(static_cast<uint32_t>(v >> 32)) + U32BE(static_cast<uint32_t>(v)); }
inline std::string Zeros(std::size_t n) { return std::string(n, '\0'); }

// An atom with a 32-bit size.
inline std::string Atom(const std::string& type, const std::string& payload) {
    return U32BE(static_cast<uint32_t>(8 + payload.size())) + type + payload;
}
// An atom with size 1 and the 64-bit size behind the type.
inline std::string Atom64(const std::string& type, const std::string& payload) {
    return U32BE(1) + type + U64BE(16 + payload.size()) + payload;
}
// An atom that opens with a version byte and three flag bytes.
inline std::string FullAtom(const std::string& type, uint8_t version, const std::string& payload) {
    return Atom(type, std::string(1, static_cast<char>(version)) + Zeros(3) + payload);
}

// A RIFF chunk with its pad byte.
inline std::string Chunk(const std::string& id, const std::string& data) {
    std::string out = id + U32LE(static_cast<uint32_t>(data.size())) + data;
    if (data.size() % 2) out += '\0';
    return out;
}
inline std::string List(const std::string& type, const std::string& chunks) { return Chunk("LIST", type + chunks); }
inline std::string Riff(const std::string& form, const std::string& chunks) {
    return "RIFF" + U32LE(static_cast<uint32_t>(4 + chunks.size())) + form + chunks;
}

// An ASF object: GUID (as stored), 64-bit size, body.
inline std::string AsfObject(const std::string& guid, const std::string& body) {
    return guid + U64LE(24 + body.size()) + body;
}

// An XMP packet whose one property is CreatorTool = "Tool 1.0".
inline const std::string kXmpPacket =
    "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
    "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:CreatorTool=\"Tool 1.0\"/>"
    "</rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";

// A TIFF block whose IFD0 holds Make = "Canon".
inline std::string TiffWithMake() {
    TiffBuilder b(false);
    const int ifd = b.AddIfd();
    b.Ascii(ifd, 0x010F, "Canon");
    return b.Build();
}

// Loads a reader from bytes; a read error ends the load as it does for an item.
template <class Reader>
std::unique_ptr<Reader> LoadBytes(const std::string& bytes, bool* raised = nullptr) {
    auto r = std::make_unique<Reader>();
    morv::TMemoryStream s(bytes);
    try {
        r->LoadFromStream(s);
        if (raised) *raised = false;
    } catch (const morv::EReadError&) {
        if (raised) *raised = true;
    }
    return r;
}

// A stream over another that counts the bytes delivered.
class TCountingStream : public morv::TStream {
public:
    explicit TCountingStream(morv::TStream& base) : base_(base) {}
    int64_t Read(void* buffer, int64_t count) override {
        const int64_t n = base_.Read(buffer, count);
        if (n > 0) BytesRead += n;
        return n;
    }
    int64_t Write(const void*, int64_t) override { return 0; }
    int64_t Seek(int64_t offset, morv::TSeekOrigin origin) override { return base_.Seek(offset, origin); }
    int64_t GetSize() override { return base_.GetSize(); }
    int64_t BytesRead = 0;

private:
    morv::TStream& base_;
};

// A sparse file: head at its start and tail at the offset tailAt, nothing stored between.
inline void WriteSparseFile(const std::string& path, const std::string& head, int64_t tailAt,
                            const std::string& tail) {
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::pwrite(fd, head.data(), head.size(), 0), static_cast<ssize_t>(head.size()));
    EXPECT_EQ(::pwrite(fd, tail.data(), tail.size(), static_cast<off_t>(tailAt)), static_cast<ssize_t>(tail.size()));
    ::close(fd);
}

// Loads the reader from the file; returns the bytes it read.
inline int64_t LoadCounted(morv::TMetaData& reader, const std::string& path) {
    morv::TBufferedFileStream file(path);
    TCountingStream counted(file);
    reader.LoadFromStream(counted);
    return counted.BytesRead;
}

// The tags every ffmpeg fixture carries (ffmpeg writes those its muxer knows).
inline std::vector<std::string> FfmpegTags() {
    return {"-metadata", "title=My Title",   "-metadata", "artist=The Artist", "-metadata", "album=Best Album",
            "-metadata", "track=3/12",       "-metadata", "disc=1/2",          "-metadata", "date=2021",
            "-metadata", "genre=Rock",       "-metadata", "copyright=(c) Me",  "-metadata",
            "creation_time=2021-07-04T10:20:30Z", "-metadata", "comment=Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9" "e"};
}

// Writes a fixture with ffmpeg: the inputs and codec options, then the tags.
inline void Ffmpeg(const std::string& path, const std::vector<std::string>& options) {
    std::vector<std::string> args = {"ffmpeg", "-y", "-loglevel", "error"};
    args.insert(args.end(), options.begin(), options.end());
    const auto tags = FfmpegTags();
    args.insert(args.end(), tags.begin(), tags.end());
    args.push_back(path);
    RunTool(args);
}

inline const char* kTestVideo = "testsrc=size=320x240:rate=25:duration=2";
inline const char* kTestSound = "sine=frequency=440:sample_rate=44100:duration=2";

// How a value of ours compares with ExifTool's (-n) value of another name.
enum class TCompare {
    Text,       // the same text (ExifTool numbers as their decimal text)
    Rounded,    // ExifTool's number rounded to a whole number
    Date,       // "yyyy:mm:dd hh:nn:ss" (a trailing "Z" dropped) against "yyyy-mm-dd hh:nn:ss"
    Near,       // numbers within 0.01
};

struct TKeyPair {
    const char* Ours;
    const char* Tool;
    TCompare How;
};

inline nlohmann::json ExifToolValues(const std::string& path) {
    return nlohmann::json::parse(RunTool({"exiftool", "-j", "-n", path}))[0];
}

// Each pair must be present on both sides and agree.
inline void ExpectAgreesWithExifTool(morv::TMetaData& reader, const nlohmann::json& tool,
                                     const std::vector<TKeyPair>& pairs) {
    for (const auto& p : pairs) {
        SCOPED_TRACE(p.Ours);
        const std::string ours = reader.GetValue(p.Ours);
        ASSERT_TRUE(tool.contains(p.Tool)) << p.Tool;
        const auto& t = tool[p.Tool];
        std::string theirs = t.is_string() ? t.get<std::string>() : t.dump();
        switch (p.How) {
            case TCompare::Text:
                while (!theirs.empty() && theirs.back() == ' ') theirs.pop_back();
                EXPECT_EQ(ours, theirs);
                break;
            case TCompare::Rounded:
                EXPECT_EQ(ours, std::to_string(static_cast<int64_t>(std::nearbyint(t.get<double>()))));
                break;
            case TCompare::Date:
                if (!theirs.empty() && theirs.back() == 'Z') theirs.pop_back();
                if (theirs.size() >= 10) theirs[4] = theirs[7] = '-';
                EXPECT_EQ(ours, theirs);
                break;
            case TCompare::Near:
                EXPECT_NEAR(std::stod(ours.empty() ? "0" : ours), t.get<double>(), 0.01);
                break;
        }
    }
}

// One fixture: its file name (the extension picks the reader), the ffmpeg inputs
// and codec options, and the keys to compare with ExifTool.
struct TFfmpegCase {
    const char* Name;
    std::vector<std::string> Options;
    std::vector<TKeyPair> Keys;
};

// Writes each fixture into a fresh folder, reads it through the registry, which
// must give a Reader, and compares it with ExifTool; `more` checks what else the
// test wants of the reader.
template <class Reader>
void CheckFfmpegFixtures(const std::vector<TFfmpegCase>& cases,
                         const std::function<void(const TFfmpegCase&, morv::TMetaData&)>& more = {}) {
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string path = dir / c.Name;
        Ffmpeg(path, c.Options);
        auto reader = morv::TMetaFileFactory::CreateForFile(path);
        ASSERT_NE(dynamic_cast<Reader*>(reader.get()), nullptr);
        reader->LoadFromFile(path);
        ExpectAgreesWithExifTool(*reader, ExifToolValues(path), c.Keys);
        if (more) more(c, *reader);
    }
}

}  // namespace morvtest
