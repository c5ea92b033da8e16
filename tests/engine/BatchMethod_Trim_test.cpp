/*
 * Checks the trim method twice over: what it leaves of a name, and how its settings pass through
 * their stored forms. The table builds its settings as stored text through T, so its rows depend
 * on loading as well as on trimming. The later tests load or save a method directly and compare
 * fields, the exact JSON text, the older form and the words for the location.
 */
#include "BatchMethod_Trim.h"

#include <gtest/gtest.h>

#include "ItemStatus.h"
#include "MethodTestUtil.h"

using namespace morv;
using namespace morvtest;

namespace {

MORV_METHOD_TABLE_TEST(TrimApplyTest)

std::string T(const char* keys) { return Stored("trim", keys); }

// Keys left out of a row take their defaults, so "__" is trimmed at both ends down to nothing. A
// trim at the ends stops at the first character that is not listed, which is why the dash inside
// "photo-01" stays. Inverse matching cuts what is not listed: "IMG_0042" loses "IMG_" and keeps
// its extension.
INSTANTIATE_TEST_SUITE_P(
    Table, TrimApplyTest,
    ::testing::Values(
        MethodCase{" _photo-01_ .", T(R"j("applyto":"nameandextension")j"), "photo-01"},
        MethodCase{"-a-b-.txt", T(R"j("characters":"-","location":"all")j"), "ab.txt"},
        MethodCase{"-a-b-", T(R"j("characters":"-","location":"start")j"), "a-b-"},
        MethodCase{"-a-b-", T(R"j("characters":"-","location":"END")j"), "-a-b"},
        MethodCase{"XaX", T(R"j("characters":"x")j"), "a"},
        MethodCase{"XaX", T(R"j("characters":"x","casesensitive":true)j"), "XaX"},
        MethodCase{"IMG_0042.tmp", T(R"j("characters":"0123456789","inversematch":true)j"), "0042.tmp"},
        MethodCase{"IMG_0042x", T(R"j("characters":"0123456789","inversematch":true,"location":"all")j"), "0042"},
        MethodCase{"__.txt", T(R"j("characters":"_")j"), ".txt"},
        MethodCase{"__", T(""), ""},
        MethodCase{"_x_.a_", T(R"j("applyto":"extension")j"), "_x_.a"},
        MethodCase{"_x.y_/", T(""), "x.y"},
        // whole characters: no other character that shares bytes with a listed one is cut
        MethodCase{"éèaé", T(R"j("characters":"é")j"), "èa"},
        MethodCase{"éèaé", T(R"j("characters":"é","location":"all")j"), "èa"},
        MethodCase{"Éaé", T(R"j("characters":"é")j"), "a"},
        MethodCase{"Éaé", T(R"j("characters":"é","casesensitive":true)j"), "Éa"},
        MethodCase{"éaé", T(R"j("characters":"a","inversematch":true)j"), "a"}));

TEST(TrimTest, EmptyCharactersBecomeTheDefaultsOnLoading) {
    auto m = MethodFromJSON(T(R"j("characters":"")j"));
    ASSERT_TRUE(m);
    EXPECT_EQ(dynamic_cast<TBatchMethodTrim&>(*m).Characters, " .,_-");
    TBatchMethodTrim older;
    // The older form is a run of key:"value"; pairs in which "1" stands for true. An empty
    // character list is replaced here too, as in the JSON form.
    older.LoadFromLegacyValues(R"j(characters:"";applyto:"extension";casesensitive:"1";)j");
    EXPECT_EQ(older.Characters, " .,_-");
    EXPECT_EQ(older.ApplyTo, TApplyTo::extension);
    EXPECT_TRUE(older.CaseSensitive);
}

TEST(TrimStoredTest, JSONAndOlderForm) {
    TBatchMethodTrim m;
    // These five fields all get values other than their defaults, so one that is lost in saving or
    // loading shows up.
    m.Characters = "xé";
    m.Location = TTrimLocation::all;
    m.ApplyTo = TApplyTo::extension;
    m.CaseSensitive = true;
    m.InverseMatch = true;
    const TJSON obj = m.SaveToJSON();
    // Comparing the dumped text also fixes the order of the keys, which comparing single values
    // would not.
    EXPECT_EQ(obj.dump(), R"j({"methodname":"trim","active":true,"characters":"xé","location":"all",)j"
                          R"j("applyto":"extension","casesensitive":true,"inversematch":true})j");
    auto back = MethodFromJSON(obj.dump());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->SaveToJSON(), obj);
    EXPECT_EQ(back->GetTypeBit(), 2048u);
    EXPECT_EQ(back->GetDisplayName(), "Trim");

    // the older form knows neither location nor inverse matching
    TMethodValues values;
    m.SaveToStrings(values);
    TBatchMethodTrim older;
    older.LoadFromStrings(values);
    EXPECT_EQ(older.Characters, "xé");
    EXPECT_EQ(older.ApplyTo, TApplyTo::extension);
    EXPECT_TRUE(older.CaseSensitive);
    // m had the location all; since the strings do not carry it, the new object keeps its default.
    EXPECT_EQ(older.Location, TTrimLocation::start_and_end);
}

TEST(TrimStoredTest, LocationWords) {
    EXPECT_EQ(StrToTrimLocation(""), TTrimLocation::start_and_end);
    EXPECT_EQ(StrToTrimLocation("Start_And_End"), TTrimLocation::start_and_end);
    // The message quotes the word in lower case, whatever case it was given in.
    ExpectError([&] { StrToTrimLocation("Middle"); }, "Location not recognized (middle)");
    ExpectError([&] { TrimLocationToStr(static_cast<TTrimLocation>(7)); }, "Unknown Location (7)");
    // An unknown word raises out of loading instead of falling back to the default.
    EXPECT_THROW(MethodFromJSON(T(R"j("location":"both")j")), Exception);
}

}  // namespace
