// Large audio and video files: a 4 GB stream of zeros behind real headers is
// read only as far as its headers, and sizes that lie allocate nothing beyond
// the data.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "AvBuilders.h"
#include "MetaTestUtil.h"
#include "TestUtil.h"
#include "aiffmeta.h"
#include "flacmeta.h"
#include "ivfmeta.h"
#include "matroskameta.h"
#include "metafilefactory.h"
#include "mp3meta.h"
#include "mpegmeta.h"
#include "oggmeta.h"

using namespace morv;
using namespace morvtest;

namespace {

// Loads readers from a few header bytes followed by zeros up to 4 GB, to check that the work
// depends on the headers and not on the length. Cases pairs each head with its reader and one
// value to find, and the first test counts the bytes read through TZeroTailStream. The second test
// writes sparse files and lets the factory choose the reader. 4 GB is one more than an unsigned
// 32-bit size can hold.
constexpr int64_t kFourGB = int64_t(4) << 30;

struct TLargeCase {
    const char* Name;
    // A function, as an initializer list copies its elements and a unique_ptr cannot be copied.
    std::function<std::unique_ptr<TMetaData>()> Make;
    std::string Head;
    const char* Key;  // a value the headers give
    const char* Value;
};

std::vector<TLargeCase> Cases() {
    const std::string vorbisId = std::string("\x01vorbis") + U32LE(0) + char(2) + U32LE(44100) + std::string(13, '\0');
    // An EBML size whose data bits are all ones means unknown, so nothing tells the reader where
    // the segment and the cluster end.
    const std::string unknown = std::string("\x01\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8);
    // Some heads lead straight into the zeros: the FLAC block is not marked as the last, and zeros
    // read as further empty blocks. In the MPEG head the bytes 2D 02 40 are two 12-bit numbers,
    // 0x2D0 = 720 and 0x240 = 576.
    return {
        {"mp3", [] { return std::make_unique<TMp3Meta>(); }, Id3Tag(3, Id3Text(3, "TIT2", "big")), "Title", "big"},
        {"flac", [] { return std::make_unique<TFlacMeta>(); },
         "fLaC" + FlacBlock(0, FlacStreamInfo(44100, 2, 16, 0), false), "AudioSampleRate", "44100"},
        {"aiff", [] { return std::make_unique<TAiffMeta>(); },
         "FORM" + U32BE(0x7FFFFFF0) + "AIFF" + AiffChunk("NAME", "big"), "Name", "big"},
        {"ogg", [] { return std::make_unique<TOggMeta>(); },
         OggPage(0x02, 0, vorbisId) + OggPage(0, 0, std::string("\x03vorbis") + VorbisComments({"TITLE=big"})) +
             OggPage(0, 1024, "audio") + OggPage(0, 2048, "audio"),
         "Title", "big"},
        {"ogg without data pages", [] { return std::make_unique<TOggMeta>(); }, OggPage(0x02, 0, vorbisId),
         "AudioChannels", "2"},
        {"matroska", [] { return std::make_unique<TMatroskaMeta>(); },
         Ebml(0x1A45DFA3, Ebml(0x4282, "webm")) + std::string("\x18\x53\x80\x67", 4) + unknown +
             std::string("\x1F\x43\xB6\x75", 4) + unknown,
         "DocType", "webm"},
        {"matroska cut by zeros", [] { return std::make_unique<TMatroskaMeta>(); },
         Ebml(0x1A45DFA3, Ebml(0x4282, "webm")), "DocType", "webm"},
        {"mpeg", [] { return std::make_unique<TMpegMeta>(); }, std::string("\0\0\x01\xB3\x2D\x02\x40\x23", 8),
         "ImageWidth", "720"},
        {"ivf", [] { return std::make_unique<TIvfMeta>(); },
         std::string("DKIF") + U16LE(0) + U16LE(32) + "VP90" + U16LE(320) + U16LE(240) + U32LE(30) + U32LE(1),
         "ImageWidth", "320"},
    };
}

}  // namespace

TEST(AvLargeFiles, OnlyTheHeadersOfAFourGigabyteStreamAreRead) {
    for (const TLargeCase& c : Cases()) {
        SCOPED_TRACE(c.Name);
        TZeroTailStream stream(c.Head, kFourGB);
        auto reader = c.Make();
        try {
            reader->LoadFromStream(stream);
        } catch (const std::exception&) {
            // Zeros where an element should be end the load; the values stay.
        }
        EXPECT_EQ(reader->GetValue(c.Key), c.Value);
        EXPECT_LT(stream.BytesRead, int64_t(2) << 20);
    }
}

TEST(AvLargeFiles, SparseFilesThroughTheRegistry) {
    TempDir dir;
    // The sizes claim far more than the heads hold: the FLAC comment block has 8 bytes but counts
    // 0xFFFFFFFF comments.
    const struct {
        const char* Ext;
        std::string Head;
    } files[] = {
        {".mp3", Id3Tag(4, Id3Text(4, "TIT2", "sparse"), 0, 0x0FFFFFFF)},
        {".mkv", Ebml(0x1A45DFA3, Ebml(0x4282, "matroska")) + Ebml(0x1549A966, "") + std::string("\xEC\x08", 2)},
        {".ogg", std::string("OggS")},
        {".flac", "fLaC" + FlacBlock(4, U32LE(0) + U32LE(0xFFFFFFFF), false)},
        {".aif", "FORM" + U32BE(0xFFFFFFFF) + "AIFC"},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.Ext);
        const std::string path = dir / (std::string("big") + f.Ext);
        WriteFile(path, f.Head);
        // Extending with truncate leaves a hole that reads as zeros, so a file system with sparse
        // files needs hardly any disk space.
        ASSERT_EQ(truncate(path.c_str(), kFourGB), 0);
        auto reader = TMetaFileFactory::CreateForFile(path);
        ASSERT_NE(reader, nullptr);
        // No value is checked: a load may return or throw, but it has to end.
        try {
            reader->LoadFromFile(path);
        } catch (const std::exception&) {
        }
    }
}
