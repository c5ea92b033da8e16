// SVG reader: size, title, description and RDF metadata, and hostile XML.
#include <gtest/gtest.h>

#include "MetaTestUtil.h"
#include "TestUtil.h"
#include "svgmeta.h"
#include "xmp.h"

using namespace morv;
using morvtest::Own;

namespace {

// An exception from the reader passes straight through to the caller, which the tests that expect
// a throw or no throw depend on.
void Load(TSvgMeta& r, const std::string& text) {
    TMemoryStream s(text);
    r.LoadFromStream(s);
}

}  // namespace

// Halves go to the even neighbour, so 99.5 gives 100 and 98.5 gives 98. A px suffix is taken after
// a whole number but not after 12.5, and 1e12 gives 0 because it does not fit an int32_t.
TEST(SvgMeta, LengthValues) {
    const struct { const char* text; int32_t value; } cases[] = {
        {"800", 800}, {"600px", 600}, {"12.5px", 0}, {"99.5", 100}, {"98.5", 98}, {"-3", -3},
        {"210mm", 0}, {"5cm", 0}, {"100%", 0}, {"", 0}, {"px", 0}, {"1e3", 1000}, {"inf", 0},
        {"nan", 0}, {"1e12", 0}, {" 7", 0}, {"7PX", 0}};
    for (const auto& c : cases) EXPECT_EQ(TSvgMeta::LengthValue(c.text), c.value) << c.text;
}

TEST(SvgMeta, SizeTitleDescriptionAndRdf) {
    TSvgMeta r;
    Load(r, "<?xml version='1.0'?>\n<!-- drawn -->\n"
            "<svg xmlns='http://www.w3.org/2000/svg' width='800' height='600px'>"
            "<title>Logo</title><desc>A round logo  </desc>"
            "<metadata><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#' "
            "xmlns:dc='http://purl.org/dc/elements/1.1/'><rdf:Description><dc:creator><rdf:Seq><rdf:li>Ann</rdf:li>"
            "</rdf:Seq></dc:creator></rdf:Description></rdf:RDF></metadata><rect/></svg>");
    EXPECT_EQ(Own(r, "ImageWidth"), "800");
    EXPECT_EQ(Own(r, "ImageHeight"), "600");
    EXPECT_EQ(Own(r, "Title"), "Logo");
    EXPECT_EQ(Own(r, "Desc"), "A round logo");
    // The RDF block becomes a TXmp child. The assertion stops the test here if it is absent, since
    // the next line dereferences the pointer.
    ASSERT_NE(r.FindChild<TXmp>(), nullptr);
    EXPECT_EQ(r.FindChild<TXmp>()->Priority, 2);
    // Creator occurs only in the RDF, so this answer has to come from the child through the
    // reader's GetValue.
    EXPECT_EQ(r.GetValue("Creator"), "Ann");

    TSvgMeta mm;  // units other than px give no size
    Load(mm, "<svg width='210mm' height='99.5'><svg:title xmlns:svg='x'>Prefixed child</svg:title></svg>");
    EXPECT_EQ(Own(mm, "ImageWidth"), "<none>");
    EXPECT_EQ(Own(mm, "ImageHeight"), "100");
    EXPECT_EQ(Own(mm, "Title"), "Prefixed child");

    TSvgMeta prefixed;  // a prefixed root is not read
    Load(prefixed, "<svg:svg xmlns:svg='http://www.w3.org/2000/svg' width='5'><svg:title>T</svg:title></svg:svg>");
    EXPECT_EQ(prefixed.Values.Count(), 0u);
}

// Each level names the one below ten times, so a full expansion of lol9 would be 10^9 copies of
// "lol", about 3 GB of text.
TEST(SvgMeta, EntitiesAreNeverExpandedNorFetched) {
    morvtest::TempDir dir;
    const std::string secret = dir / "secret.txt";
    // The file really exists, so a parser that did fetch the entity would put this text into the
    // title.
    morvtest::WriteFile(secret, "TOPSECRET");
    std::string laughs = "<!DOCTYPE svg [<!ENTITY lol \"lol\">";
    for (int i = 1; i <= 9; ++i) {
        laughs += "<!ENTITY lol" + std::to_string(i) + " \"";
        // Level 1 refers to the plain lol entity, each higher level to the one before it.
        for (int k = 0; k < 10; ++k) laughs += "&lol" + (i == 1 ? std::string() : std::to_string(i - 1)) + ";";
        laughs += "\">";
    }
    const std::string docs[] = {
        laughs + "]><svg width='10' height='20'><title>&lol9;</title></svg>",
        "<!DOCTYPE svg [<!ENTITY xxe SYSTEM \"file://" + secret + "\">]><svg width='10' height='20'><title>&xxe;</title></svg>",
        "<!DOCTYPE svg SYSTEM \"http://127.0.0.1:9/evil.dtd\"><svg width='10' height='20'><title>&ext;</title></svg>",
    };
    for (const auto& doc : docs) {
        TSvgMeta r;
        ASSERT_NO_THROW(Load(r, doc));
        EXPECT_EQ(Own(r, "ImageWidth"), "10");
        const std::string title = Own(r, "Title");
        // The exact title is left open. The limit leaves room for a short unexpanded reference but
        // for no expansion.
        EXPECT_LT(title.size(), 16u) << title.substr(0, 40);
        EXPECT_EQ(title.find("TOPSECRET"), std::string::npos);
        EXPECT_EQ(title.find("lollol"), std::string::npos);
    }
}

TEST(SvgMeta, NotXml) {
    for (const std::string bad : {std::string("\x89PNG\r\n\x1A\n", 8), std::string("<svg width='1'>"), std::string()}) {
        TSvgMeta r;
        EXPECT_THROW(Load(r, bad), EXmlError);
        // The second input has a readable width before its missing end tag, and still nothing is
        // stored: a document that fails to parse leaves no partial values.
        EXPECT_EQ(r.Values.Count(), 0u);
    }
    TSvgMeta utf16;  // other encodings are converted by the parser
    // The digit 3 is written as \x33 because \0 followed by a plain 3 would be read as one octal
    // escape.
    const char text[] = "\xFF\xFE<\0s\0v\0g\0 \0w\0i\0d\0t\0h\0=\0'\0\x33\0'\0/\0>\0";
    // The explicit length keeps the embedded zero bytes, and the minus 1 drops only the terminator
    // that the compiler adds.
    Load(utf16, std::string(text, sizeof text - 1));
    EXPECT_EQ(Own(utf16, "ImageWidth"), "3");
}
