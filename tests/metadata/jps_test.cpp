#include "jps.h"

#include <gtest/gtest.h>

#include "MetaTestUtil.h"

using namespace morv;
using morvtest::Own;

namespace {

// The APP3 body after "_JPSJPS_" and the descriptor length's zero high byte:
// length low byte, descriptor (separation, flags, layout, type), comment length, comment.
std::string Body(std::string descriptor, const std::string& comment = "") {
    // The length byte is fixed at 4, so the descriptor must be passed as exactly four bytes.
    std::string s;
    s += '\x04';
    s += descriptor;
    // The comment length goes high byte first: 12 characters give 00 0C.
    s += static_cast<char>(comment.size() >> 8);
    s += static_cast<char>(comment.size() & 0xFF);
    return s + comment;
}

}  // namespace

TEST(Jps, Descriptors) {
    struct Case {
        std::string descriptor;
        const char* type;
        const char* layout;
        const char* height;
        const char* width;
    } cases[] = {
        {std::string("\x00\x02\x02\x01", 4), "Stereo", "Side By Side", "Full height", "Half width"},
        {std::string("\x00\x01\x03\x01", 4), "Stereo", "Over Under", "Half height", "Full width"},
        {std::string("\x00\x03\x01\x01", 4), "Stereo", "Interleaved", "Half height", "Half width"},
        {std::string("\x00\x00\x04\x01", 4), "Stereo", "Anaglyph", "Full height", "Full width"},
        {std::string("\x00\x00\x00\x01", 4), "Stereo", "<none>", "Full height", "Full width"},
        {std::string("\x00\x00\x01\x00", 4), "Mono", "Left Eye", "Full height", "Full width"},
        {std::string("\x00\x00\x00\x00", 4), "Mono", "Both Eyes", "Full height", "Full width"},
        {std::string("\x00\x00\x02\x00", 4), "Mono", "Right Eye", "Full height", "Full width"},
        {std::string("\x00\x00\x04\x00", 4), "Mono", "<none>", "Full height", "Full width"},
        {std::string("\x00\x02\x02\x07", 4), "<none>", "<none>", "Full height", "Half width"},
    };
    // In the flags byte, 1 halves the height and 2 the width, so 3 halves both. The layout number
    // depends on the type: 2 is "Side By Side" for type 1 but "Right Eye" for type 0.
    for (const Case& c : cases) {
        TJPS jps;
        TMemoryStream s(Body(c.descriptor));
        jps.LoadFromStream(s);
        EXPECT_EQ(Own(jps, "jpstype"), c.type);
        EXPECT_EQ(Own(jps, "jpslayout"), c.layout);
        EXPECT_EQ(Own(jps, "jpsheightflag"), c.height);
        EXPECT_EQ(Own(jps, "jpswidthflag"), c.width);
        EXPECT_EQ(Own(jps, "jpscomment"), "<none>");
    }
}

TEST(Jps, Comment) {
    TJPS jps;
    TMemoryStream s(Body(std::string("\x00\x02\x02\x01", 4), "Caf\xE9 stereo"));
    jps.LoadFromStream(s);
    EXPECT_EQ(Own(jps, "jpscomment"), "Caf\xC3\xA9 stereo");  // system code page

    // A comment shorter than its length is made of the bytes there.
    TJPS cut;
    std::string body = Body(std::string("\x00\x02\x02\x01", 4), "Long comment");
    // The length still says 12, but only four comment bytes remain.
    body.resize(body.size() - 8);
    TMemoryStream s2(body);
    cut.LoadFromStream(s2);
    EXPECT_EQ(Own(cut, "jpscomment"), "Long");
}

TEST(Jps, ShortBodyRaisesAfterNothing) {
    TJPS jps;
    // The length promises four descriptor bytes and two follow.
    TMemoryStream s(std::string("\x04\x00\x02", 3));
    EXPECT_THROW(jps.LoadFromStream(s), EReadError);
    EXPECT_EQ(jps.Values.Count(), 0u);

    // Without the comment length the flags are already stored.
    TJPS noComment;
    // Six of the seven bytes keep the descriptor but only half of the comment length.
    TMemoryStream s2(Body(std::string("\x00\x02\x02\x01", 4)).substr(0, 6));
    EXPECT_THROW(noComment.LoadFromStream(s2), EReadError);
    EXPECT_EQ(Own(noComment, "jpslayout"), "Side By Side");
}
