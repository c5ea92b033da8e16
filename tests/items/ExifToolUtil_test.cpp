/*
 * Exercises reading and writing of file tags through the external ExifTool program. The fixture
 * gives each test its own data, program and temporary folders, and the tests make small images,
 * wrap them in items, hand these to TExifToolUtil and check the values and error codes that come
 * back. Where the command line itself matters, a shell script takes the tool's place and records
 * what it was given. The capabilities, the tool path override and the run count are static, so
 * they outlive a TExifToolUtil object: tests reset the first two between steps and compare the
 * count only with an earlier reading.
 */
#include "ExifToolUtil.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>

#include "ItemStatus.h"
#include "JsonUtil.h"
#include "ProcessUtil.h"
#include "RenInfo.h"
#include "StuffPaths.h"
#include "TestUtil.h"
#include "metadata.h"

using namespace morv;
using morvtest::TempDir;

namespace {

// The data folder, the program folder and the temporary folder of the test are its own;
// the tool is the real ExifTool on PATH unless a test sets another.
class ExifTool : public ::testing::Test {
protected:
    // The environment is changed first and the cached data folder dropped afterwards, so that the
    // next lookup sees the new XDG_DATA_HOME.
    void SetUp() override {
        const char* tmp = std::getenv("TMPDIR");
        // Copied into a string because a later setenv may invalidate the pointer from getenv. An
        // empty string stands for an unset variable.
        oldTmp_ = tmp ? tmp : "";
        setenv("XDG_DATA_HOME", home.path().c_str(), 1);
        setenv("TMPDIR", tmp_.path().c_str(), 1);
        SetProgramFolderOverride(program.path());
        ClearDataFolderCache();
        TExifToolUtil::ResetCapabilities();
        TExifToolUtil::SetToolPathOverride("");
        ExifToolReadHandler() = nullptr;
    }
    void TearDown() override {
        TExifToolUtil::ResetCapabilities();
        TExifToolUtil::SetToolPathOverride("");
        SetProgramFolderOverride("");
        // An unset TMPDIR must be unset again, not left pointing at a folder that is deleted with
        // the fixture.
        if (oldTmp_.empty()) unsetenv("TMPDIR");
        else setenv("TMPDIR", oldTmp_.c_str(), 1);
        ClearDataFolderCache();
    }
    // A small JPEG with the given Artist (none when empty).
    std::string Jpeg(const std::string& name, const std::string& artist) {
        const std::string path = files / name;
        // Lets a name carry a subfolder, as in "sub/c.jpg".
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // The "jpg:" prefix fixes the format whatever the extension is, so even "a.zzqq" holds a
        // real JPEG. EXPECT is used because ASSERT cannot stand in a function that returns a
        // value.
        EXPECT_TRUE(morvtest::RunQuiet({"convert", "-size", "8x6", "xc:blue", "jpg:" + path}));
        if (!artist.empty()) {
            // Starts the tool directly, not through TExifToolUtil, so RunCount does not change.
            // The overwrite option keeps a backup copy out of the folder.
            EXPECT_TRUE(morvtest::RunQuiet({"exiftool", "-q", "-overwrite_original", "-Artist=" + artist, path}));
        }
        return path;
    }
    // The file must exist at this point, since file_size throws for a missing one. The size is set
    // by hand because an item of size zero counts as unreadable.
    std::unique_ptr<TRenInfo> Item(const std::string& path) {
        auto item = std::make_unique<TRenInfo>(path, true);
        item->SetSize(static_cast<int64_t>(std::filesystem::file_size(path)));
        return item;
    }
    // A fake tool: a shell script that records its arguments (one per line) and prints the text.
    std::string FakeTool(const std::string& output, int exitCode = 0) {
        const std::string tool = program / "fake-exiftool";
        // The text is kept in a file and printed with cat, so it needs no shell quoting.
        morvtest::WriteFile(program / "fake-output", output);
        // Arguments are appended, so several runs add up until a test deletes the record. A file
        // passed with -@ is copied during the run, because it is gone from the temporary folder
        // afterwards.
        morvtest::WriteFile(tool, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"" + program /
                                      "fake-args" + "\"\n[ \"$1\" = -@ ] && cp \"$2\" \"" + program / "fake-argfile" +
                                      "\"\ncat \"" + program / "fake-output" + "\"\nexit " + std::to_string(exitCode) +
                                      "\n");
        // Without the execute bit the script could not be started as a program.
        chmod(tool.c_str(), 0755);
        return tool;
    }
    std::string DataCache() { return home / "Quorbel/Morvane 4/Data/exiftool.json"; }

    TempDir home, program, files;

private:
    // Kept apart from the image folder, so that a test can demand that it is empty after a run.
    TempDir tmp_;
    std::string oldTmp_;

protected:
    std::string TmpPath() { return tmp_.path(); }
};

}  // namespace

TEST_F(ExifTool, ReadsManyFilesInOneRun) {
    auto a = Item(Jpeg("a.jpg", "Ann"));
    auto b = Item(Jpeg("b b.jpg", "Bob"));
    auto c = Item(Jpeg("sub/c.jpg", ""));
    TExifToolUtil tool;
    // Loading the capabilities starts the tool as well. Done beforehand, it leaves exactly one run
    // for the three files.
    tool.LoadCapabilities();
    const int32_t runs = TExifToolUtil::RunCount();
    tool.ReadMetaData({a.get(), b.get(), c.get()});
    EXPECT_EQ(TExifToolUtil::RunCount(), runs + 1);
    EXPECT_EQ(tool.Timeout, 9250);
    EXPECT_EQ(a->ExifToolValue("Artist"), "Ann");
    // Tag names are looked up without regard to case.
    EXPECT_EQ(b->ExifToolValue("artist"), "Bob");
    EXPECT_EQ(c->ExifToolValue("Artist"), "");
    // Having no Artist is no failure: the file was read, and its other tags are there.
    EXPECT_EQ(c->ExifToolValue("ImageWidth"), "8");
    EXPECT_EQ(c->ExifToolValue("FileName"), "c.jpg");
    for (TRenInfo* i : {a.get(), b.get(), c.get()}) {
        EXPECT_TRUE(i->ExifToolLoaded);
        EXPECT_EQ(i->ErrorCode, stOk);
    }
    // Loaded items are not read again.
    tool.ReadMetaData({a.get(), b.get()});
    EXPECT_EQ(TExifToolUtil::RunCount(), runs + 1);
    // The run leaves nothing in the temporary folder.
    EXPECT_TRUE(std::filesystem::is_empty(TmpPath()));
}

// The vanished file sits in the middle on purpose. If values were handed out by position, it would
// receive Bob's, the second block in the output.
TEST_F(ExifTool, ValuesGoToTheFileTheToolNames) {
    // A file that vanished before the run gets no values of its neighbour.
    auto a = Item(Jpeg("a.jpg", "Ann"));
    auto gone = Item(Jpeg("gone.jpg", "Gina"));
    auto b = Item(Jpeg("b.jpg", "Bob"));
    // Removed only after the item was made, because Item needs the file's size.
    std::filesystem::remove(gone->Filename);
    TExifToolUtil tool;
    tool.ReadMetaData({a.get(), gone.get(), b.get()});
    EXPECT_EQ(a->ExifToolValue("Artist"), "Ann");
    EXPECT_EQ(b->ExifToolValue("Artist"), "Bob");
    EXPECT_EQ(gone->ExifToolValue("Artist"), "");
    EXPECT_EQ(gone->ErrorCode, stExifToolError);
    EXPECT_EQ(a->ErrorCode, stOk);
}

TEST_F(ExifTool, ItemsThatAreNotPassed) {
    TExifToolUtil tool;
    // CanRead depends on the list of readable extensions, and loading it here also keeps those
    // runs out of the count below.
    tool.LoadCapabilities();
    morvtest::WriteFile(files / "empty.jpg", "");
    auto empty = Item(files / "empty.jpg");
    // The content is a valid JPEG, so only the extension can make it unreadable.
    auto unknown = Item(Jpeg("a.zzqq", "A"));
    // Built directly, since Item asks for a file size and a folder has none to give.
    auto folder = std::make_unique<TRenInfo>(files.path(), false);
    for (TRenInfo* i : {empty.get(), unknown.get(), folder.get()})
        EXPECT_FALSE(TExifToolUtil::CanRead(*i)) << i->Filename;
    const int32_t runs = TExifToolUtil::RunCount();
    tool.ReadMetaData({empty.get(), unknown.get()});
    EXPECT_EQ(TExifToolUtil::RunCount(), runs);  // nothing to read: no run
    for (TRenInfo* i : {empty.get(), unknown.get()}) {
        // A skipped item is marked as loaded and keeps stOk: not being readable is no error.
        EXPECT_TRUE(i->ExifToolLoaded);
        EXPECT_EQ(i->ErrorCode, stOk);
    }
    // A path with a line break never reaches the tool's line-based files: it becomes no item.
    const std::string broken = Jpeg("line\nbreak.jpg", "A");
    EXPECT_THROW(Item(broken), EInvalidFileName);
    EXPECT_EQ(TExifToolUtil::RunCount(), runs);
}

TEST_F(ExifTool, NamesThatStartWithADashOrADotAreRead) {
    // The tool gets absolute paths, which it never takes for options.
    TExifToolUtil tool;
    tool.LoadCapabilities();
    auto dash = Item(Jpeg("-holiday.jpg", "Dash"));
    auto hidden = Item(Jpeg(".hidden.jpg", "Dot"));
    auto both = Item(Jpeg("-.jpg", "Both"));
    // A leading dot or dash does not hide the extension, so all three names count as .jpg files.
    for (TRenInfo* i : {dash.get(), hidden.get(), both.get()}) EXPECT_TRUE(TExifToolUtil::CanRead(*i)) << i->Filename;
    tool.ReadMetaData({dash.get(), hidden.get(), both.get()});
    EXPECT_EQ(dash->ExifToolValue("Artist"), "Dash");
    EXPECT_EQ(hidden->ExifToolValue("Artist"), "Dot");
    EXPECT_EQ(both->ExifToolValue("Artist"), "Both");
    for (TRenInfo* i : {dash.get(), hidden.get(), both.get()}) EXPECT_EQ(i->ErrorCode, stOk) << i->Filename;
}

TEST_F(ExifTool, LongListsGoThroughAnArgumentFile) {
    // 400 files with long names: more than 32000 characters of arguments.
    const std::string first = Jpeg("first.jpg", "Ann");
    std::vector<std::unique_ptr<TRenInfo>> items;
    TRenInfoList list;
    // 400 names of at least 90 characters make 36000, past the limit even before the folders are
    // added.
    const std::string longName(90, 'n');
    for (int i = 0; i < 400; ++i) {
        const std::string path = files / (longName + std::to_string(i) + ".jpg");
        // Copying one tagged picture saves starting two programs for each of the 400 files.
        std::filesystem::copy_file(first, path);
        items.push_back(Item(path));
        list.push_back(items.back().get());
    }
    TExifToolUtil tool;
    tool.ReadMetaData(list);
    for (const auto& i : items) {
        ASSERT_EQ(i->ExifToolValue("Artist"), "Ann") << i->Filename;
        EXPECT_EQ(i->ExifToolValue("FileName"), std::string(i->Name()) + ".jpg");
    }
    EXPECT_TRUE(std::filesystem::is_empty(TmpPath()));

    // A temporary folder with a '%' in its name (a format code in the tool's output
    // pattern) is not used.
    const std::string odd = TmpPath() + "/100%d x";
    std::filesystem::create_directories(odd);
    setenv("TMPDIR", odd.c_str(), 1);
    // Loaded items are skipped, so the flag is cleared to force a second read.
    for (const auto& i : items) i->ExifToolLoaded = false;
    TExifToolUtil().ReadMetaData(list);
    // The read still succeeds although TMPDIR could not be used, so the work files were put
    // somewhere else.
    EXPECT_EQ(items[399]->ExifToolValue("Artist"), "Ann");
    EXPECT_TRUE(std::filesystem::is_empty(odd));
    setenv("TMPDIR", TmpPath().c_str(), 1);
    std::filesystem::remove(odd);

    // The argument file as the tool gets it.
    TExifToolUtil::ResetCapabilities();
    // The script prints the same text for any option, so this one text has to serve as the answer
    // to every capability query as well as to the read.
    TExifToolUtil::SetToolPathOverride(FakeTool("Supported file extensions:\n  JPG\nWritable file extensions:\n  JPG\n"
                                                "Writable tags:\n  Artist\n"));
    for (const auto& i : items) i->ExifToolLoaded = false;
    TExifToolUtil fake;
    fake.ReadMetaData(list);
    const std::string args = morvtest::ReadFile(program / "fake-args");
    EXPECT_NE(args.find("-@\n" + TmpPath() + "/morvexiftool."), std::string::npos) << args;
    const std::string argFile = morvtest::ReadFile(program / "fake-argfile");
    // Skips the three characters of "-@" and its line end. The folder then runs up to and
    // including the last slash of the record, which works because the argument file is the last
    // path recorded.
    const size_t at = args.find("-@\n") + 3;
    const std::string folder = args.substr(at, args.rfind('/') - at + 1);
    // Compares what stands before the first file path, one argument per line. The %0f expands to
    // no characters, so the output of all files is gathered in one file; a '%' in the folder would
    // be read as such a code too.
    EXPECT_EQ(argFile.substr(0, argFile.find(items[0]->Filename)),
              "-args\n-fast\n-w+!\n" + folder + "%0fmorvexiftoolout.tmp\n--UserComment\n-api\nLargeFileSupport\n");
    EXPECT_NE(argFile.find(items[399]->Filename + "\n"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(TmpPath()));
    // The fake printed no block for any file.
    EXPECT_EQ(items[0]->ErrorCode, stExifToolError);
}

TEST_F(ExifTool, OutputRules) {
    auto a = Item(Jpeg("a.jpg", ""));
    auto b = Item(Jpeg("b.jpg", ""));
    const std::string dir = files.path();
    // Two blocks, each begun by an ExifToolVersion line. The first names b.jpg, so its values go
    // to the second item and the first stays unloaded; the other names a file that was not passed
    // and is dropped.
    const std::string out =
        "-ExifToolVersion=12.40\n-FileName=b.jpg\n-Directory=" + dir +
        "\n-Make=Canon\n-Make=Other\n-ThumbnailImage=(Binary data 5000 bytes, use -b option to extract)\n"
        "-Empty=\nnot a tag\n-=x\n"
        "-ExifToolVersion=12.40\n-FileName=elsewhere.jpg\n-Directory=/other\n-Make=Wrong\n";
    TExifToolUtil::ParseOutput(out, {a.get(), b.get()});
    EXPECT_FALSE(a->ExifToolLoaded);
    EXPECT_TRUE(b->ExifToolLoaded);
    // When a tag comes twice in a block, the first value stays: Canon, not Other.
    EXPECT_EQ(b->ExifToolValue("Make"), "Canon");
    // The placeholder printed for binary data is no value and is left out, while a tag with an
    // empty value is kept.
    EXPECT_FALSE(b->ExifToolData().ContainsKey("ThumbnailImage"));
    EXPECT_TRUE(b->ExifToolData().ContainsKey("Empty"));

    // A tool that prints nothing usable: every passed item gets 125.
    TExifToolUtil::SetToolPathOverride(FakeTool("Segmentation fault\n", 139));
    TExifToolUtil::ResetCapabilities();
    // Supplies the capabilities from the program folder, as the script prints no lists. Without
    // .jpg among the readable extensions the item would be skipped with stOk and the error never
    // seen.
    morvtest::WriteFile(program / "exiftool.json",
                        R"({"readable.extensions": ".jpg", "writable.extensions": ".jpg", "writable.fields": "Artist"})");
    TExifToolUtil tool;
    a->ExifToolLoaded = false;
    tool.ReadMetaData({a.get()});
    EXPECT_EQ(a->ErrorCode, stExifToolError);
    EXPECT_EQ(a->GetErrorText(), "ExifTool error");
}

TEST_F(ExifTool, WriteAndReadBack) {
    const std::string path = Jpeg("w.jpg", "Old");
    TExifToolUtil tool;
    // The spaces, the semicolon and the dollar sign come back unchanged below, so the value does
    // not pass through a shell.
    EXPECT_TRUE(tool.WriteTag(path, "Artist", "New Name; $(x)"));
    // The read of three files above expects another number, so the timeout is set for each kind of
    // work.
    EXPECT_EQ(tool.Timeout, 5000);
    // A group prefix is allowed in the tag name when writing; the value is read back as plain
    // Title.
    EXPECT_TRUE(tool.WriteTag(path, "XMP-dc:Title", "T"));
    auto item = Item(path);
    // A stale value together with the loaded flag: the reload must ignore the flag and replace the
    // value, not add to it.
    item->ExifToolData().AddValue("Artist", "stale");
    item->ExifToolLoaded = true;
    item->ReloadExifToolData();
    EXPECT_EQ(item->ExifToolValue("Artist"), "New Name; $(x)");
    EXPECT_EQ(item->ExifToolValue("Title"), "T");
    // A file that cannot be written gives false, whereas a missing tool raises EExifToolError.
    EXPECT_FALSE(tool.WriteTag(files / "missing.jpg", "Artist", "x"));
    // A tag name that is not one cannot become another option.
    for (const char* bad : {"", "-Artist", "@", "Artist=x", "Art ist", "TagsFromFile\n"})
        EXPECT_FALSE(tool.WriteTag(path, bad, "x")) << bad;

    // No backup file beside it.
    EXPECT_FALSE(morvtest::Exists(path + "_original"));
}

TEST_F(ExifTool, CapabilityCache) {
    TExifToolUtil tool;
    tool.LoadCapabilities();
    const TJSON cache = LoadJSONFile(DataCache());
    EXPECT_EQ(JSONGetInt(cache, "version"), 4250000);
    const std::string readable = JSONGetStr(cache, "readable.extensions");
    EXPECT_NE(readable.find(".jpg;"), std::string::npos);
    EXPECT_NE(readable.find(".pcx"), std::string::npos);
    const std::vector<std::string> fields = tool.GetWritableFields();
    EXPECT_NE(std::find(fields.begin(), fields.end(), "Artist"), fields.end());
    for (const std::string& f : fields) {
        // With a start position of 0, rfind can match only at the beginning, so a result of 0
        // means that the name has this prefix.
        EXPECT_NE(f.rfind("File", 0), 0u) << f;
        EXPECT_NE(f.rfind("Directory", 0), 0u) << f;
    }
    // The list holds lower-case extensions, but the check ignores case.
    EXPECT_TRUE(TExifToolUtil::IsWritableExtension(".JPG"));

    // A valid cache: the next load asks the tool only for its version.
    TExifToolUtil::ResetCapabilities();
    // The script's output contains no extensions, so finding .jpg afterwards proves that the lists
    // came from the cache file.
    TExifToolUtil::SetToolPathOverride(FakeTool("12.57\n"));
    TExifToolUtil fake;
    fake.LoadCapabilities();
    EXPECT_EQ(morvtest::ReadFile(program / "fake-args"), "-ver\n");
    EXPECT_NE(std::find(TExifToolUtil::ReadableExtensions().begin(), TExifToolUtil::ReadableExtensions().end(), ".jpg"),
              TExifToolUtil::ReadableExtensions().end());

    // An old version in the cache makes it ask for the lists again.
    TJSON old = LoadJSONFile(DataCache());
    // Just below the 4250000 expected above, which is enough to make the cache out of date.
    old["version"] = 4240000;
    // A key the code does not know, there to show that saving updates the file and keeps the rest.
    old["other"] = "kept";
    SaveJSONFile(DataCache(), old);
    // The record is appended to, so the earlier "-ver" has to go before the exact comparison.
    std::filesystem::remove(program / "fake-args");
    TExifToolUtil::ResetCapabilities();
    TExifToolUtil().LoadCapabilities();
    EXPECT_EQ(morvtest::ReadFile(program / "fake-args"), "-ver\n-listf\n-listwf\n-listw\n");
    EXPECT_EQ(JSONGetStr(LoadJSONFile(DataCache()), "other"), "kept");

    // The program folder's cache is used as it is and never written.
    const std::string shipped = program / "exiftool.json";
    // Version 1 would be out of date in the data folder, yet here it does not lead to a new query.
    morvtest::WriteFile(shipped, R"({"version": 1, "readable.extensions": ".foo;.bar"})");
    // Removed so that its absence at the end shows that nothing was written there.
    std::filesystem::remove(DataCache());
    std::filesystem::remove(program / "fake-args");
    TExifToolUtil::ResetCapabilities();
    TExifToolUtil().LoadCapabilities();
    EXPECT_EQ(morvtest::ReadFile(program / "fake-args"), "-ver\n");
    // The extensions come out sorted: ".foo;.bar" gives .bar first.
    EXPECT_EQ(TExifToolUtil::ReadableExtensions(), (std::vector<std::string>{".bar", ".foo"}));
    EXPECT_FALSE(morvtest::Exists(DataCache()));
    EXPECT_EQ(morvtest::ReadFile(shipped), R"({"version": 1, "readable.extensions": ".foo;.bar"})");
}

TEST_F(ExifTool, MissingTool) {
    TExifToolUtil::SetToolPathOverride("/nonexistent/ExifTool/exiftool");
    auto a = Item(Jpeg("a.jpg", "Ann"));
    TExifToolUtil tool;
    try {
        // Even an empty list raises, so the tool is looked for before the items are.
        tool.ReadMetaData({});
        FAIL() << "no exception";
    } catch (const EExifToolError& e) {
        EXPECT_STREQ(e.what(), "ExifTool not found (/nonexistent/ExifTool/exiftool)");
    }
    EXPECT_THROW(tool.WriteTag(a->Filename, "Artist", "x"), EExifToolError);
    // Without an override and without ExifTool in the program folder or on PATH, the
    // program folder's path is named.
    TExifToolUtil::SetToolPathOverride("");
    const char* path = std::getenv("PATH");
    const std::string saved = path ? path : "";
    // PATH is changed only while the object is constructed. ToolPath is settled there, so
    // restoring PATH at once does not alter it.
    setenv("PATH", "/nonexistent", 1);
    TExifToolUtil none;
    setenv("PATH", saved.c_str(), 1);
    EXPECT_EQ(none.ToolPath, program / "ExifTool/exiftool");
    EXPECT_THROW(none.ReadItemMetaData(*a), EExifToolError);
    // The program folder's own tool comes first.
    std::filesystem::create_directories(program / "ExifTool");
    // An empty script is enough, since only the chosen path is compared and the tool is not run.
    morvtest::WriteFile(program / "ExifTool/exiftool", "#!/bin/sh\n");
    chmod((program / "ExifTool/exiftool").c_str(), 0755);
    EXPECT_EQ(TExifToolUtil().ToolPath, program / "ExifTool/exiftool");
}

TEST_F(ExifTool, ToolOnlyFormatFillsItsReader) {
    // A PCX image: only the outside tool reads it; its values reach the reader and the
    // item's canonical fields.
    const std::string path = files / "p.pcx";
    ASSERT_TRUE(morvtest::RunQuiet({"convert", "-size", "12x7", "xc:green", path}));
    TRenInfo a(path, true);
    // No TExifToolUtil is used here: reading the file's information calls the tool by itself for
    // this format.
    a.ReadFileInfo();
    EXPECT_TRUE(a.ExifToolLoaded);
    // The picture was made 12 by 7, so swapped sides would show.
    EXPECT_EQ(a.Width(), 12);
    EXPECT_EQ(a.Height(), 7);
    EXPECT_EQ(a.MetaDataValue("ImageWidth"), "12");
    EXPECT_EQ(a.ExifToolValue("FileType"), "PCX");
}
