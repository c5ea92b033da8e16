// ID3 version 2 tags built byte by byte: frame tables of each version, text
// encodings, genres, frame flags, unsynchronisation and sizes that lie.
#include <gtest/gtest.h>

#include "AvBuilders.h"
#include "MetaTestUtil.h"
#include "id3.h"

using namespace morv;
using namespace morvtest;

namespace {

// A loaded tag and the stream position it left.
struct TLoaded {
    std::unique_ptr<TID3> Tag = std::make_unique<TID3>();
    int64_t End = 0;
};

TLoaded Load(const std::string& bytes) {
    TLoaded r;
    TMemoryStream s(bytes);
    r.Tag->LoadFromStream(s);
    r.End = s.GetPosition();
    return r;
}

}  // namespace

TEST(ID3, FramesOfEachVersionGiveTheirKeys) {
    auto v3 = Load(Id3Tag(3, Id3Text(3, "TIT2", "A title") + Id3Text(3, "TPE1", "An artist") +
                                 Id3Text(3, "TYER", "2019") + Id3Text(3, "TDAT", "0101")));
    EXPECT_EQ(Own(*v3.Tag, "Title"), "A title");
    EXPECT_EQ(Own(*v3.Tag, "Lead performer"), "An artist");
    EXPECT_EQ(Own(*v3.Tag, "Year"), "2019");  // the item's year in version 3 tags
    EXPECT_EQ(v3.Tag->Values.Count(), 3u);   // TDAT is not read

    auto v2 = Load(Id3Tag(2, Id3Text(2, "TT2", "Old") + Id3Text(2, "TP1", "Band") + Id3Text(2, "TYE", "1999")));
    EXPECT_EQ(Own(*v2.Tag, "Title"), "Old");
    EXPECT_EQ(Own(*v2.Tag, "Artist"), "Band");
    EXPECT_EQ(Own(*v2.Tag, "Year"), "1999");

    auto v4 = Load(Id3Tag(4, Id3Text(4, "TDRC", "2021-05-06", 3) + Id3Text(4, "TRCK", "3/12") +
                                 Id3Text(4, "TPOS", "1/2") + Id3Text(4, "TXXX", "x")));
    EXPECT_EQ(Own(*v4.Tag, "Recording time"), "2021-05-06");
    EXPECT_EQ(Own(*v4.Tag, "Track number"), "3/12");
    EXPECT_EQ(Own(*v4.Tag, "Part of a set"), "1/2");
    EXPECT_EQ(v4.Tag->Values.Count(), 3u);
    EXPECT_EQ(v4.Tag->MajorVersion, 4);
}

TEST(ID3, TextEncodingsGiveTheSameText) {
    const std::string le = std::string("\xFF\xFE", 2) + std::string("G\0r\0\xFC\0n\0", 8);
    const std::string leNoMark = std::string("G\0r\0\xFC\0n\0", 8);
    const std::string be = std::string("\0G\0r\0\xFC\0n", 8);
    const struct {
        uint8_t encoding;
        std::string bytes;
    } cases[] = {{0, "Gr\xFCn"}, {1, le}, {1, leNoMark}, {2, be}, {3, "Gr\xC3\xBCn"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.encoding));
        auto r = Load(Id3Tag(3, Id3Text(3, "TALB", c.bytes + std::string(2, '\0'), c.encoding)));
        EXPECT_EQ(Own(*r.Tag, "Album"), "Gr\xC3\xBCn");
    }
    // An unknown encoding byte adds nothing; the next frame is still read.
    auto r = Load(Id3Tag(3, Id3Text(3, "TALB", "x", 7) + Id3Text(3, "TIT2", "next")));
    EXPECT_EQ(Own(*r.Tag, "Album"), "<none>");
    EXPECT_EQ(Own(*r.Tag, "Title"), "next");
}

TEST(ID3, GenreNumbersInParenthesesOnlyForTcon) {
    const struct {
        const char* text;
        const char* genre;
    } cases[] = {{"(17)", "Rock"},  {"(17)Rock and Roll", "Rock"}, {"17", "17"},     {"(0)", "(0)"},
                 {"(250)", "(250)"}, {"()", "()"},                 {"(x)", "(x)"},   {"(191)", "Psybient"},
                 {"(80)", "Folk"},  {"(78)", "Rock & Roll"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Own(*Load(Id3Tag(3, Id3Text(3, "TCON", c.text))).Tag, "Genre"), c.genre);
    }
    EXPECT_EQ(Own(*Load(Id3Tag(2, Id3Text(2, "TCO", "(17)"))).Tag, "Genre"), "(17)");
}

TEST(ID3, FrameFlagsOfVersionsThreeAndFour) {
    // Version 3: encrypted and compressed frames are passed over, a group byte skipped.
    auto v3 = Load(Id3Tag(3, Id3Frame(3, "TIT2", std::string("\0secret", 7), 0x40) +
                                 Id3Frame(3, "TALB", std::string("\0packed", 7), 0x80) +
                                 Id3Frame(3, "TPE1", std::string("\x05\0Grouped", 9), 0x20) +
                                 Id3Text(3, "TCOM", "Composer")));
    EXPECT_EQ(Own(*v3.Tag, "Title"), "<none>");
    EXPECT_EQ(Own(*v3.Tag, "Album"), "<none>");
    EXPECT_EQ(Own(*v3.Tag, "Lead performer"), "Grouped");
    EXPECT_EQ(Own(*v3.Tag, "Composer"), "Composer");

    // Version 4: data-length indicator and group byte skipped before the encoding.
    auto v4 = Load(Id3Tag(4, Id3Frame(4, "TIT2", std::string("\0\0\0\x05\0Title", 10), 0x01) +
                                 Id3Frame(4, "TALB", std::string("\x07\0\0\0\x06\0Album", 11), 0x41) +
                                 Id3Frame(4, "TPE1", std::string("\0x", 2), 0x08) + Id3Text(4, "TCOM", "C")));
    EXPECT_EQ(Own(*v4.Tag, "Title"), "Title");
    EXPECT_EQ(Own(*v4.Tag, "Album"), "Album");
    EXPECT_EQ(Own(*v4.Tag, "Lead performer"), "<none>");
    EXPECT_EQ(Own(*v4.Tag, "Composer"), "C");

    // A frame too small for the bytes its flags announce ends the walk.
    auto cut = Load(Id3Tag(4, Id3Frame(4, "TIT2", "ab", 0x01) + Id3Text(4, "TALB", "after")));
    EXPECT_EQ(cut.Tag->Values.Count(), 0u);
}

TEST(ID3, CommentsUrlsAndCounters) {
    auto r = Load(Id3Tag(3, Id3Frame(3, "COMM", std::string("\0engdesc\0Nice one", 17)) +
                                Id3Frame(3, "USLT", std::string("\x01" "eng\xFF\xFE" "d\0\0\0\xFF\xFEL\0a\0", 17)) +
                                Id3Frame(3, "WOAR", "https://example.org/a") + Id3Frame(3, "PCNT", "\x01\x02") +
                                Id3Frame(3, "PRIV", std::string("owner\0\x01\x02", 8))));
    EXPECT_EQ(Own(*r.Tag, "Comments"), "Nice one");
    EXPECT_EQ(Own(*r.Tag, "Unsynchronised lyric"), "La");
    EXPECT_EQ(Own(*r.Tag, "Official artist"), "https://example.org/a");
    EXPECT_EQ(Own(*r.Tag, "Play counter"), "258");
    EXPECT_EQ(Own(*r.Tag, "Private frame"), "<none>");
}

TEST(ID3, FirstFrameWinsAndPaddingEndsTheWalk) {
    auto r = Load(Id3Tag(3, Id3Text(3, "TIT2", "first") + Id3Text(3, "TIT2", "second") + std::string(20, '\0') +
                                Id3Text(3, "TALB", "behind padding")));
    EXPECT_EQ(Own(*r.Tag, "Title"), "first");
    EXPECT_EQ(Own(*r.Tag, "Album"), "<none>");
}

TEST(ID3, ExtendedHeaderIsSkippedInVersionsThreeAndFour) {
    // Version 3: the size counts the bytes after it; version 4: the whole header, synchsafe.
    const std::string frames = Id3Text(3, "TIT2", "after ext");
    const std::string ext3 = U32BE(6) + std::string(6, '\0');
    auto v3 = Load(Id3Tag(3, ext3 + frames, 0x40) + "AUDIO");
    EXPECT_EQ(Own(*v3.Tag, "Title"), "after ext");
    EXPECT_EQ(v3.End, static_cast<int64_t>(10 + ext3.size() + frames.size()));

    const std::string frames4 = Id3Text(4, "TIT2", "after ext");
    const std::string ext4 = Synchsafe(6) + std::string("\x01\0", 2);
    auto v4 = Load(Id3Tag(4, ext4 + frames4, 0x40) + "AUDIO");
    EXPECT_EQ(Own(*v4.Tag, "Title"), "after ext");
    EXPECT_EQ(v4.End, static_cast<int64_t>(10 + ext4.size() + frames4.size()));
}

TEST(ID3, UnsynchronisedTagsAreResynchronised) {
    // Version 3: the whole tag. The text "A" and U+00FF after the mark FF FE is
    // stored with a zero behind each FF; the frame header keeps the size of the
    // resynchronised data (7 bytes).
    const std::string stored = std::string("\x01\xFF\0\xFE" "A\0\xFF\0\0", 9);
    const std::string body = "TIT2" + U32BE(7) + std::string(2, '\0') + stored;
    auto v3 = Load(Id3Tag(3, body, 0x80));
    EXPECT_EQ(Own(*v3.Tag, "Title"), "A\xC3\xBF");

    // Version 4: per frame; the size counts the bytes as stored.
    auto v4 = Load(Id3Tag(4, Id3Frame(4, "TIT2", stored, 0x02) + Id3Text(4, "TALB", "next")));
    EXPECT_EQ(Own(*v4.Tag, "Title"), "A\xC3\xBF");
    EXPECT_EQ(Own(*v4.Tag, "Album"), "next");
}

TEST(ID3, SizesThatLieAreCutToWhatIsThere) {
    // A tag size beyond the end: the frames present are read, the stream ends up at its end.
    const std::string tag = Id3Tag(3, Id3Text(3, "TIT2", "Title") + Id3Text(3, "TALB", "Album"), 0, 200000000);
    auto r = Load(tag);
    EXPECT_EQ(Own(*r.Tag, "Title"), "Title");
    EXPECT_EQ(Own(*r.Tag, "Album"), "Album");
    EXPECT_EQ(r.End, static_cast<int64_t>(tag.size()));

    // A frame size beyond the tag: the value holds the bytes present.
    auto f = Load(Id3Tag(3, "TIT2" + U32BE(0x7FFFFFF0) + std::string("\0\0\0Cut", 6)));
    EXPECT_EQ(Own(*f.Tag, "Title"), "Cut");

    // A frame that starts right at the end of the tag holds nothing.
    auto empty = Load(std::string("ID3\x04\0\0\0\0\x01\x16TIT2\x82\x1A\x45\xDF\xA3\xA3\xFA\x42", 22));
    EXPECT_EQ(empty.Tag->Values.Count(), 0u);

    // A frame header cut by the end of the tag raises the stream's read error.
    std::unique_ptr<TID3> t = std::make_unique<TID3>();
    TMemoryStream s(Id3Tag(3, Id3Text(3, "TIT2", "kept") + "TAL"));
    EXPECT_THROW(t->LoadFromStream(s), EReadError);
    EXPECT_EQ(Own(*t, "Title"), "kept");
}

TEST(ID3, SizesPastTwoMebibytesUseAllFourBytes) {
    // A tag over 2 MiB: the top byte of its synchsafe size (and, in version 4, of the frame
    // size) counts. The frame after the large one is read and the stream stops at the
    // tag's end, before the audio.
    for (int version : {3, 4}) {
        SCOPED_TRACE(version);
        const std::string big = Id3Frame(version, "PRIV", std::string((2 << 20) + 300, 'p'));
        const std::string tag = Id3Tag(version, big + Id3Text(version, "TIT2", "After"));
        ASSERT_GT(tag.size(), size_t(2) << 20);
        ASSERT_NE(tag[6], '\0');
        auto r = Load(tag + "AUDIO" + std::string(64, '\0'));
        EXPECT_EQ(Own(*r.Tag, "Title"), "After");
        EXPECT_EQ(r.End, static_cast<int64_t>(tag.size()));
    }
}

TEST(ID3, HeadersThatAreNotRecognised) {
    for (const std::string& bytes : {std::string("ID3\x03\0\0\0\0\0", 9), std::string("ID2\x03\0\0\0\0\0\0", 10),
                                     std::string("ID3\x00\0\0\0\0\0\0", 10), std::string("ID3\x05\0\0\0\0\0\0", 10)}) {
        auto r = Load(bytes + Id3Text(3, "TIT2", "x"));
        EXPECT_EQ(r.Tag->Values.Count(), 0u);
    }
    // Version 1 is read like version 2.
    EXPECT_EQ(Own(*Load(Id3Tag(1, Id3Text(2, "TT2", "One"))).Tag, "Title"), "One");
}
