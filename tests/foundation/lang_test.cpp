/*
 * Checks the program's texts and their translation: the built-in English table, the choice of a
 * catalogue by language code, the reading of .mo data, and the filling of placeholders. Most tests
 * switch the language through TLang and then compare texts fetched by id, by name or by status
 * code. Catalogues come from the Lang folder beside the binaries or are built in memory by BuildMo
 * and written to a temporary folder. The language is state shared by all of them, so LangTest sets
 * English before and after each of its tests.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "ItemStatus.h"
#include "TestUtil.h"
#include "lang.h"

using namespace morv;
using morvtest::TempDir;

namespace {

// One message for BuildMo. Plural forms put a NUL inside the text, so such strings must be made
// with an explicit length.
struct TMoEntry {
    std::string Original;  // "context\x04text" or "text", plural forms joined by NUL
    std::string Translation;
};

// A .mo file of the given entries (sorted by original text, as msgfmt writes them).
std::string BuildMo(std::vector<TMoEntry> entries, bool bigEndian) {
    // The .mo format wants its originals in byte order, so that a reader may search them by
    // halving. The header entry, whose original is empty, comes first this way.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.Original < b.Original; });
    std::string out;
    // Appends a 32-bit number, low byte first, by shifting, so the result does not depend on the
    // machine. For big-endian files the four bytes are reversed.
    auto u32 = [&](uint32_t v) {
        unsigned char b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        if (bigEndian) std::swap(b[0], b[3]), std::swap(b[1], b[2]);
        out.append(reinterpret_cast<char*>(b), 4);
    };
    const uint32_t n = entries.size();
    // The header is 7 numbers of 4 bytes, 28 in all, and each table row is a length and an offset,
    // 8 bytes. With one entry the tables start at 28 and 36 and the strings at 44.
    const uint32_t origTable = 28, transTable = origTable + 8 * n;
    uint32_t data = transTable + 8 * n;
    // The magic number is written in the byte order of the file, and a reader learns the order
    // from how it comes out.
    u32(0x950412de);
    u32(0);
    u32(n);
    u32(origTable);
    u32(transTable);
    // The last two header fields are the size and place of the optional hash table; size 0 means
    // there is none.
    u32(0);
    u32(0);
    std::string strings;
    std::vector<std::pair<uint32_t, uint32_t>> orig, trans;
    for (const auto& e : entries) {
        // The row must be taken before the string is appended, as the current size of strings
        // gives its start. Offsets count from the start of the file, and the length leaves out the
        // closing NUL.
        orig.emplace_back(e.Original.size(), data + strings.size());
        strings += e.Original + '\0';
    }
    for (const auto& e : entries) {
        trans.emplace_back(e.Translation.size(), data + strings.size());
        strings += e.Translation + '\0';
    }
    // The comma operator fixes the order: length first, then offset, as each row needs.
    for (auto [len, off] : orig) u32(len), u32(off);
    for (auto [len, off] : trans) u32(len), u32(off);
    return out + strings;
}

// MORV_BIN_DIR comes from the build. The tests that use this folder need a de.mo in it and no
// fr.mo.
std::string ShippedLangFolder() { return std::string(MORV_BIN_DIR) + "/Lang/"; }

// Starts and ends each test in English, so that a language left over from one test cannot change
// the texts another compares.
class LangTest : public ::testing::Test {
protected:
    void SetUp() override { TLang::SetLanguage("en"); }
    void TearDown() override { TLang::SetLanguage("en"); }
};

}  // namespace

TEST_F(LangTest, TableHoldsEveryTextOfUnitLang) {
    std::set<std::string> names;
    for (int i = 0; i < static_cast<int>(lang::Id::Count); ++i) {
        const auto id = static_cast<lang::Id>(i);
        const std::string name = lang::Name(id);
        // rfind with position 0 can match only at the very start, so this tests for the prefix.
        EXPECT_EQ(name.rfind("lang.", 0), 0u) << name;
        EXPECT_FALSE(std::string(lang::EnglishText(id)).empty()) << name;
        EXPECT_EQ(lang::Text(id), lang::EnglishText(id)) << name;
        // insert reports false for a name already in the set, which shows two ids sharing one
        // name.
        EXPECT_TRUE(names.insert(name).second) << "twice: " << name;
    }
    // A text added to or taken from the table needs this number changed with it.
    EXPECT_EQ(names.size(), 292u);

    struct Case { std::string name, text; };
    const std::vector<Case> cases = {
        {"lang.err_100", "OK"},
        {"lang.err_116", "Invalid tag"},
        {"lang.err_130", "OK, collision rule applied"},
        {"lang.err_fieldwritefailed", "Field write failed"},
        {"lang.msg_error_nomethods", "No renaming methods"},
        {"lang.msg_error_mustenablebeforeaddfolders", "You must enable either \"%s\" or \"%s\""},
        {"lang.msg_info_newversion",
         "A new version of Morvane is available.\n%s -> %s\n\nWould you like to download the new version?"},
        {"lang.methodname_listreplace", "List replace"},
        {"lang.methodname_newcase", "New Case"},
        {"lang.day_long_7", "Sunday"},
        {"lang.day_short_1", "Mon"},
        {"lang.month_05_short", "May"},
        {"lang.month_12_long", "December"},
        {"lang.nth2", "2nd"},
        {"lang.nth9", "9th"},
        {"lang.exifdate_gpsdatetime", "GPS DateTime"},
        {"lang.txtnamecollisionrule_appendimgsubsec", "Append image sub second"},
        {"lang.txtbatchmodecopy", "Copy"},
        {"lang.status_testingnames", "Status: Testing names..."},
    };
    for (const auto& c : cases) EXPECT_EQ(UIText(c.name), c.text) << c.name;
    EXPECT_EQ(lang::msg_error_listisempty(), "List is empty");
    EXPECT_EQ(UIText("lang.nosuchname"), "");
}

TEST_F(LangTest, ShippedGermanCatalogueReplacesTexts) {
    // Registered before the switch: follows it.
    EXPECT_EQ(UIText("column.columnnamename", "Filename"), "Filename");
    TLang::SetLanguage("de");
    EXPECT_EQ(TLang::CurrentLanguage(), "de");
    EXPECT_FALSE(TLang::IsEnglish());
    EXPECT_EQ(lang::err_116(), "Ungültiges Tag");
    EXPECT_EQ(lang::methodname_newname(), "Neuer Name");
    EXPECT_EQ(lang::month_03_long(), "März");
    EXPECT_EQ(lang::msg_error_listisempty(), "Liste ist leer");  // matched by its English text
    EXPECT_EQ(lang::err_117(), "Ungültiger regulärer Ausdruck");
    EXPECT_EQ(UIText("column.columnnamename", "Filename"), "Dateiname");
    // Status texts follow the switch.
    EXPECT_EQ(GetStatusText(116), "Ungültiges Tag");
    // The characters are put in front of the translated rest, so the catalogue has to supply only
    // the words after them.
    EXPECT_EQ(GetStatusText(102), std::string(ForbiddenFileNameChars) + " ist in Dateinamen nicht erlaubt");

    // Going back must undo the translation in the table, in the status texts and in strings
    // registered by name.
    TLang::SetLanguage("en");
    EXPECT_EQ(lang::err_116(), "Invalid tag");
    EXPECT_EQ(GetStatusText(116), "Invalid tag");
    EXPECT_EQ(UIText("column.columnnamename", "Filename"), "Filename");
}

TEST_F(LangTest, TextsMissingFromACatalogueStayEnglish) {
    TempDir tmp;
    morvtest::WriteFile(tmp / "de.mo", BuildMo({{"", "Content-Type: text/plain; charset=UTF-8\n"},
                                                {"lang.err_116\x04" "Invalid tag", "Ungültiges Tag"}},
                                               false));
    TLang::SetLanguage("de", tmp.path() + "/");
    EXPECT_EQ(lang::err_116(), "Ungültiges Tag");
    EXPECT_EQ(lang::err_117(), "Invalid regular expression");
    TLang::SetLanguage("en");
}

TEST_F(LangTest, StringRegisteredAfterSwitchIsTranslated) {
    // The language is set first here, so the string must be translated when it is registered. One
    // that the catalogue does not know comes back as given.
    TLang::SetLanguage("de", ShippedLangFolder());
    EXPECT_EQ(UIText("column.columnnamename", "Filename"), "Dateiname");
    EXPECT_EQ(UIText("otherunit.label", "Some label"), "Some label");
}

TEST_F(LangTest, StatusTextsAfterRefresh) {
    RefreshStatusTexts();
    EXPECT_EQ(GetStatusText(102), "<>:\"/\\|*? is not supported in filenames");
    EXPECT_EQ(GetStatusText(103), "");
    EXPECT_EQ(GetStatusText(126), "");
    EXPECT_EQ(GetStatusText(128), "OK, file pair");
}

TEST_F(LangTest, CatalogueNamesComeOnlyFromKnownCodes) {
    // Case is ignored and "-" becomes "_", so "PT_BR" and "pt-br" both give pt_br.mo. The result
    // must then be a known code: "xx" is well formed but unknown, and "de" followed by a line
    // break is not trimmed into a match.
    struct Case { std::string code, file; };
    const std::vector<Case> cases = {
        {"de", "de.mo"},       {"pt-br", "pt_br.mo"}, {"PT_BR", "pt_br.mo"}, {"de-ch", "de_ch.mo"},
        {"xx", ""},            {"", ""},              {"../de", ""},         {"de/../../x", ""},
        {"/etc/passwd", ""},   {"de.mo", ""},         {"de\n", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(TLang::CatalogueFileName(c.code), c.file) << c.code;
}

TEST_F(LangTest, CodeThatNamesAFileOutsideTheFolderLoadsNothing) {
    TempDir tmp;
    // A working catalogue is used as bait: if one of the codes did reach it, the text would turn
    // German. A damaged file would leave it English and hide the mistake.
    const std::string de = morvtest::ReadFile(ShippedLangFolder() + "de.mo");
    ASSERT_FALSE(de.empty());
    morvtest::WriteFile(tmp / "evil.mo", de);
    // Brings the Lang folder into being, so that "../evil" from there would lead to an existing
    // evil.mo.
    morvtest::WriteFile(tmp / "Lang/keep.txt", "");
    for (const char* code : {"../evil", "..", "../evil.mo", "/evil"}) {
        TLang::SetLanguage(code, tmp / "Lang/");
        EXPECT_EQ(lang::err_116(), "Invalid tag") << code;
    }
}

TEST_F(LangTest, CatalogueFoundWithoutRegardToCase) {
    TempDir tmp;
    // The name looked for is pt_br.mo, so on a file system that tells case apart the folder has to
    // be searched for a match.
    morvtest::WriteFile(tmp / "PT_BR.mo", BuildMo({{"lang.err_116\x04Invalid tag", "Tag inválida"}}, false));
    TLang::SetLanguage("pt-br", tmp.path());
    EXPECT_EQ(lang::err_116(), "Tag inválida");
}

TEST_F(LangTest, CodeWithoutCatalogueKeepsTexts) {
    TLang::SetLanguage("de", ShippedLangFolder());
    // The code is taken over even though no texts are loaded: CurrentLanguage says "fr" while the
    // texts stay German.
    TLang::SetLanguage("fr", ShippedLangFolder());  // known code, no catalogue
    EXPECT_EQ(TLang::CurrentLanguage(), "fr");
    EXPECT_EQ(lang::err_116(), "Ungültiges Tag");
    TLang::SetLanguage("en-gb", ShippedLangFolder());  // English is built in
    EXPECT_EQ(lang::err_116(), "Invalid tag");
}

TEST_F(LangTest, EmptyCodeFollowsTheSystemLanguage) {
    // LC_ALL and LC_MESSAGES take precedence over LANG, so both must be gone for LANG to count.
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    setenv("LANG", "de_DE.UTF-8", 1);
    TLang::SetLanguage("", ShippedLangFolder());  // no de_de.mo, then de.mo
    EXPECT_EQ(lang::err_116(), "Ungültiges Tag");
    // The answer follows the code that was set, not the texts loaded, so it is true here with
    // German texts.
    EXPECT_TRUE(TLang::IsEnglish());

    // LC_ALL wins over the LANG that still says German, and the C locale means English.
    setenv("LC_ALL", "C.UTF-8", 1);
    TLang::SetLanguage("", ShippedLangFolder());
    EXPECT_EQ(lang::err_116(), "Invalid tag");
}

TEST_F(LangTest, IsEnglish) {
    struct Case { std::string code; bool english; };
    // Only the exact code "en" or an empty one counts; "EN" and "en-us" do not. The folder does
    // not exist, so the code alone decides.
    for (const Case& c : std::vector<Case>{{"", true}, {"en", true}, {"EN", false}, {"en-us", false}, {"de", false}}) {
        TLang::SetLanguage(c.code, "/nonexistent/");
        EXPECT_EQ(TLang::IsEnglish(), c.english) << c.code;
    }
}

TEST_F(LangTest, LanguageListFromFolder) {
    TempDir tmp;
    // The content "x" is no catalogue, so the list goes by file names. An unknown code, another
    // extension, a leading dot and a subfolder each keep a file out; the case of the name does not
    // matter.
    for (const char* name : {"de.mo", "PT_BR.mo", "xx.mo", "fr.MO", "readme.txt", ".es.mo", "sys/it.mo"})
        morvtest::WriteFile(tmp / name, "x");
    const TLanguageList list = TLang::BuildLanguageList(tmp.path());
    // Sorted by language name: by code, "de" would stand before "fr".
    const TLanguageList expected = {{"fr", "French"}, {"de", "German"}, {"pt-br", "Portuguese (Brazil)"}};
    EXPECT_EQ(list, expected);
    EXPECT_TRUE(TLang::BuildLanguageList(tmp / "missing").empty());
}

TEST_F(LangTest, LanguageTable) {
    const TLanguageTable& table = TLang::BuildLanguageTable();
    EXPECT_EQ(table.size(), 285u);
    EXPECT_EQ(table.at("de-ch"), "German (Switzerland)");
    EXPECT_EQ(table.at("om"), "(Afan)/Oromoor/Oriya");
    EXPECT_EQ(table.at("us"), "English");
    EXPECT_EQ(table.at("zu"), "Zulu");
    EXPECT_NE(table.at("ky"), table.at("kz"));
}

TEST(MoCatalogue, ReadsBothByteOrdersContextsAndPlurals) {
    // The literal is split after \x04 because the F of "File" would otherwise be read as another
    // hex digit. The plural strings need their lengths, as a plain literal would end at the NUL: 7
    // + 1 + 8 is 16, and 10 + 1 + 11 is 22.
    const std::vector<TMoEntry> entries = {
        {"", "Content-Type: text/plain; charset=UTF-8\n"},
        {"lang.err_105\x04" "File already exists", "Datei existiert"},
        {"Plain text", "Klartext"},
        {std::string("%d item\0%d items", 16), std::string("%d Element\0%d Elemente", 22)},
        {"Untranslated", ""},
    };
    for (bool bigEndian : {false, true}) {
        TMoCatalogue mo;
        mo.LoadFromBytes(BuildMo(entries, bigEndian));
        // Of the five entries, the header and the one without a translation do not count.
        EXPECT_EQ(mo.Count(), 3u);
        // The context alone finds the entry although the English text differs. The lookups after
        // it have a context the catalogue lacks and fall back to the text; for plurals that is the
        // first form, which gives the first translation.
        ASSERT_NE(mo.Find("lang.err_105", "changed English"), nullptr);
        EXPECT_EQ(*mo.Find("lang.err_105", "changed English"), "Datei existiert");
        ASSERT_NE(mo.Find("lang.other", "Plain text"), nullptr);
        EXPECT_EQ(*mo.Find("lang.other", "Plain text"), "Klartext");
        ASSERT_NE(mo.Find("x", "%d item"), nullptr);
        EXPECT_EQ(*mo.Find("x", "%d item"), "%d Element");
        EXPECT_EQ(mo.Find("x", "Untranslated"), nullptr);
        EXPECT_EQ(mo.Find("x", "File already exists"), nullptr);  // only under its context
    }
}

TEST(MoCatalogue, DamagedDataRaises) {
    // The result is 48 bytes: 28 of header, 16 of tables, then "a" at 44 and "b" at 46, each with
    // its NUL. The damage below is placed by these offsets.
    const std::string good = BuildMo({{"a", "b"}}, false);
    std::string badMagic = good;
    badMagic[0] = 'X';
    std::string badOffset = good;
    // Changes the low byte of the offset at 12 from 28 to 240, beyond the 48 bytes.
    badOffset[12] = char(0xF0);  // table of originals far past the end
    std::string badString = good;
    badString[28 + 4] = char(0xFF);  // first string's offset past the end
    // Also tried are no data, the magic number alone, and a file cut to 45 bytes, where the
    // translation would start at 46.
    for (const std::string& data : {std::string(), std::string("\xde\x12\x04\x95", 4), badMagic, badOffset,
                                    badString, good.substr(0, good.size() - 3)}) {
        TMoCatalogue mo;
        EXPECT_THROW(mo.LoadFromBytes(data), EMoFileError);
    }
    TMoCatalogue mo;
    EXPECT_THROW(mo.LoadFromFile("/nonexistent/de.mo"), EMoFileError);
}

TEST_F(LangTest, DamagedCatalogueLeavesTexts) {
    TempDir tmp;
    morvtest::WriteFile(tmp / "de.mo", "this is no catalogue");
    TLang::SetLanguage("de", tmp.path());
    // Through SetLanguage the damage raises nothing, unlike a direct load; the texts simply stay.
    EXPECT_EQ(lang::err_116(), "Invalid tag");
}

TEST(Placeholders, FilledInOrderAndOnlyOnce) {
    struct Case {
        std::string Text;
        std::vector<std::string> Values;
        std::string Expected;
    };
    const std::vector<Case> cases = {
        {"A new version.\n%s -> %s\n\nDownload?", {"4.25", "4.26"}, "A new version.\n4.25 -> 4.26\n\nDownload?"},
        // A value that holds the placeholder is put in as it stands.
        {"Overwrite %s? (%s)", {"/tmp/%s.morv", "x"}, "Overwrite /tmp/%s.morv? (x)"},
        {"%s%s", {"", "b"}, "b"},
        {"only %s", {"one", "two"}, "only one"},
        {"%s and %s", {"one"}, "one and %s"},
        {"count %d stays", {"x"}, "count %d stays"},
    };
    // Each value goes into the next %s from the left, and what was put in is not searched again.
    // Spare values are dropped, and placeholders without a value stay.
    for (const Case& c : cases) EXPECT_EQ(FormatTexts(c.Text, c.Values), c.Expected) << c.Text;
    EXPECT_EQ(FormatCounts("%d of %d (%s)", {3}), "3 of %d (%s)");
    // Nothing is put between the numbers, so -1 and 20 read as "-120".
    EXPECT_EQ(FormatCounts("%d%d", {-1, 20}), "-120");
}
