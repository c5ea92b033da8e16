// Metadata read on worker threads gives what reading one item after the other gives: the
// same values, and a run over the items the same new names and statuses, over a folder of
// JPEG files of every sort (dated, undated, damaged, empty, not a JPEG at all). A run that
// needs no metadata gives the same names without reading it; each kind of need is seen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../metadata/MixedJpegFiles.h"
#include "BatchMethod_Add.h"
#include "BatchMethodRegistry.h"
#include "BatchMethod_ListReplace.h"
#include "BatchMethod_NewName.h"
#include "BatchMethod_Script.h"
#include "BatchMethod_Timestamp.h"
#include "column.h"
#include "MetadataPrefetch.h"
#include "RunnerTestUtil.h"
#include "metadata.h"
#include "uPreparedTags.h"

using namespace morv;
using morvtest::WriteFile;

namespace {

// The folder of a test: files IMG_1000.jpg on, of every sort, with images analysed.
struct TJpegFolder {
    explicit TJpegFolder(int count) : files(count) {
        Config().ImageDontAnalyze = false;
        for (int n = 0; n < files; ++n)
            WriteFile(Path() + "/IMG_" + std::to_string(1000 + n) + ".jpg", morvtest::MixedJpegFile(n));
    }
    const std::string& Path() const { return dir.path(); }
    morvtest::TRunnerEnv env;
    morvtest::TempDir dir;
    const int files;
};

struct TRunResult {
    std::vector<std::string> names, values;
    std::vector<int32_t> codes;
};

constexpr const char* kDateAndModel = "<Img DateOriginal:yyyymmdd_hhnnss>_<Img Model>";

// Items for the folder's files, their metadata read with the given number of workers (none
// read at all for 0), then a test run naming them by the pattern.
TRunResult ReadAndRun(const std::string& folder, int files, int workers, const std::string& mask = kDateAndModel) {
    morvtest::TBatchFixture<> f;
    TBatchMethodNewName method;
    method.Mask = mask;
    f.runner.Methods = {&method};
    for (int n = 0; n < files; ++n) {
        auto* item = new TRenInfo(folder + "/IMG_" + std::to_string(1000 + n) + ".jpg", true);
        f.list.Add(item);
    }
    for (TRenInfo* item : f.list.Items()) item->ReadFileSystemInfo();
    if (workers > 0) {
        MetadataReadThreads() = workers;
        ReadItemsMetaData(f.list.Items(), 0, f.list.Items().size());
        MetadataReadThreads() = 0;
    }
    f.runner.Run(true);

    TRunResult r;
    for (TRenInfo* item : f.list.Items()) {
        r.names.push_back(item->NewName);
        r.codes.push_back(item->ErrorCode);
        std::string all;
        for (const std::string& line : item->MetaReader ? item->MetaReader->Values.GetNameValueList()
                                                        : std::vector<std::string>())
            all += line + ";";
        r.values.push_back(all + std::to_string(item->Width()) + "x" + std::to_string(item->Height()));
    }
    return r;
}

}  // namespace

TEST(MetadataPrefetch, WorkersGiveTheNamesAndStatusesOfOneByOne) {
    const TJpegFolder folder(300);
    const int kFiles = folder.files;
    const std::string& dirPath = folder.Path();

    const TRunResult one = ReadAndRun(dirPath, kFiles, 1);
    const TRunResult many = ReadAndRun(dirPath, kFiles, 8);
    ASSERT_EQ(one.names.size(), static_cast<size_t>(kFiles));
    EXPECT_EQ(one.names, many.names);
    EXPECT_EQ(one.codes, many.codes);
    EXPECT_EQ(one.values, many.values);

    // The mix did what it should: dated names, clashes and damaged files among them.
    EXPECT_EQ(one.names[1], "20210301_100107_Model1.jpg");
    EXPECT_NE(std::count(one.codes.begin(), one.codes.end(), stOk), kFiles);
    EXPECT_NE(std::find(one.codes.begin(), one.codes.end(), stOk), one.codes.end());
}

TEST(MetadataPrefetch, KeySpellingIsTheOneTheEarlierFileRegistered) {
    // Place 2 registers first, as a fast worker would; place 1 comes from an earlier file.
    const uint64_t base = TKeyRegistrationOrder::Reserve(3);
    {
        TKeyRegistrationOrder order(base + 2);
        RegisterKey("prefetchspellingtest", "PrefetchSPELLINGTest", TMetaFileTypes(mftAudio));
    }
    {
        TKeyRegistrationOrder order(base + 1);
        RegisterKey("prefetchspellingtest", "PrefetchSpellingTest", TMetaFileTypes(mftImage));
        RegisterKey("prefetchspellingtest", "prefetchspellingTEST", TMetaFileTypes(mftImage));
    }
    // Outside a batch of files a later spelling never wins.
    RegisterKey("prefetchspellingtest", "PREFETCHSPELLINGTEST", TMetaFileTypes(mftVideo));
    const TMetaKey& key = MetaKeyRegistry().at("prefetchspellingtest");
    EXPECT_EQ(key.Name, "PrefetchSpellingTest");
    EXPECT_EQ(key.MediaTypes, TMetaFileTypes({mftAudio, mftImage, mftVideo}));
}

TEST(MetadataPrefetch, ARunThatNeedsNoMetadataNamesAlikeWithoutIt) {
    const TJpegFolder folder(60);
    const int kFiles = folder.files;
    const std::string& dirPath = folder.Path();

    // Every tag that reads no metadata, among them the file system's dates and sizes.
    const std::string mask =
        "<Name>_<Inc Nr:3>_<Dec Nr>_<Ext>_<Folder Name>_<Num Files>_<Date Modified:yyyy>_<Year Created>"
        "_<FileSize>_<FileSize Text>_<MD5>_<MediaType>_<Word:1>_<Substr:1:3>_<Name:upper>";
    TBatchMethodNewName method;
    method.Mask = mask;
    ASSERT_FALSE(method.NeedsMetadata());
    const TRunResult read = ReadAndRun(dirPath, kFiles, 4, mask);
    const TRunResult skipped = ReadAndRun(dirPath, kFiles, 0, mask);
    EXPECT_EQ(read.names, skipped.names);
    EXPECT_EQ(read.codes, skipped.codes);
    // Skipped, nothing was read; the folder is one whose metadata shows in names.
    EXPECT_EQ(skipped.values[1], "0x0");
    EXPECT_NE(read.values[1], "0x0");
    EXPECT_NE(ReadAndRun(dirPath, kFiles, 4).names, ReadAndRun(dirPath, kFiles, 0).names);
}

TEST(MetadataPrefetch, PatternsThatReadMetadata) {
    const struct {
        const char* pattern;
        bool reads;
    } cases[] = {
        {"plain text", false},
        {"<Name>_<Inc Nr:3:2>_<Date Modified:yyyymmdd>_<Time Created>_<Year>_<Rand:1:9>", false},
        {"<Name>_<Num Items>_<Folder Name:2>_<FileSize KB>_<SHA1>_<FileType>_<CSV:2>", false},
        {"<Name>_<Img DateOriginal:yyyymmdd>", true},  // a metadata tag
        {"<Img Year>", true},
        {"<Width>x<Height>", true},
        {"<GPS Lat>", true},
        {"<ExifTool:Artist>", true},
        {"<Model>", true},                   // no tag of that name: a metadata field
        {"<Metadata:Model>", true},
        {"<Name||Model>", true},             // a fallback tag that is a field
        {"<Name|Model>", false},             // a fallback text
        {"<Dec Nr:alt:Album>", true},        // an alt modifier's pattern that reads a field
        {"<Dec Nr:alt:Name:upper>", false},  // one that does not
        {"<Name", true},                     // does not compile: cannot be known
    };
    for (const auto& c : cases) EXPECT_EQ(PatternReadsMetadata(c.pattern), c.reads) << c.pattern;
}

TEST(MetadataPrefetch, EachKindOfNeedMakesTheRunRead) {
    morvtest::TRunnerEnv env;
    morvtest::TBatchFixture<> f;
    TBatchMethodNewName byName;
    byName.Mask = "<Name>_<Inc Nr>";
    byName.Condition.SetActive(true);
    byName.Condition.Field = TConditionField::pathandname;
    byName.Condition.SetPattern("IMG");
    TBatchMethodNewName byDate;
    byDate.Mask = "<Img DateOriginal:yyyymmdd>";
    TBatchMethodAdd add;
    add.Add = "_<Img Model>";
    std::unique_ptr<TBatchMethod> list = CreateBatchMethod("list");  // the class shares the runner's list name
    list->LoadFromJSON(TJSON{{"active", true}, {"newnames", "a\n<Name>\nb<Video Date>"}});
    TBatchMethodListReplace listReplace;
    listReplace.Replace = {"x"};
    listReplace.ReplaceWith = {"<Audio Track>"};
    TBatchMethodScript script;
    script.Script = "return item.name;";
    TBatchMethodTimestamp timestamp;

    auto needs = [&](std::vector<TBatchMethod*> methods) {
        f.runner.Methods = std::move(methods);
        return f.runner.NeedsMetadata();
    };
    EXPECT_FALSE(needs({&byName}));
    EXPECT_FALSE(needs({}));
    EXPECT_TRUE(needs({&byName, &byDate}));
    EXPECT_TRUE(needs({&add}));
    EXPECT_TRUE(needs({list.get()}));
    EXPECT_TRUE(needs({&listReplace}));
    EXPECT_TRUE(needs({&script}));     // scripts may read any property
    EXPECT_TRUE(needs({&timestamp}));  // reads the date taken
    byDate.Active = false;             // a method that does not run needs nothing
    EXPECT_FALSE(needs({&byName, &byDate}));

    // The output folder counts in the move and copy modes only.
    f.outputFolder.OutputFolder = "/tmp/<Img Year>";
    EXPECT_FALSE(needs({&byName}));
    f.runner.BatchMode = TBatchMode::bmCopy;
    EXPECT_TRUE(needs({&byName}));
    f.outputFolder.OutputFolder = "/tmp/<Year Modified>";
    EXPECT_FALSE(needs({&byName}));

    // Collision rules: the sub-second one and patterns that read metadata.
    TNameCollisionRuleManager manager;
    auto withRule = [&](const char* id, const std::string& pattern) {
        f.rule = manager.CreateRule(manager.FindById(id));
        f.rule->Pattern = pattern;
        f.runner.CollisionRule = f.rule.get();
        return needs({&byName});
    };
    EXPECT_FALSE(withRule("append_number", ""));
    EXPECT_TRUE(withRule("append_imgsubsec", ""));
    EXPECT_TRUE(withRule("append_pattern", "<Img Model>"));
    EXPECT_FALSE(withRule("append_pattern", "<Inc Nr>"));
    EXPECT_TRUE(withRule("newname", "<Img Model>"));

    // Sort columns: a metadata field, or a date field whose ties read sub-seconds.
    EXPECT_TRUE(TColumn(ctMetaData, "Model").ReadsMetadata());
    EXPECT_FALSE(TColumn(ctFilename, "").ReadsMetadata());
    EXPECT_FALSE(TColumn(ctModifiedDate, "").ReadsMetadata());
}
