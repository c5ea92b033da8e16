/*
 * Checks how the new-name method turns a tag pattern into a name, keeps or replaces the extension,
 * and is stored and loaded. The table rows load a method from JSON text, while the other tests
 * fill the fields or load them, then run Execute on a small item list or read the fields back.
 * Storage is covered for JSON, string values and the older text form, which differ in how
 * leniently they read a value.
 */
#include "BatchMethod_NewName.h"

#include <gtest/gtest.h>

#include "ItemStatus.h"
#include "MethodTestUtil.h"

using namespace morv;
using namespace morvtest;

namespace {

using NewNameCase = MethodCase;

// Each row gives an item, the stored method, the expected name and the expected status. Without
// applyto the mask replaces what stands before the last dot, so a.tar.gz with mask b becomes b.gz.
// For an extension, png and .png both give a.png, as a leading dot in the mask is not doubled.
MORV_METHOD_TABLE_TEST(NewNameApplyTest)

INSTANTIATE_TEST_SUITE_P(
    Table, NewNameApplyTest,
    ::testing::Values(
        NewNameCase{"photo.jpg", R"({"methodname":"newname","mask":"photo_x"})", "photo_x.jpg", stOk},
        NewNameCase{"photo.jpg", R"({"methodname":"newname","mask":"photo_x","applyto":"name"})", "photo_x.jpg", stOk},
        NewNameCase{"a.jpg", R"({"methodname":"newname","mask":"png","applyto":"extension"})", "a.png", stOk},
        NewNameCase{"a.jpg", R"({"methodname":"newname","mask":".png","applyto":"Extension"})", "a.png", stOk},
        NewNameCase{"noext", R"({"methodname":"newname","mask":"txt","applyto":"extension"})", "noext.txt", stOk},
        // a pattern whose value is empty leaves a bare dot for the runner to strip
        NewNameCase{"a.jpg", R"({"methodname":"newname","mask":"<->","applyto":"extension"})", "a.", stOk},
        NewNameCase{"a.jpg", R"({"methodname":"newname","mask":"b.txt","applyto":"nameandextension"})", "b.txt", stOk},
        // a folder takes the whole value whatever the apply-to
        NewNameCase{"Holiday.2020/", R"({"methodname":"newname","mask":"Trip","applyto":"name"})", "Trip", stOk},
        NewNameCase{"Holiday.2020/", R"({"methodname":"newname","mask":"Trip","applyto":"extension"})", "Trip", stOk},
        // a name whose only dot is its first character has no extension to keep
        NewNameCase{".hidden", R"({"methodname":"newname","mask":"shown"})", "shown", stOk},
        NewNameCase{"a.tar.gz", R"({"methodname":"newname","mask":"b"})", "b.gz", stOk},
        NewNameCase{"ÄÖ.jpg", R"({"methodname":"newname","mask":"über"})", "über.jpg", stOk},
        // an empty pattern changes nothing and sets no status
        NewNameCase{"photo.jpg", R"({"methodname":"newname","mask":""})", "photo.jpg", stOk},
        NewNameCase{"photo.jpg", R"({"methodname":"newname"})", "photo.jpg", stOk},
        // a pattern that does not compile
        NewNameCase{"photo.jpg", R"({"methodname":"newname","mask":"abc<def"})", "photo.jpg", stInvalidTag},
        // an inactive method is skipped
        NewNameCase{"photo.jpg", R"({"methodname":"newname","mask":"x","active":false})", "photo.jpg", stOk}));

// The < in x<y is not closed, so the pattern fails to compile and the name stays as it was. The
// items start with different statuses because such a failure must not replace one set earlier.
TEST(NewNameTest, InvalidPatternKeepsEarlierErrors) {
    TItems items({"a.txt", "b.txt", "c.txt"});
    TBatchMethodNewName m;
    m.Mask = "x<y";
    CheckInvalidTagMarksOnlyItemsAt100(m, items, {stOk, stPatternNotFound, stExtensionChanged});
    EXPECT_EQ(items[0].NewName, "a.txt");
}

TEST(NewNameTest, WorksOnWhatEarlierMethodsLeft) {
    TItems items({"photo.jpg"});
    items[0].NewName = "photo.png";
    TBatchMethodNewName m;
    m.Mask = "x";
    m.Execute(items.List(), false);
    EXPECT_EQ(items[0].NewName, "x.png");
}

// A successful rename leaves an earlier code and message in place, so a preceding method's error
// can still be reported after the run.
TEST(NewNameTest, NeverResetsAStatus) {
    TItems items({"a.txt"});
    items[0].SetErrorCode(stInvalidRegex);
    items[0].SetErrorMessage("earlier");
    TBatchMethodNewName m;
    m.Mask = "b";
    m.Execute(items.List(), false);
    EXPECT_EQ(items[0].NewName, "b.txt");
    EXPECT_EQ(items[0].ErrorCode, stInvalidRegex);
    EXPECT_EQ(items[0].ErrorMessage(), "earlier");
}

TEST(NewNameJSONTest, RoundTripAndKeyOrder) {
    TBatchMethodNewName m;
    m.Mask = "<Name>_<Inc Nr:1>";
    m.TagPage = 3;
    m.ApplyTo = TApplyTo::nameandextension;
    const TJSON obj = m.SaveToJSON();
    EXPECT_EQ(obj.dump(),
              R"({"methodname":"newname","active":true,"mask":"<Name>_<Inc Nr:1>","tagpage":3,)"
              R"("applyto":"nameandextension"})");
    auto back = MethodFromJSON(obj.dump());
    ASSERT_TRUE(back);
    // The cast proves that the stored method name selected the right class; the assert after it
    // ends the test before a null pointer is read.
    auto* n = dynamic_cast<TBatchMethodNewName*>(back.get());
    ASSERT_TRUE(n);
    EXPECT_EQ(n->Mask, m.Mask);
    EXPECT_EQ(n->TagPage, 3);
    EXPECT_EQ(n->ApplyTo, TApplyTo::nameandextension);
}

// Values of the wrong JSON type are not converted: the number 7 does not become mask text, and the
// string "2" does not become page 2, although the older form reads "2" as 2. An unknown applyto
// word is an error instead.
TEST(NewNameJSONTest, LoadingDefaultsAndErrors) {
    TBatchMethodNewName m;
    m.LoadFromJSON(TJSON::parse(R"({"methodname":"newname","mask":7,"tagpage":"2","applyto":""})"));
    EXPECT_EQ(m.Mask, "");
    EXPECT_EQ(m.TagPage, 0);
    EXPECT_EQ(m.ApplyTo, TApplyTo::name);
    ExpectError([&] { m.LoadFromJSON(TJSON::parse(R"({"methodname":"newname","applyto":"both"})")); },
                "ApplyTo not recognized (both)");
}

// A semicolon ends a pair in this form, so one inside a value is written with its character code,
// 59: a$?$59$:$b reads back as a;b. A page that is not a number becomes 0.
TEST(NewNameLegacyTest, ReadsOlderForm) {
    struct {
        const char* text;
        const char* mask;
        std::int32_t tagPage;
        TApplyTo applyTo;
    } cases[] = {
        {R"(methodname:"newname";mask:"<Name>x";tagpage:"2";applyto:"extension";)", "<Name>x", 2, TApplyTo::extension},
        {R"(methodname:"newname";mask:"a$?$59$:$b";tagpage:"two";)", "a;b", 0, TApplyTo::name},
        {R"(methodname:"newname";active:"1";mask:"y";applyto:"NameAndExtension";)", "y", 0, TApplyTo::nameandextension},
    };
    for (const auto& c : cases) {
        TBatchMethodNewName m;
        m.LoadFromLegacyValues(c.text);
        EXPECT_EQ(m.Mask, c.mask) << c.text;
        EXPECT_EQ(m.TagPage, c.tagPage) << c.text;
        EXPECT_EQ(m.ApplyTo, c.applyTo) << c.text;
    }
    TBatchMethodNewName m;
    EXPECT_THROW(m.LoadFromLegacyValues(R"(methodname:"newname";applyto:"ext";)"), Exception);
}

TEST(NewNameLegacyTest, StringsRoundTrip) {
    TBatchMethodNewName a;
    a.Mask = "<Name> \"x\"";
    a.TagPage = 5;
    a.ApplyTo = TApplyTo::extension;
    TMethodValues values;
    a.SaveToStrings(values);
    TBatchMethodNewName b;
    b.LoadFromStrings(values);
    EXPECT_EQ(b.Mask, a.Mask);
    EXPECT_EQ(b.TagPage, 5);
    EXPECT_EQ(b.ApplyTo, TApplyTo::extension);
}

}  // namespace

namespace {

// Tags are evaluated per item with the item's index in the list.
TEST(NewNameTest, TagsSeeEachItemAndItsIndex) {
    // The counter is the list index plus one and runs on across files and folders, giving 1, 2 and
    // 3. For the folder, <Name> is the whole of Holiday.2020.
    TItems items({"b.txt", "a.jpg", "Holiday.2020/"});
    TBatchMethodNewName m;
    m.Mask = "<Name>_<Inc Nr>";
    m.Execute(items.List(), true);
    EXPECT_EQ(items[0].NewName, "b_1.txt");
    EXPECT_EQ(items[1].NewName, "a_2.jpg");
    EXPECT_EQ(items[2].NewName, "Holiday.2020_3");
}

}  // namespace
