// Font reader: Debian's DejaVu fonts against ExifTool, and fonts built byte by byte.
#include "otfmeta.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "MetaTestUtil.h"
#include "TestUtil.h"
#include "metafilefactory.h"

using namespace morv;
using morvtest::Own;

namespace {

// Checks how the naming table of a font becomes metadata values, using installed fonts and fonts
// assembled as byte strings. NameTable builds the table with the big-endian helpers, Font puts the
// signature and directory in front, and Load passes the bytes to a reader through a memory stream.
// Lengths and offsets are computed from the data, so a font is consistent unless a test announces
// other counts or cuts bytes off. Tests that expect an error keep the reader outside the call, so
// they can check what was stored.
const char kDejaVu[] = "/usr/share/fonts/truetype/dejavu/";

// The braces build the string from two characters, so zero bytes are kept: 0x0409 becomes 04 09.
std::string Be16(uint16_t v) { return {static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)}; }
// The second cast drops the upper half, which the first term has already written: 0x00010002 gives
// 00 01 and 00 02.
std::string Be32(uint32_t v) { return Be16(static_cast<uint16_t>(v >> 16)) + Be16(static_cast<uint16_t>(v)); }

// Each character gets a zero byte in front, which is right for ASCII input, so "Fam" takes six
// bytes. The zero is built with a count because a "\0" literal would be read as an empty string.
std::string Utf16Be(const std::string& ascii) {
    std::string s;
    for (char c : ascii) s += std::string(1, '\0') + c;
    return s;
}

// Bytes must already be in the encoding that Platform and Encoding announce; nothing converts it
// later. The order of the fields matters, as the tests fill them by position.
struct TNameRec {
    uint16_t Platform, Encoding, NameId;
    std::string Bytes;
};

// The header takes 6 bytes and each record 12, and the third header number says where the strings
// begin: 30 for two records.
std::string NameTable(const std::vector<TNameRec>& records) {
    std::string head = Be16(0) + Be16(static_cast<uint16_t>(records.size())) +
                       Be16(static_cast<uint16_t>(6 + 12 * records.size()));
    std::string strings;
    for (const TNameRec& r : records) {
        // The string offset counts from the start of the string area and is taken before the bytes
        // are appended, so the first record gets 0. After a 12-byte "Family" the next one gets 12.
        // The language is 0x409 for every record, Macintosh ones too.
        head += Be16(r.Platform) + Be16(r.Encoding) + Be16(0x409) + Be16(r.NameId) +
                Be16(static_cast<uint16_t>(r.Bytes.size())) + Be16(static_cast<uint16_t>(strings.size()));
        strings += r.Bytes;
    }
    return head + strings;
}

// A font file: signature, table directory, then the tables in order. tableCount
// overrides the number written in the offset table.
std::string Font(const std::string& signature, const std::vector<std::pair<std::string, std::string>>& tables,
                 int tableCount = -1) {
    // Only the announced count can be overridden. The offsets below use the real number of tables,
    // so the data is still found when the count is wrong.
    uint16_t count = static_cast<uint16_t>(tableCount < 0 ? tables.size() : tableCount);
    std::string s = signature + Be16(count) + Be16(0) + Be16(0) + Be16(0);
    uint32_t offset = static_cast<uint32_t>(12 + 16 * tables.size());
    std::string body;
    for (const auto& [tag, data] : tables) {
        // Offsets count from the start of the file: with three tables the first begins at 12 + 48
        // = 60. A tag must have exactly four characters, hence "CFF " with its blank, or later
        // directory entries would shift. The checksum is written as zero.
        s += tag + Be32(0) + Be32(offset + static_cast<uint32_t>(body.size())) + Be32(static_cast<uint32_t>(data.size()));
        body += data;
    }
    return s + body;
}

// "v" and the number (the sum form trips a false warning of g++ 12).
std::string Numbered(int id) {
    std::string s = std::to_string(id);
    s.insert(s.begin(), 'v');
    return s;
}

// The length is given because the signature starts with a zero byte; without it the string would
// be empty.
const std::string kTrueType("\x00\x01\x00\x00", 4);

void Load(TOtfMeta& otf, const std::string& bytes) {
    TMemoryStream s(bytes);
    otf.LoadFromStream(s);
}

// Cuts blanks and control bytes, zero included. The cast matters where char is signed: the last
// byte of a UTF-8 letter would be negative, count as below a blank and be cut off.
std::string TrimRight(std::string s) {
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.pop_back();
    return s;
}

}  // namespace

TEST(OtfMeta, DejaVuFontsAgreeWithExifTool) {
    if (std::system("exiftool -ver >/dev/null 2>&1") != 0) GTEST_SKIP() << "exiftool not installed";
    int compared = 0;
    for (const char* name : {"DejaVuSans.ttf", "DejaVuSerif-Bold.ttf", "DejaVuSansMono-Oblique.ttf"}) {
        std::string path = std::string(kDejaVu) + name;
        // A font that is not installed is passed over; the counter below turns the test into a
        // skip only if nothing was compared at all.
        if (!morvtest::Exists(path)) continue;
        auto reader = TMetaFileFactory::CreateForFile(path);
        // ASSERT ends the test here, since a null or different reader would make the comparisons
        // below meaningless.
        ASSERT_NE(dynamic_cast<TOtfMeta*>(reader.get()), nullptr);
        reader->LoadFromFile(path);
        // The tool prints an array with one object per file, hence the [0].
        auto tool = nlohmann::json::parse(morvtest::RunCapture("exiftool -j -n '" + path + "'"))[0];
        for (const char* key : {"Copyright", "FontFamily", "FontSubfamily", "FontSubfamilyID", "FontName",
                                "NameTableVersion", "PostScriptFontName", "Manufacturer", "VendorURL", "License",
                                "LicenseInfoURL", "PreferredFamily", "PreferredSubfamily"}) {
            if (!tool.contains(key)) continue;
            // Only the tool's side is trimmed, so the reader is expected to have cut trailing
            // blanks itself.
            EXPECT_EQ(reader->GetValue(key), TrimRight(tool[key].get<std::string>())) << name << " " << key;
            ++compared;
        }
        EXPECT_EQ(reader->GetValue("FontFamily").substr(0, 6), "DejaVu");
    }
    if (compared == 0) GTEST_SKIP() << "fonts-dejavu-core not installed";
}

// The first non-empty record for a name wins, and its platform and encoding decide how the bytes
// are read. Byte E9 is expected as é, as in Windows-1252, where Mac Roman would give È; likewise
// 80 in the symbol record becomes the euro sign.
TEST(OtfMeta, RecordsDecodedByPlatform) {
    struct Case {
        const char* What;
        std::vector<TNameRec> Records;
        const char* Family;
    } const cases[] = {
        // Macintosh records come first and are read in the system code page.
        {"mac first", {{1, 0, 1, "Caf\xE9"}, {3, 1, 1, Utf16Be("Windows")}}, "Caf\xC3\xA9"},
        {"windows unicode", {{3, 1, 1, Utf16Be("Arial")}}, "Arial"},
        {"unicode platform", {{0, 3, 1, Utf16Be("Uni")}}, "Uni"},
        {"windows symbol is 8-bit", {{3, 0, 1, "Sym\x80"}}, "Sym\xE2\x82\xAC"},
        {"empty record skipped", {{3, 1, 1, ""}, {3, 1, 1, Utf16Be("Second")}}, "Second"},
    };
    for (const Case& c : cases) {
        TOtfMeta otf;
        Load(otf, Font(kTrueType, {{"name", NameTable(c.Records)}}));
        EXPECT_EQ(Own(otf, "FontFamily"), c.Family) << c.What;
    }
}

TEST(OtfMeta, NameIdsToKeys) {
    std::vector<TNameRec> records;
    // Each record's text is its own id, "v0" to "v25", so a value under the wrong key shows where
    // it came from.
    for (uint16_t id = 0; id <= 25; ++id) records.push_back({3, 1, id, Utf16Be(Numbered(id))});
    TOtfMeta otf;
    Load(otf, Font("OTTO", {{"name", NameTable(records)}}));
    const char* keys[] = {"Copyright",        "FontFamily",      "FontSubfamily",      "FontSubfamilyID",
                          "FontName",         "NameTableVersion", "PostScriptFontName", "Trademark",
                          "Manufacturer",     "Designer",        "Description",        "VendorURL",
                          "DesignerURL",      "License",         "LicenseInfoURL",     nullptr,
                          "PreferredFamily",  "PreferredSubfamily", "CompatibleFontName", "SampleText",
                          nullptr,            "WWSFamilyName",   "WWSSubfamilyName"};
    // The list ends at 22. Its two null entries are 15, which has no key, and 20, which shares a
    // key with 6.
    for (int id = 0; id <= 22; ++id)
        if (keys[id]) {
            EXPECT_EQ(Own(otf, keys[id]), Numbered(id)) << id;
        }
    EXPECT_EQ(Own(otf, "PostScriptFontName"), "v6");  // id 20 comes after 6
    // Ids 0 to 22 are 23 records; taking off 15 and 20 leaves 21.
    EXPECT_EQ(otf.Values.Count(), 21u);               // 15, 20 (repeat) and 23 up add nothing

    // Without a record 6 before it, id 20 does fill PostScriptFontName. This font also covers the
    // "true" signature.
    TOtfMeta only20;
    Load(only20, Font("true", {{"name", NameTable({{3, 1, 20, Utf16Be("ps20")}})}}));
    EXPECT_EQ(Own(only20, "PostScriptFontName"), "ps20");
}

TEST(OtfMeta, TableWalkStopsAfterTheNamingTable) {
    // Ten records are announced, the file holds three: the third is "name", so the
    // missing ones are never read.
    std::string names = NameTable({{3, 1, 1, Utf16Be("Third")}});
    std::string font = Font("OTTO", {{"CFF ", "cff"}, {"head", std::string(54, '\0')}, {"name", names}}, 10);
    TOtfMeta otf;
    EXPECT_NO_THROW(Load(otf, font));
    EXPECT_EQ(Own(otf, "FontFamily"), "Third");
    // Without a naming table the walk runs past the end and raises.
    TOtfMeta none;
    // The file has 28 bytes of header and directory and 54 of data, 82 in all. Ten directory
    // records would need 172, so a read must fail.
    EXPECT_THROW(Load(none, Font("OTTO", {{"head", std::string(54, '\0')}}, 10)), EReadError);
}

TEST(OtfMeta, DamagedFonts) {
    std::string good = Font(kTrueType, {{"name", NameTable({{3, 1, 1, Utf16Be("Family")}, {3, 1, 4, Utf16Be("Full")}})}});
    // A string running past the end of the naming table keeps the bytes that exist.
    {
        std::string names = NameTable({{3, 1, 1, Utf16Be("Fam")}});
        // Removes the two bytes of "m" before Font measures the table. The directory is therefore
        // right, while the record still claims six bytes and only four exist.
        names.resize(names.size() - 2);
        TOtfMeta otf;
        Load(otf, Font(kTrueType, {{"name", names}}));
        EXPECT_EQ(Own(otf, "FontFamily"), "Fa");
    }
    // A naming table whose length runs past the end of the file raises.
    for (std::size_t cut : {good.size() - 1, std::size_t{30}, std::size_t{13}, std::size_t{5}}) {
        TOtfMeta otf;
        EXPECT_THROW(Load(otf, good.substr(0, cut)), EReadError) << cut;
        EXPECT_EQ(otf.Values.Count(), 0u);
    }
    // Records announced beyond the table raise after the table is copied; nothing is added.
    {
        // The table is just its 6-byte header, so the first of the 500 announced records is
        // already missing.
        std::string names = Be16(0) + Be16(500) + Be16(6);
        TOtfMeta otf;
        EXPECT_THROW(Load(otf, Font(kTrueType, {{"name", names}})), EReadError);
    }
}

TEST(OtfMeta, OtherFilesGiveNothing) {
    // The lengths are explicit because the collection signature contains zero bytes. An unknown
    // signature, or too few bytes for one, means no values and no error, unlike the cuts above,
    // which still begin with a known signature.
    for (std::string bytes : {std::string("ttcf\x00\x01\x00\x00", 8), std::string("\x89PNG\r\n\x1a\n", 8),
                              std::string("OT"), std::string()}) {
        TOtfMeta otf;
        EXPECT_NO_THROW(Load(otf, bytes));
        EXPECT_EQ(otf.Values.Count(), 0u);
    }
}
