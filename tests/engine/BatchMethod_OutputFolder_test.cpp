/*
 * Checks how the output-folder method turns a folder pattern into an item's new path while leaving
 * its name alone. The table covers absolute and relative folders, and separate tests cover the
 * parent folder, a pattern that does not compile and the stored form. Expected paths are built
 * from the item's own Path(), because the folder the items live in is not fixed.
 */
#include "BatchMethod_OutputFolder.h"

#include <gtest/gtest.h>

#include <string>

#include "ItemStatus.h"
#include "MethodTestUtil.h"
#include "TagTestUtil.h"

using namespace morv;
using morvtest::TItems;

namespace {

struct FolderCase {
    const char* folder;
    const char* expected;  // "~" stands for the item's old folder without its trailing '/'
};

class OutputFolderTest : public ::testing::TestWithParam<FolderCase> {};

TEST_P(OutputFolderTest, NewPath) {
    morvtest::ResetTagState();
    const FolderCase& c = GetParam();
    TItems items({"sub/photo.jpg"});
    TBatchMethodOutputFolder method;
    method.OutputFolder = c.folder;
    method.Execute(items.List(), true);
    // The path is copied so that its trailing '/' can be cut; a row such as "~/sorted/" then joins
    // on without doubling the slash.
    std::string old(items[0].Path());
    old.pop_back();
    std::string expected = c.expected;
    if (expected[0] == '~') expected = old + expected.substr(1);
    EXPECT_EQ(items[0].NewPath(), expected) << c.folder;
    EXPECT_EQ(items[0].NewName, "photo.jpg");
    EXPECT_EQ(items[0].ErrorCode, stOk);
}

// A relative folder is placed under the item's old one and ends in '/', while an absolute one is
// taken as written. In ./a//b/../c the dot and the doubled slash vanish and .. cancels b, leaving
// a/c.
INSTANTIATE_TEST_SUITE_P(
    Table, OutputFolderTest,
    ::testing::Values(FolderCase{"/out", "/out"},
                      FolderCase{"/out/<Name>", "/out/photo"},
                      FolderCase{"sorted", "~/sorted/"},
                      FolderCase{"<Name>/x", "~/photo/x/"},
                      FolderCase{"", "~/"},
                      FolderCase{"./a//b/../c", "~/a/c/"}));

TEST(OutputFolderMethodTest, ParentFolderIsResolved) {
    morvtest::ResetTagState();
    TItems items({"sub/photo.jpg"});
    TBatchMethodOutputFolder method;
    method.OutputFolder = "../done";
    method.Execute(items.List(), true);
    std::string old(items[0].Path());  // <tmp>/sub/
    old.pop_back();
    EXPECT_EQ(items[0].NewPath(), old.substr(0, old.rfind('/')) + "/done/");
}

TEST(OutputFolderMethodTest, PatternThatDoesNotCompile) {
    morvtest::ResetTagState();
    TItems items({"a.txt", "b.txt"});
    items[1].SetErrorCode(stInvalidRegex);
    const std::string before(items[0].NewPath());
    TBatchMethodOutputFolder method;
    method.OutputFolder = "/out/<Name";
    // Neither item is named zzz, so a condition tested first would have left item 0 at stOk.
    method.Condition.LoadFromJSON(TJSON::parse(R"({"active":true,"field":"name","matchtype":"equals","pattern":"zzz"})"));
    method.Execute(items.List(), true);
    EXPECT_EQ(items[0].ErrorCode, stInvalidTag);  // the condition is not consulted
    EXPECT_EQ(items[1].ErrorCode, stInvalidRegex);
    EXPECT_EQ(items[0].NewPath(), before);
}

TEST(OutputFolderMethodTest, StoredForms) {
    TBatchMethodOutputFolder method;
    method.LoadFromJSON(TJSON::parse(R"({"methodname":"outputfolder","outputfolder":"/x/<Year>"})"));
    EXPECT_EQ(method.OutputFolder, "/x/<Year>");
    EXPECT_EQ(method.SaveToJSON()["outputfolder"], "/x/<Year>");
    EXPECT_EQ(method.GetMethodId(), "outputfolder");
    EXPECT_EQ(method.GetDisplayName(), "");
    EXPECT_EQ(method.GetTypeBit(), 0u);
}

}  // namespace
