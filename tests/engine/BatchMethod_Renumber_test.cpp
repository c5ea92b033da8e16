/*
 * Checks how the renumber method rewrites one number in a file name and how its settings are
 * stored. A table pairs item names and JSON settings with the names, and where needed the
 * statuses, expected afterwards; single tests cover error texts, conditions and number formatting.
 * The stored-form tests load a method from JSON, from string values or from the older text form
 * and compare its fields or its saved JSON. Execute changes the items in place, so the checks read
 * NewName and ErrorCode after it.
 */
#include "BatchMethod_Renumber.h"

#include <gtest/gtest.h>

#include "ItemStatus.h"
#include "MethodTestUtil.h"

using namespace morv;
using namespace morvtest;

namespace {

// The cases hold the method's own keys.
using RenumberCase = MethodListCase;

// A row holds the input names, the JSON keys without the outer braces, the expected names and,
// where errors are expected, one status per item.
class RenumberApplyTest : public ::testing::TestWithParam<RenumberCase> {};

TEST_P(RenumberApplyTest, Apply) { CheckMethodListCase(GetParam(), "renumber"); }

// Counts from zero, so Numbered(12) gives f0.jpg to f11.jpg. None of these equals its partner in
// Expect01To12, where f0.jpg turns into f01.jpg, so a method that changed nothing could not pass.
std::vector<std::string> Numbered(int count) {
    std::vector<std::string> v;
    for (int i = 0; i < count; ++i) {
        std::string name = "f";
        name += std::to_string(i);
        name += ".jpg";
        v.push_back(name);
    }
    return v;
}

std::vector<std::string> Expect01To12() {
    std::vector<std::string> v;
    for (int i = 1; i <= 12; ++i) {
        // The padding zero sits in the prefix for 1 to 9, giving f01 to f09, because the last
        // number, 12, sets a width of two digits.
        std::string name = i < 10 ? "f0" : "f";
        name += std::to_string(i);
        name += ".jpg";
        v.push_back(name);
    }
    return v;
}

// Start 1 and step 5 give 1, 6 and 11 for three items; the last has two digits, so the first two
// become 01 and 06. Relative mode takes the width from the old number instead: 0099 plus 1 stays
// four wide as 0100, while 999 grows to 1000. With negativenumbers on, the hyphen in x-3 is a sign
// and -3 plus 1 is -2; with it off, the hyphen is plain text and 3 becomes 4. A result that turns
// positive loses the hyphen: -9 plus 20 gives x11.
INSTANTIATE_TEST_SUITE_P(
    Table, RenumberApplyTest,
    ::testing::Values(
        // absolute: start + index * step, as wide as the last item's number
        RenumberCase{{"a5.jpg", "b7.jpg", "c9.jpg"}, R"("newnumber":1,"skip":1)", {"a1.jpg", "b2.jpg", "c3.jpg"}, {}},
        RenumberCase{Numbered(12), R"("newnumber":1,"skip":1)", Expect01To12(), {}},
        RenumberCase{{"a5", "b7", "c9"}, R"("newnumber":1,"skip":5,"zeropad":"auto")", {"a01", "b06", "c11"}, {}},
        RenumberCase{{"a5", "b7", "c9"}, R"("newnumber":1,"skip":5,"zeropad":"no")", {"a01", "b06", "c11"}, {}},
        RenumberCase{{"a5", "b7"}, R"("newnumber":1,"zeropad":"manual","numberlength":4)", {"a0001", "b0002"}, {}},
        // an item without a number keeps its name but still takes its index
        RenumberCase{{"a5", "none", "c9"}, R"("newnumber":10,"skip":10)", {"a10", "none", "c30"}, {}},
        // negative numbers: the width counts the digits without the sign
        RenumberCase{{"a1", "b1"}, R"("newnumber":-100)", {"a-100", "b-99"}, {}},
        RenumberCase{{"a1", "b1", "c1"}, R"("newnumber":-10,"skip":5)", {"a-10", "b-5", "c0"}, {}},
        // relative: the old number shifted, keeping its width
        RenumberCase{{"IMG_0099.jpg"}, R"("change":"relative","numberdifference":1)", {"IMG_0100.jpg"}, {}},
        RenumberCase{{"a999"}, R"("change":"relative","numberdifference":1)", {"a1000"}, {}},
        RenumberCase{{"x-3"}, R"("change":"relative","numberdifference":1,"negativenumbers":true)", {"x-2"}, {}},
        RenumberCase{{"x-3"}, R"("change":"relative","numberdifference":1,"negativenumbers":false)", {"x-4"}, {}},
        RenumberCase{{"x-09"}, R"("change":"relative","numberdifference":20,"negativenumbers":true)", {"x11"}, {}},
        RenumberCase{{"a2"}, R"("change":"relative","numberdifference":-7,"zeropad":"manual","numberlength":3)",
                     {"a-005"}, {}},
        // which number
        RenumberCase{{"a1b2c3"}, R"("change":"relative","numberdifference":10,"numberposition":2)", {"a1b12c3"}, {}},
        RenumberCase{{"a1b2c3"}, R"("change":"relative","numberdifference":10,"numberposition":4)", {"a1b2c3"}, {}},
        RenumberCase{{"a1b2c3"}, R"("change":"relative","numberdifference":10,"numberposition":0)", {"a1b2c3"}, {}},
        // manual width
        RenumberCase{{"track7"}, R"("change":"relative","numberdifference":0,"zeropad":"manual","numberlength":4)",
                     {"track0007"}, {}},
        RenumberCase{{"track0007"},
                     R"("change":"relative","numberdifference":0,"zeropad":"manual","numberlength":1)", {"track7"}, {}},
        RenumberCase{{"track0"}, R"("change":"relative","numberdifference":0,"zeropad":"manual","numberlength":0)",
                     {"track0"}, {}},
        // the part worked on
        RenumberCase{{"archive.r01"}, R"("change":"relative","numberdifference":1,"applyto":"extension")",
                     {"archive.r02"}, {}},
        RenumberCase{{"a1.b2"}, R"("change":"relative","numberdifference":1,"numberposition":2,"applyto":"name")",
                     {"a1.b2"}, {}},
        RenumberCase{{"a1.b2"},
                     R"("change":"relative","numberdifference":1,"numberposition":2,"applyto":"nameandextension")",
                     {"a1.b3"}, {}},
        RenumberCase{{"v1.2/"}, R"("change":"relative","numberdifference":1,"numberposition":2)", {"v1.3"}, {}},
        RenumberCase{{"é5ü.txt"}, R"("change":"relative","numberdifference":1)", {"é6ü.txt"}, {}},
        // a number too large for 64 bits: that item alone keeps it and says why
        RenumberCase{{"x99999999999999999999", "y9223372036854775807", "z1"},
                     R"("change":"relative","numberdifference":1)",
                     {"x99999999999999999999", "y9223372036854775807", "z2"},
                     {stUnknownError, stUnknownError, stOk}},
        RenumberCase{{"y9223372036854775807"}, R"("change":"relative","numberdifference":-1)",
                     {"y9223372036854775806"}, {}}));

TEST(RenumberTest, TooLargeNumberNamesTheText) {
    TItems items({"x99999999999999999999.jpg"});
    // The second item starts with a status that renumber does not produce here, so an overwrite
    // with stOk or an error would show up below.
    items.Add("b1.jpg").SetErrorCode(stPatternNotFound);
    auto m = MethodFromJSON(R"({"methodname":"renumber","change":"relative","numberdifference":1})");
    m->Execute(items.List(), false);
    EXPECT_EQ(items[0].ErrorCode, stUnknownError);
    // Only the digits are searched for, which leaves the rest of the message free to change.
    EXPECT_NE(items[0].ErrorMessage().find("99999999999999999999"), std::string::npos);
    // the method sets no status of its own otherwise
    EXPECT_EQ(items[1].ErrorCode, stPatternNotFound);
    // A status left by an earlier step does not stop the renaming: 1 plus the difference of 1
    // gives b2.
    EXPECT_EQ(items[1].NewName, "b2.jpg");
}

// The condition is inverted by notmatching, so names starting with "skip" are left out. The
// numbers are 5, 8 and 11 for indexes 0, 1 and 2; the 8 goes unused, and the two digits of 11 pad
// the first number to 05.
TEST(RenumberTest, ItemSkippedByTheConditionStillTakesItsIndex) {
    TItems items({"a1.jpg", "skip1.jpg", "c1.jpg"});
    auto m = MethodFromJSON(R"({"methodname":"renumber","newnumber":5,"skip":3,
        "condition":{"pattern":"skip","field":"name","match":"startswith","notmatching":true,"active":true}})");
    m->Execute(items.List(), false);
    EXPECT_EQ(items[0].NewName, "a05.jpg");
    EXPECT_EQ(items[1].NewName, "skip1.jpg");
    EXPECT_EQ(items[2].NewName, "c11.jpg");
}

// The length is a minimum: shorter numbers are padded, longer ones are not cut, and zero or
// negative lengths add nothing. The sign stands in front of the padded digits and is not counted.
// INT64_MIN is included because its positive value does not fit into int64_t, so plain negation
// would overflow.
TEST(RenumberTest, FormatNumber) {
    EXPECT_EQ(TBatchMethodRenumber::FormatNumber(7, 3), "007");
    EXPECT_EQ(TBatchMethodRenumber::FormatNumber(-7, 3), "-007");
    EXPECT_EQ(TBatchMethodRenumber::FormatNumber(1234, 2), "1234");
    EXPECT_EQ(TBatchMethodRenumber::FormatNumber(0, 0), "0");
    EXPECT_EQ(TBatchMethodRenumber::FormatNumber(0, -4), "0");
    EXPECT_EQ(TBatchMethodRenumber::FormatNumber(INT64_MIN, 1), "-9223372036854775808");
}

// ---- stored forms ----

TEST(RenumberStoredTest, DefaultsAndKeyOrder) {
    auto m = MethodFromJSON(R"({"methodname":"renumber"})");
    ASSERT_TRUE(m);
    // The dump is compared as text, so this pins the order of the keys as well as the default
    // values.
    EXPECT_EQ(m->SaveToJSON().dump(),
              R"({"methodname":"renumber","active":true,"numberposition":1,"change":"absolute","newnumber":1,)"
              R"("numberdifference":1,"skip":1,"zeropad":"auto","numberlength":3,"applyto":"name","negativenumbers":false})");
    // unknown words read as absolute and auto
    auto w = MethodFromJSON(R"({"methodname":"renumber","change":"Sideways","zeropad":"Wide"})");
    auto* r = dynamic_cast<TBatchMethodRenumber*>(w.get());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Change, TRenumberChange::absolute);
    EXPECT_EQ(r->ZeroPad, TRenumberZeroPad::zpAuto);
    // An unknown applyto is refused with an exception, unlike the unknown words for change and
    // zeropad above, which fall back to defaults.
    EXPECT_THROW(MethodFromJSON(R"({"methodname":"renumber","applyto":"all"})"), Exception);
}

// Runs two change modes against three padding modes, six combinations. ApplyTo and NegativeNumbers
// follow z too, so their values are covered without further loops. The casts rely on the enum
// values running from 0 without gaps.
TEST(RenumberStoredTest, RoundTripsInBothForms) {
    for (int c = 0; c <= 1; ++c)
        for (int z = 0; z <= 2; ++z) {
            TBatchMethodRenumber a;
            // Gives 2, 3 or 4, which all differ from the default 1, so a position lost in storing
            // would be noticed.
            a.NumberPosition = 2 + z;
            a.Change = static_cast<TRenumberChange>(c);
            a.ApplyTo = static_cast<TApplyTo>(z);
            a.NewNumber = -4;
            a.NumberDifference = c == 1 ? 9 : -4;  // the older form holds one number for both
            a.Skip = 7;
            a.ZeroPad = static_cast<TRenumberZeroPad>(z);
            a.NumberLength = 5;
            a.NegativeNumbers = z == 1;
            auto b = MethodFromJSON(a.SaveToJSON().dump());
            ASSERT_TRUE(b);
            EXPECT_EQ(b->SaveToJSON(), a.SaveToJSON());

            // The string form is loaded into a fresh object, so a field that was not stored would
            // come back as its default and fail.
            TMethodValues values;
            a.SaveToStrings(values);
            TBatchMethodRenumber l;
            l.LoadFromStrings(values);
            EXPECT_EQ(l.NumberPosition, a.NumberPosition);
            EXPECT_EQ(l.Change, a.Change);
            EXPECT_EQ(l.ApplyTo, a.ApplyTo);
            // Compares just the number that the mode in c uses: the difference for relative, the
            // new number for absolute.
            EXPECT_EQ(c == 1 ? l.NumberDifference : l.NewNumber, c == 1 ? a.NumberDifference : a.NewNumber);
            EXPECT_EQ(l.Skip, a.Skip);
            EXPECT_EQ(l.ZeroPad, a.ZeroPad);
            EXPECT_EQ(l.NumberLength, a.NumberLength);
            EXPECT_EQ(l.NegativeNumbers, a.NegativeNumbers);
        }
}

// The older form is a list of name:"value"; pairs. Mode words are read without regard to case, so
// "Relative" and "MANUAL" both count.
TEST(RenumberStoredTest, OlderForm) {
    TBatchMethodRenumber m;
    m.LoadFromLegacyValues(
        R"(methodname:"renumber";change:"Relative";newnumber:"12";skip:"x";zeropad:"MANUAL";)"
        R"(numberlength:"2";negativenumbers:"true";applyto:"extension";)");
    EXPECT_EQ(m.Change, TRenumberChange::relative);
    EXPECT_EQ(m.NewNumber, 12);
    // The text has no numberdifference; the single newnumber of 12 fills both fields.
    EXPECT_EQ(m.NumberDifference, 12);
    EXPECT_EQ(m.Skip, 1);  // no integer: the default
    // The position is absent from the text and so keeps its default.
    EXPECT_EQ(m.NumberPosition, 1);
    EXPECT_EQ(m.ZeroPad, TRenumberZeroPad::zpManual);
    EXPECT_EQ(m.NumberLength, 2);
    EXPECT_FALSE(m.NegativeNumbers);  // only "1" is true
    EXPECT_EQ(m.ApplyTo, TApplyTo::extension);
}

}  // namespace
