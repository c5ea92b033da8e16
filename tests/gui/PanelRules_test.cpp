// The side panels' rules without widgets: details groups and rows, tag texts, favourite
// edits and the GPS override map.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <filesystem>

#include "BatchList.h"
#include "ExifToolUtil.h"
#include "FolderFavorites.h"
#include "GPSValuesMap.h"
#include "GuiTestUtil.h"
#include "ItemDetailsRows.h"
#include "RenInfo.h"
#include "StuffPaths.h"
#include "TestUtil.h"
#include "Utf8.h"
#include "metadata.h"
#include "uTagParser.h"

using namespace morv;
using namespace morvtest;

namespace {

// A small JPEG with EXIF (Make, Model, DateTimeOriginal) and XMP, written by exiftool.
std::string MakeTaggedJpeg(const std::string& path) {
    // The picture only has to be a decodable JPEG that exiftool can write tags into. If it could
    // not be saved, exiftool finds no such file and its status below is not 0.
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    image.save(QString::fromStdString(path), "JPEG");
    // The shell gets values with spaces, such as EOS 5, in single quotes so that they stay one
    // argument. Make is written twice, once to EXIF and once to XMP, which gives the merged group
    // a duplicate name to fold into one row.
    const std::string cmd = "exiftool -q -overwrite_original -Make=Canon -Model='EOS 5' "
                            "'-DateTimeOriginal=2024:01:31 10:00:00' -XMP-dc:Title=Fjord -XMP-tiff:Make=Canon '" +
                            path + "' >/dev/null 2>&1";
    // A non-zero status, for example from a shell that cannot find exiftool, becomes an empty
    // string. The caller tests for that before it uses the file.
    return std::system(cmd.c_str()) == 0 ? path : std::string();
}

// Keeps only the captions, in group order, so that a test can check both which groups there are
// and where they stand.
std::vector<std::string> Texts(const std::vector<TDetailsGroup>& groups) {
    std::vector<std::string> t;
    for (const auto& g : groups) t.push_back(g.Text);
    return t;
}

// Exact, case-sensitive search that returns the first match, or nullptr when no row has the name.
// The pointer goes into rows, so it holds only while that vector lives unchanged; pass a named
// variable, not a temporary.
const std::string* Value(const TDetailsRows& rows, const std::string& name) {
    for (const auto& r : rows)
        if (r.first == name) return &r.second;
    return nullptr;
}

}  // namespace

TEST(ItemDetailsRows, JpegGroupsMergedRowsAndFileFacts) {
    TGuiSandbox box;
    const std::string jpg = MakeTaggedJpeg(box.Dir / "a.jpg");
    ASSERT_FALSE(jpg.empty()) << "exiftool is needed";
    // The Exiftool group expected below depends on what the tool says it can read, so its
    // capabilities are fetched before the groups are built.
    TExifToolUtil().EnsureCapabilities();
    TRenInfo item(jpg, true);
    item.ReadFileInfo();
    const auto groups = DetailsGroups(item, "JPEG image");
    const auto texts = Texts(groups);
    // This stops the test on a short list, because the index texts.size() - 2 below needs at least
    // two entries.
    ASSERT_GE(texts.size(), 5u);
    EXPECT_EQ(texts.front(), "Metadata");
    for (const char* g : {"Metadata: JPEG image", "Metadata: EXIF", "Metadata: XMP", "File", "Exiftool"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), g), texts.end()) << g;
    // The order is part of the rule: the metadata groups come first, then File, then Exiftool as
    // the last one. CSV has no group as long as the item has no CSV values.
    EXPECT_EQ(texts[texts.size() - 2], "File");
    EXPECT_EQ(texts.back(), "Exiftool");
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "CSV"), texts.end());

    TTagParser parser;
    const TDetailsRows merged = GroupRows(item, groups.front(), parser);
    // Counting in lower case catches rows that differ only in letter case. EXIF and XMP both hold
    // a Make, and the merged group must show it once; a "make" beside "Make" would count as 2.
    EXPECT_EQ(std::count_if(merged.begin(), merged.end(),
                            [](const TDetailsRow& r) { return AsciiLowerCase(r.first) == "make"; }),
              1);
    ASSERT_TRUE(Value(merged, "Make"));
    EXPECT_EQ(*Value(merged, "Make"), item.MetaReader->GetValue("Make"));
    // Both sides are compared in lower case, because a plain byte comparison would put every
    // capital letter before the small ones, so "Z" before "a".
    EXPECT_TRUE(std::is_sorted(merged.begin(), merged.end(), [](const TDetailsRow& a, const TDetailsRow& b) {
        return AsciiLowerCase(a.first) < AsciiLowerCase(b.first);
    }));

    const auto fileGroup = std::find_if(groups.begin(), groups.end(), [](const TDetailsGroup& g) { return g.Text == "File"; });
    const TDetailsRows facts = GroupRows(item, *fileGroup, parser);
    // The File group has a fixed set of 11 rows that begins with DateCreated and is not sorted
    // into the metadata. Name holds the base name only: "a" for a.jpg.
    ASSERT_EQ(facts.size(), 11u);
    EXPECT_EQ(facts.front().first, "DateCreated");
    ASSERT_TRUE(Value(facts, "Name"));
    EXPECT_EQ(*Value(facts, "Name"), "a");

    // The groups are asked for again after the values are set, since the earlier vector was built
    // without them. The columns are numbered from 1, so "x" becomes Csv:1 and "y" becomes Csv:2.
    item.SetCsvValues({"x", "y"});
    const auto withCsv = DetailsGroups(item, "JPEG image");
    const auto csv = std::find_if(withCsv.begin(), withCsv.end(), [](const TDetailsGroup& g) { return g.Text == "CSV"; });
    ASSERT_NE(csv, withCsv.end());
    EXPECT_EQ(GroupRows(item, *csv, parser), (TDetailsRows{{"Csv:1", "x"}, {"Csv:2", "y"}}));
}

// An extension without a metadata reader leaves two groups. "Metadata" is still offered first, but
// it has no rows; groups for single formats and for the outside tool are absent.
TEST(ItemDetailsRows, ItemWithoutReaderHasNoReaderGroups) {
    TGuiSandbox box;
    WriteFile(box.Dir / "a.unknownext", "data");
    TRenInfo item(box.Dir / "a.unknownext", true);
    item.ReadFileInfo();
    const auto texts = Texts(DetailsGroups(item, "data"));
    EXPECT_EQ(texts, (std::vector<std::string>{"Metadata", "File"}));
    TTagParser parser;
    // The vector returned by DetailsGroups is a temporary that lives to the end of the full
    // expression, so front() may be passed on only because GroupRows finishes within the same
    // statement.
    EXPECT_TRUE(GroupRows(item, DetailsGroups(item, "data").front(), parser).empty());
}

// After a restart the tool's group comes from its stored capabilities, before anything
// else has asked the tool.
TEST(ItemDetailsRows, ToolGroupFromTheStoredCapabilitiesAfterARestart) {
    TGuiSandbox box;
    // The stored capabilities must be on disk before the reset below. After the reset nothing is
    // held in memory, and the question for .xyz is answered from this file.
    WriteFile(GetAppFilePath(TAppFileKind::afkToolCache),
              R"({"version": 1, "readable.extensions": ".xyz", "writable.extensions": ".xyz", "writable.fields": "Title"})");
    WriteFile(box.Dir / "a.xyz", "data");
    TExifToolUtil::ResetCapabilities();
    // The path names a file that does not exist, so the group cannot come from running a tool.
    TExifToolUtil::SetToolPathOverride(box.Dir / "no-tool");
    TRenInfo item(box.Dir / "a.xyz", true);
    item.ReadFileInfo();
    const auto texts = Texts(DetailsGroups(item, "data"));
    // The override and the capabilities are static and outlive this test. They are put back before
    // the check, so a failed expectation leaves nothing behind for the next test.
    TExifToolUtil::SetToolPathOverride("");
    TExifToolUtil::ResetCapabilities();
    EXPECT_EQ(texts, (std::vector<std::string>{"Metadata", "File", "Exiftool"}));
}

TEST(ItemDetailsRows, TagTextsFilterAndTable) {
    // A value that reads as a date adds a format to the tag, while "soon" is no date and leaves
    // the bare name. Tool rows get the ExifTool: prefix, and an empty name gives no tag.
    struct TCase {
        bool Tool;
        const char* Name;
        const char* Value;
        const char* Tag;
    } cases[] = {
        {false, "DateTimeOriginal", "2024:01:31 10:00:00", "<DateTimeOriginal:yyyy-mm-dd_hh-nn-ss>"},
        {false, "DateTimeOriginal", "soon", "<DateTimeOriginal>"},
        {false, "Model", "EOS 5", "<Model>"},
        {true, "Model", "EOS 5", "<ExifTool:Model>"},
        {false, "", "x", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(RowTagText(c.Tool, c.Name, c.Value), c.Tag) << c.Name << " " << c.Value;

    const TDetailsRows rows = {{"Make", "Canon"}, {"Model", "CANON EOS"}, {"Lens", "Sigma"}};
    // The filter text is trimmed and compared without letter case, so " canon " finds both "Canon"
    // and "CANON EOS". A lone "=" keeps all three rows, although no name or value here contains
    // one.
    EXPECT_EQ(FilterRows(rows, " canon "), (TDetailsRows{{"Make", "Canon"}, {"Model", "CANON EOS"}}));
    EXPECT_EQ(FilterRows(rows, "="), rows);
    EXPECT_EQ(FilterRows(rows, ""), rows);
    EXPECT_TRUE(FilterRows(rows, "nikon").empty());
    // A tab stands between name and value and a line feed between rows, with none after the last
    // row.
    EXPECT_EQ(RowsTableText(rows), "Make\tCanon\nModel\tCANON EOS\nLens\tSigma");
    // The split is at the first "=", so "A=b=c" keeps "b=c" as its value; an entry without "="
    // becomes a name with an empty value.
    EXPECT_EQ(SplitNameValueList({"A=b=c", "D"}), (TDetailsRows{{"A", "b=c"}, {"D", ""}}));
}

// The list is traced by position. It starts as Pics, A, C, where C points to a missing folder and
// is taken all the same. After the rename it is Photos, A, C, and moving 2 to 0 gives C, Photos,
// A.
TEST(FolderFavorites, EditsKeepOrderAndCompareExactly) {
    TempDir dir;
    std::filesystem::create_directories(dir / "a");
    std::filesystem::create_directories(dir / "pics");
    TFavFolders favs;
    AddFavorite(favs, "Pics", dir / "pics");
    AddFavorite(favs, "A", dir / "a");
    AddFavorite(favs, "C", "/nowhere");
    RenameFavorite(favs, 0, "Photos");
    EXPECT_EQ(favs[0], (TFavFolder{"Photos", dir / "pics"}));
    // A move to its own place and a move past the end both return false and change nothing; with
    // three entries the valid targets are 0 to 2.
    EXPECT_FALSE(MoveFavorite(favs, 1, 1));
    EXPECT_FALSE(MoveFavorite(favs, 1, 3));
    EXPECT_TRUE(MoveFavorite(favs, 2, 0));
    EXPECT_EQ(favs[0].Name, "C");
    EXPECT_EQ(favs[2].Name, "A");
    EXPECT_EQ(FindFavoriteFolder(favs, dir / "A"), -1);  // letter case counts
    // Removal goes by the folder path, not by the name. The second call finds nothing and returns
    // false, which leaves two of the three entries.
    EXPECT_TRUE(RemoveFavoriteFolder(favs, dir / "a"));
    EXPECT_FALSE(RemoveFavoriteFolder(favs, dir / "a"));
    EXPECT_EQ(favs.size(), 2u);

    // The tree menu: a favourite offers removal, another folder adding, a missing one neither.
    const auto fav = FolderMenuState(favs, dir / "pics");
    EXPECT_FALSE(fav.AddVisible);
    EXPECT_TRUE(fav.RemoveVisible);
    const auto other = FolderMenuState(favs, dir / "a");
    EXPECT_TRUE(other.AddEnabled && other.AddVisible && !other.RemoveVisible);
    // An empty path stands for no folder: the add entry stays visible but is disabled, and removal
    // is hidden.
    const auto none = FolderMenuState(favs, "");
    EXPECT_FALSE(none.AddEnabled);
    EXPECT_TRUE(none.AddVisible);
}

TEST(FolderFavorites, TypedPathsLeadToTheNearestFolderAndSelectionsSplit) {
    TempDir dir;
    std::filesystem::create_directories(dir / "a");
    // The search climbs from the typed path until a folder exists: a/b/c needs two steps up to
    // reach a. A trailing slash is dropped from the result.
    EXPECT_EQ(NearestExistingFolder(dir / "a/b/c"), dir / "a");
    EXPECT_EQ(NearestExistingFolder(dir / "a/"), dir / "a");
    std::string deep = dir / "a";
    // Eleven parts are appended, so the existing folder a lies eleven steps up, one more than the
    // limit.
    for (int i = 0; i < 11; ++i) deep += "/x";
    EXPECT_EQ(NearestExistingFolder(deep), "");  // more than 10 levels up
    EXPECT_EQ(NearestExistingFolder("relative/none"), "");
    EXPECT_EQ(LastFolderName(dir / "a/"), "a");
    EXPECT_EQ(LastFolderName("/"), "/");

    WriteFile(dir / "f.txt", "x");
    std::vector<std::string> files, folders;
    // Folder a is given twice and comes out once, and the missing path lands in neither list.
    SplitSelection({dir / "f.txt", dir / "a", dir / "a", dir / "gone"}, files, folders);
    EXPECT_EQ(files, std::vector<std::string>{dir / "f.txt"});
    EXPECT_EQ(folders, std::vector<std::string>{dir / "a"});
}

TEST(GpsValues, NamesOnceAndOverridesDecidedFromTheOldValues) {
    TempDir dir;
    TBatchList list;
    const auto add = [&](const char* name, const char* city, const char* country, const char* state) {
        auto* item = new TRenInfo(dir / name, true);
        item->GpsExists = true;
        // The texts are captured as pointers, which holds because the callers pass string
        // literals; the lookup may run any time later. It marks the place as fetched and fills the
        // three names.
        item->SetOnPlaceLookup([city, country, state](TRenInfo& i) {
            i.GpsLocationFetched = true;
            i.SetGpsCity(city);
            i.SetGpsCountry(country);
            i.SetGpsState(state);
        });
        list.Add(item);
        return item;
    };
    TRenInfo* a = add("a.jpg", "Oslo", "Norway", "");
    TRenInfo* b = add("b.jpg", "Oslo", "Norway", "Oslo");
    TRenInfo* c = add("c.jpg", "London", "UK", "");
    TRenInfo* d = add("d.jpg", "Paris", "France", "");
    auto* plain = new TRenInfo(dir / "e.jpg", true);
    list.Add(plain);
    // Asking for the names runs the lookups of the items with a position. The result is sorted and
    // holds each name once: Oslo is the city of two items and the state of one. Empty states are
    // left out.
    EXPECT_EQ(CollectGpsNames(list),
              (std::vector<std::string>{"France", "London", "Norway", "Oslo", "Paris", "UK"}));

    // London and Paris swap; Oslo becomes empty everywhere (city and state); Norway stays.
    ApplyGpsOverrides(list, GpsOverrideMap({{"London", "Paris"}, {"Paris", "London"}, {"Oslo", ""},
                                            {"Norway", "Norway"}, {"", "x"}}));
    // Each new name is decided from the old one. Replacing in sequence would fail here: London to
    // Paris makes both cities Paris, and Paris to London then makes both London.
    EXPECT_EQ(c->GpsCity(), "Paris");
    EXPECT_EQ(d->GpsCity(), "London");
    EXPECT_EQ(a->GpsCity(), "");
    EXPECT_EQ(b->GpsState(), "");
    EXPECT_EQ(b->GpsCountry(), "Norway");
    // The map also has an entry from "" to "x"; it must not fill fields that were empty.
    EXPECT_EQ(plain->GpsCity(), "");
    // The raw pointers above are used up to here and not after the list is emptied.
    list.Clear();
}

TEST(GpsValues, ServiceDownKeepsTheNamesThereAre) {
    TempDir dir;
    TBatchList list;
    auto* known = new TRenInfo(dir / "a.jpg", true);
    // This item counts as fetched and has its name already. The other one gets a lookup that ends
    // as fetched but sets no name, so nothing of it may show up in the collected names.
    known->GpsExists = true;
    known->GpsLocationFetched = true;
    known->SetGpsCity("Bergen");
    auto* failing = new TRenInfo(dir / "b.jpg", true);
    failing->GpsExists = true;
    failing->SetOnPlaceLookup([](TRenInfo& i) { i.GpsLocationFetched = true; });  // no answer
    list.Add(known);
    list.Add(failing);
    EXPECT_EQ(CollectGpsNames(list), std::vector<std::string>{"Bergen"});
    list.Clear();
}
