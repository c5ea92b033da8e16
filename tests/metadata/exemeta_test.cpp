// Program-file reader: Windows programs built with mingw-w64 at test time.
#include "exemeta.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "FileVersionInfo.h"
#include "MetaTestUtil.h"
#include "TestUtil.h"
#include "metafilefactory.h"

using namespace morv;
using morvtest::Own;

namespace {

// Both the compiler and the resource compiler must answer, since BuildProgram needs the two. A
// missing command makes the shell return a code other than 0, and the output is discarded to keep
// the test log short.
bool HaveMingw(const std::string& prefix) {
    return std::system((prefix + "-gcc --version >/dev/null 2>&1 && " + prefix + "-windres --version >/dev/null 2>&1").c_str()) == 0;
}

// The string table of a version resource with the given values (name, text as it
// stands in the resource script) and translation.
std::string VersionScript(const std::vector<std::pair<std::string, std::string>>& values,
                          const std::string& table = "040904b0", const std::string& translation = "0x409, 1200") {
    // The numeric versions are fixed at 4.25 whatever strings are passed, so a test that expects
    // major version 7 shows that the string is read and not the number. The table's name is the
    // language and the code page in four hexadecimal digits each: 0x409 and 1200 (hexadecimal 4b0)
    // give 040904b0, so the default table and translation match.
    std::string rc =
        "1 VERSIONINFO\nFILEVERSION 4,25,1,7\nPRODUCTVERSION 4,25,0,0\nBEGIN\n"
        "  BLOCK \"StringFileInfo\"\n  BEGIN\n    BLOCK \"" + table + "\"\n    BEGIN\n";
    // The text goes in without added quotes, so callers bring their own and can also pass a wide
    // literal such as L"...".
    for (const auto& [name, text] : values) rc += "      VALUE \"" + name + "\", " + text + "\n";
    rc += "    END\n  END\n";
    // An empty translation leaves out the whole VarFileInfo block, for the test of a program that
    // lists no translation.
    if (!translation.empty())
        rc += "  BLOCK \"VarFileInfo\"\n  BEGIN\n    VALUE \"Translation\", " + translation + "\n  END\n";
    return rc + "END\n";
}

// Builds a program with the resource script (none when empty); the path of the
// program, or empty when the tools failed.
std::string BuildProgram(const morvtest::TempDir& dir, const std::string& name, const std::string& rc,
                         const std::string& prefix = "x86_64-w64-mingw32", bool library = false) {
    std::string c = dir / "main.c";
    morvtest::WriteFile(c, library ? "int answer(void) { return 42; }\n" : "int main(void) { return 0; }\n");
    // The script, the resource object and the program are all named after "name", so calls within
    // one folder need different names if their results are to stay apart. Only main.c is written
    // anew each time.
    std::string exe = dir / (name + (library ? ".dll" : ".exe"));
    std::string objects;
    if (!rc.empty()) {
        morvtest::WriteFile(dir / (name + ".rc"), rc);
        std::string obj = dir / (name + ".res.o");
        if (std::system((prefix + "-windres '" + dir / (name + ".rc") + "' -O coff -o '" + obj + "'").c_str()) != 0)
            return std::string();
        // The leading blank separates it from the source file in the command below. Without a
        // script the string stays empty and the program is linked with no version resource.
        objects = " '" + obj + "'";
    }
    if (std::system((prefix + "-gcc -s" + (library ? " -shared" : "") + " -o '" + exe + "' '" + c + "'" + objects).c_str()) != 0)
        return std::string();
    return exe;
}

// FileVersion and ProductVersion differ in their last two parts, so a reader that mixed them up
// would be noticed. InternalName is there to show that a string the reader has no key for is
// passed over.
const std::vector<std::pair<std::string, std::string>> kStrings = {
    {"CompanyName", "\"Quorbel Test\""},       {"FileDescription", "\"Batch renamer test\""},
    {"FileVersion", "\"4.25.1.7\""},           {"InternalName", "\"morvtest\""},
    {"ProductName", "\"Morvane Test\""},       {"ProductVersion", "\"4.25.0.0\""},
};

class ExeMetaTest : public ::testing::Test {
protected:
    // A skip in SetUp also keeps the test body from running, so the tests themselves need not ask
    // for the 64-bit tools again.
    void SetUp() override {
        if (!HaveMingw("x86_64-w64-mingw32")) GTEST_SKIP() << "mingw-w64 not installed (scripts/setup.sh installs it)";
    }
    // The framework makes a new fixture object for each test, so every test has a folder of its
    // own and names such as "app" can be used again.
    morvtest::TempDir dir_;
};

}  // namespace

TEST_F(ExeMetaTest, VersionResourceAgreesWithExifTool) {
    std::string exe = BuildProgram(dir_, "app", VersionScript(kStrings));
    ASSERT_FALSE(exe.empty());
    auto reader = TMetaFileFactory::CreateForFile(exe);
    ASSERT_NE(dynamic_cast<TExeMeta*>(reader.get()), nullptr);
    reader->LoadFromFile(exe);
    EXPECT_EQ(Own(*reader, "Product"), "Morvane Test");
    // Version is taken from the ProductVersion string, while the file's own version has a separate
    // key.
    EXPECT_EQ(Own(*reader, "Version"), "4.25.0.0");
    EXPECT_EQ(Own(*reader, "VersionMajor"), "4");
    EXPECT_EQ(Own(*reader, "VersionMinor"), "25");
    EXPECT_EQ(Own(*reader, "FileVersion"), "4.25.1.7");
    EXPECT_EQ(Own(*reader, "Company"), "Quorbel Test");
    EXPECT_EQ(Own(*reader, "Description"), "Batch renamer test");
    // Six strings give seven values: five are stored, ProductVersion also yields the major and
    // minor parts, and InternalName yields nothing.
    EXPECT_EQ(reader->Values.Count(), 7u);
    EXPECT_TRUE(reader->MediaTypes.Contains(mftOther));

    if (std::system("exiftool -ver >/dev/null 2>&1") != 0) GTEST_SKIP() << "exiftool not installed";
    // The tool writes a JSON array with one object per file, hence the index 0.
    auto tool = nlohmann::json::parse(morvtest::RunCapture("exiftool -j -n '" + exe + "'"))[0];
    const std::pair<const char*, const char*> same[] = {{"Product", "ProductName"},     {"Version", "ProductVersion"},
                                                       {"FileVersion", "FileVersion"}, {"Company", "CompanyName"},
                                                       {"Description", "FileDescription"}};
    // A field the tool does not report reads as empty text, which then fails against the reader's
    // value instead of throwing.
    for (const auto& [ours, theirs] : same) EXPECT_EQ(reader->GetValue(ours), tool.value(theirs, "")) << theirs;
}

TEST_F(ExeMetaTest, LibrariesAreReadLikePrograms) {
    std::string dll = BuildProgram(dir_, "lib", VersionScript(kStrings), "x86_64-w64-mingw32", true);
    ASSERT_FALSE(dll.empty());
    auto reader = TMetaFileFactory::CreateForFile(dll);
    ASSERT_NE(dynamic_cast<TExeMeta*>(reader.get()), nullptr);
    reader->LoadFromFile(dll);
    EXPECT_EQ(Own(*reader, "Product"), "Morvane Test");
    EXPECT_TRUE(reader->MediaTypes.Contains(mftOther));
    if (std::system("exiftool -ver >/dev/null 2>&1") != 0) GTEST_SKIP() << "exiftool not installed";
    auto tool = nlohmann::json::parse(morvtest::RunCapture("exiftool -j -n '" + dll + "'"))[0];
    EXPECT_EQ(reader->GetValue("Version"), tool.value("ProductVersion", ""));
    EXPECT_EQ(reader->GetValue("Company"), tool.value("CompanyName", ""));
}

// Without a dot there is no minor part, and text behind the number stays with it, as in "2 beta".
// An empty version stores neither part.
TEST_F(ExeMetaTest, VersionParts) {
    struct Case {
        const char* Version;
        const char* Major;
        const char* Minor;
    } const cases[] = {{"\"7\"", "7", "<none>"}, {"\"10.2 beta\"", "10", "2 beta"}, {"\"\"", "<none>", "<none>"}};
    int n = 0;
    for (const Case& c : cases) {
        std::string exe = BuildProgram(dir_, "v" + std::to_string(n++), VersionScript({{"ProductVersion", c.Version}}));
        ASSERT_FALSE(exe.empty());
        TExeMeta exeMeta;
        exeMeta.LoadFromFile(exe);
        EXPECT_EQ(Own(exeMeta, "VersionMajor"), c.Major) << c.Version;
        EXPECT_EQ(Own(exeMeta, "VersionMinor"), c.Minor) << c.Version;
        EXPECT_EQ(Own(exeMeta, "Product"), "<none>");
    }
}

TEST_F(ExeMetaTest, TextsOutsideAsciiAnd32BitPrograms) {
    // The doubled backslashes leave \x00e9 and \x20ac for the resource compiler, which reads them
    // as UTF-16 units because of the L. The euro sign lies outside Latin-1, so the expected UTF-8
    // bytes need a true conversion from UTF-16.
    std::string rc = VersionScript({{"ProductName", "L\"Caf\\x00e9 \\x20ac\""}, {"CompanyName", "\"Q\""}});
    std::string exe = BuildProgram(dir_, "wide", rc);
    ASSERT_FALSE(exe.empty());
    TExeMeta wide;
    wide.LoadFromFile(exe);
    EXPECT_EQ(Own(wide, "Product"), "Caf\xC3\xA9 \xE2\x82\xAC");
    EXPECT_EQ(Own(wide, "Company"), "Q");

    if (!HaveMingw("i686-w64-mingw32")) GTEST_SKIP() << "32-bit mingw-w64 not installed";
    std::string exe32 = BuildProgram(dir_, "app32", VersionScript(kStrings), "i686-w64-mingw32");
    ASSERT_FALSE(exe32.empty());
    // The optional header of a 32-bit program has a different layout from a 64-bit one, so the
    // resource directory must be found at another offset.
    TExeMeta pe32;
    pe32.LoadFromFile(exe32);
    EXPECT_EQ(Own(pe32, "Product"), "Morvane Test");
}

TEST_F(ExeMetaTest, MissingResourceOrTranslationRaisesAndAddsNothing) {
    // In the second case the file lists language 0x407 and code page 1252, hexadecimal 4e4, so the
    // reader looks for table 040704e4. The only table there is 040904b0, and it is not used as a
    // substitute.
    struct Case {
        const char* What;
        std::string Rc;
        const char* Message;
    } const cases[] = {
        {"no resource", "", "No version information found"},
        {"table of another translation", VersionScript(kStrings, "040904b0", "0x407, 1252"),
         "Translation \"040704e4\" not found in version strings."},
    };
    int n = 0;
    for (const Case& c : cases) {
        std::string exe = BuildProgram(dir_, "m" + std::to_string(n++), c.Rc);
        ASSERT_FALSE(exe.empty()) << c.What;
        TExeMeta exeMeta;
        // Written as try and catch because the message is compared too. An exception of another
        // type is not caught here and fails the test.
        try {
            exeMeta.LoadFromFile(exe);
            ADD_FAILURE() << c.What << ": no error";
        } catch (const EVersionInfoError& e) {
            EXPECT_STREQ(e.what(), c.Message) << c.What;
        }
        EXPECT_EQ(exeMeta.Values.Count(), 0u) << c.What;
    }
    // Without a translation list the first table is read.
    std::string exe = BuildProgram(dir_, "notrans", VersionScript(kStrings, "040904b0", ""));
    TExeMeta first;
    first.LoadFromFile(exe);
    EXPECT_EQ(Own(first, "Product"), "Morvane Test");
}

TEST_F(ExeMetaTest, DamagedProgramsRaiseTheReadersError) {
    std::string exe = BuildProgram(dir_, "app", VersionScript(kStrings));
    ASSERT_FALSE(exe.empty());
    std::string bytes = morvtest::ReadFile(exe);
    // The key is stored as UTF-16, so the pattern has a zero byte after each letter and needs its
    // length given, or it would end after the V. Its position is the base for the damage done
    // below.
    std::size_t resource = bytes.find(std::string("V\0S\0_\0V\0E\0R", 12));
    ASSERT_NE(resource, std::string::npos);
    struct Case {
        const char* What;
        std::string Bytes;
    } cases[] = {
        {"truncated in the resource", bytes.substr(0, resource + 40)},
        {"truncated in the headers", bytes.substr(0, 200)},
        {"only MZ", "MZ"},
        {"not a program", std::string(4096, 'x')},
        {"empty", ""},
    };
    // A version block whose length is zero.
    std::string zero = bytes;
    // Three 16-bit fields stand in front of the key: the block's length, its value's length and
    // its type. The length therefore begins six bytes before the key, and these two bytes are the
    // whole of it.
    zero[resource - 6] = zero[resource - 5] = 0;
    // The e_lfanew pointer far outside the file.
    std::string far = bytes;
    // The field at 0x3C is a little-endian offset to the PE header. Three bytes of 7F make it at
    // least 0x7F7F7F, over eight million, far beyond the end of so small a program.
    far[0x3C] = far[0x3D] = far[0x3E] = '\x7F';
    // The counter runs on through both loops, so the last two files do not overwrite earlier ones.
    int n = 0;
    for (const auto& c : cases) {
        std::string path = dir_ / ("bad" + std::to_string(n++) + ".exe");
        morvtest::WriteFile(path, c.Bytes);
        TExeMeta exeMeta;
        EXPECT_THROW(exeMeta.LoadFromFile(path), EVersionInfoError) << c.What;
        EXPECT_EQ(exeMeta.Values.Count(), 0u) << c.What;
    }
    for (const std::string& b : {zero, far}) {
        std::string path = dir_ / ("bad" + std::to_string(n++) + ".exe");
        morvtest::WriteFile(path, b);
        TExeMeta exeMeta;
        EXPECT_THROW(exeMeta.LoadFromFile(path), EVersionInfoError);
    }
    TExeMeta missing;
    // A file that does not exist raises the same error type as a damaged one, so callers have a
    // single type to catch.
    EXPECT_THROW(missing.LoadFromFile(dir_ / "gone.exe"), EVersionInfoError);
}
