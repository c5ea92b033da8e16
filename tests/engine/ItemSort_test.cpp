// Sorting an item list by a column or by a tag pattern.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ItemSort.h"
#include "TagTestUtil.h"
#include "column.h"

using namespace morv;
using morvtest::SetMeta;
using morvtest::TTagRun;

namespace {

// The item paths in list order.
std::vector<std::string> Order(TBatchList& list) {
    std::vector<std::string> v;
    for (TRenInfo* item : list.Items()) v.push_back(item->Filename);
    return v;
}

class ItemSort : public ::testing::Test {
protected:
    void SetUp() override {
        morvtest::ResetTagState();
        ClearLastSortColumn();  // other suites' sorts leave theirs
    }
    void TearDown() override { ClearLastSortColumn(); }
};

}  // namespace

TEST_F(ItemSort, ColumnThatCannotBeSortedLeavesTheList) {
    TTagRun run({"/d/b.txt", "/d/a.txt"});
    for (TColumnType type : {ctNone1, ctError, ctNewFilename, ctNewPath, ctNewModifiedDate}) {
        TColumn column(type, "");
        EXPECT_FALSE(SortItemsByColumn(run.List(), column, false)) << int(type);
        EXPECT_EQ(Order(run.List()), (std::vector<std::string>{"/d/b.txt", "/d/a.txt"}));
    }
    EXPECT_EQ(LastSortColumn(), nullptr);
}

TEST_F(ItemSort, FilenameNaturalOrderBothWaysKeepsEqualItemsInPlace) {
    // x.txt twice (two folders) compares equal and keeps its gathering order either way.
    TTagRun run({"/b/x.txt", "/d/file10.txt", "/a/x.txt", "/d/file9.txt", "/d/File1.txt"});
    TColumn column(ctFilename, "");
    ASSERT_TRUE(SortItemsByColumn(run.List(), column, false));
    EXPECT_EQ(Order(run.List()), (std::vector<std::string>{"/d/File1.txt", "/d/file9.txt", "/d/file10.txt",
                                                           "/b/x.txt", "/a/x.txt"}));
    EXPECT_EQ(LastSortColumn(), &column);
    EXPECT_FALSE(LastSortDescending());

    ASSERT_TRUE(SortItemsByColumn(run.List(), column, true));
    EXPECT_EQ(Order(run.List()), (std::vector<std::string>{"/b/x.txt", "/a/x.txt", "/d/file10.txt",
                                                           "/d/file9.txt", "/d/File1.txt"}));
    EXPECT_TRUE(LastSortDescending());
    // Pair groups are left as they were.
    EXPECT_EQ(run.List().PairGroups().Size(), 5u);
}

TEST_F(ItemSort, ListInOrderUpToOneItemIsSortedWhole) {
    // The order holds for every neighbour but one, at the start, inside or at the end; ties
    // keep their places also when the list is sorted after all.
    struct Case {
        std::vector<std::string> paths, sorted;
    } cases[] = {
        {{"/d/f2.txt", "/d/f1.txt", "/d/f3.txt", "/e/f3.txt", "/d/f4.txt"},
         {"/d/f1.txt", "/d/f2.txt", "/d/f3.txt", "/e/f3.txt", "/d/f4.txt"}},
        {{"/d/f1.txt", "/e/f3.txt", "/d/f3.txt", "/d/f2.txt", "/d/f4.txt"},
         {"/d/f1.txt", "/d/f2.txt", "/e/f3.txt", "/d/f3.txt", "/d/f4.txt"}},
        {{"/d/f1.txt", "/d/f2.txt", "/d/f9.txt", "/d/f10.txt", "/d/f0.txt"},
         {"/d/f0.txt", "/d/f1.txt", "/d/f2.txt", "/d/f9.txt", "/d/f10.txt"}},
        {{"/f/f1.txt", "/e/f1.txt", "/d/f1.txt", "/d/f0.txt"}, {"/d/f0.txt", "/f/f1.txt", "/e/f1.txt", "/d/f1.txt"}},
    };
    TColumn column(ctFilename, "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paths.front() + " ... " + c.paths.back());
        TTagRun run(c.paths);
        ASSERT_TRUE(SortItemsByColumn(run.List(), column, false));
        EXPECT_EQ(Order(run.List()), c.sorted);
    }
    // In order already (descending): left as it is.
    TTagRun run({"/d/f10.txt", "/d/f9.txt", "/e/f9.txt", "/d/f1.txt"});
    ASSERT_TRUE(SortItemsByColumn(run.List(), column, true));
    EXPECT_EQ(Order(run.List()), (std::vector<std::string>{"/d/f10.txt", "/d/f9.txt", "/e/f9.txt", "/d/f1.txt"}));
}

TEST_F(ItemSort, SizeByValueWithFoldersFirst) {
    TTagRun run({"/d/ten.txt", "/d/sub/", "/d/nine.txt", "/d/big.txt"});
    run[0].SetSize(10);
    run[1].SetSize(-1);
    run[2].SetSize(9);
    run[3].SetSize(1048576);
    TColumn column(ctSize, "");
    ASSERT_TRUE(SortItemsByColumn(run.List(), column, false));
    EXPECT_EQ(Order(run.List()), (std::vector<std::string>{"/d/sub", "/d/nine.txt", "/d/ten.txt", "/d/big.txt"}));
    ASSERT_TRUE(SortItemsByColumn(run.List(), column, true));
    EXPECT_EQ(Order(run.List()), (std::vector<std::string>{"/d/big.txt", "/d/ten.txt", "/d/nine.txt", "/d/sub"}));
}

TEST_F(ItemSort, DateFieldWithSubSecondTieBreaks) {
    TTagRun run({"/d/a.jpg", "/d/b.jpg", "/d/c.jpg", "/d/d.jpg", "/d/e.jpg"});
    // a is later; b, c, d share a date: d by DateTimeOriginalSubSecond, c and b by SubSecTimeOriginal.
    SetMeta(run[0], "DateTimeOriginal", "2021:05:01 10:00:01");
    for (int i = 1; i <= 3; ++i) SetMeta(run[i], "DateTimeOriginal", "2021:05:01 10:00:00");
    SetMeta(run[1], "DateTimeOriginalSubSecond", "5");
    SetMeta(run[2], "DateTimeOriginalSubSecond", "5");
    SetMeta(run[3], "DateTimeOriginalSubSecond", "3");
    SetMeta(run[1], "SubSecTimeOriginal", "9");
    SetMeta(run[2], "SubSecTimeOriginal", "1");
    // e has no date: against the others the natural text order decides (empty first).
    TColumn column(ctMetaData, "DateTimeOriginal");
    ASSERT_TRUE(column.IsDateColumn());
    ASSERT_TRUE(SortItemsByColumn(run.List(), column, false));
    EXPECT_EQ(Order(run.List()),
              (std::vector<std::string>{"/d/e.jpg", "/d/d.jpg", "/d/c.jpg", "/d/b.jpg", "/d/a.jpg"}));
    ASSERT_TRUE(SortItemsByColumn(run.List(), column, true));
    EXPECT_EQ(Order(run.List()),
              (std::vector<std::string>{"/d/a.jpg", "/d/b.jpg", "/d/c.jpg", "/d/d.jpg", "/d/e.jpg"}));
}

TEST_F(ItemSort, DateFieldComparesDatesNotTexts) {
    // Texts that sort the other way round as text: a leading "UTC" and surrounding blanks.
    TTagRun run({"/d/a.jpg", "/d/b.jpg", "/d/c.jpg"});
    SetMeta(run[0], "CreateDate", "  2020:01:02 00:00:00");
    SetMeta(run[1], "CreateDate", "2020:01:01 12:00:00");
    SetMeta(run[2], "CreateDate", "not a date at all!!");
    TColumn column(ctMetaData, "CreateDate");
    ASSERT_TRUE(SortItemsByColumn(run.List(), column, false));
    // b before a by date; c has no date and falls back to the text order against both.
    EXPECT_EQ(Order(run.List()), (std::vector<std::string>{"/d/b.jpg", "/d/a.jpg", "/d/c.jpg"}));
}

TEST_F(ItemSort, PatternNaturalOrderAndInvalidPattern) {
    TTagRun run({"/d/img10.jpg", "/d/img9.jpg", "/d/img1.jpg", "/d/a.jpg"});
    SortItemsByPattern(run.List(), "<Ext>_<Name>");
    EXPECT_EQ(Order(run.List()),
              (std::vector<std::string>{"/d/a.jpg", "/d/img1.jpg", "/d/img9.jpg", "/d/img10.jpg"}));
    SortItemsByPattern(run.List(), "<Name>", true);
    EXPECT_EQ(Order(run.List()),
              (std::vector<std::string>{"/d/img10.jpg", "/d/img9.jpg", "/d/img1.jpg", "/d/a.jpg"}));

    try {
        SortItemsByPattern(run.List(), "<Name");
        FAIL() << "no exception";
    } catch (const EInvalidTagsException& e) {
        EXPECT_STREQ(e.what(), "Invalid tag");
    }
    EXPECT_EQ(Order(run.List()),
              (std::vector<std::string>{"/d/img10.jpg", "/d/img9.jpg", "/d/img1.jpg", "/d/a.jpg"}));
}
