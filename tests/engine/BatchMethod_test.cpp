/*
 * Exercises what the rename methods share, mostly through the New Name and New Case kinds. It
 * covers which part of a name a method reads and replaces, the keys common to the JSON and older
 * forms, the escaping of line breaks, and the conditions under which Execute does anything. The
 * last tests walk the registry, which links an id, a type bit and a factory, and create methods
 * from the names found in stored files. Most expectations are tables of cases, with the input
 * printed on failure to show which row broke.
 */
#include "BatchMethod.h"

#include <gtest/gtest.h>

#include "BatchMethodRegistry.h"
#include "BatchMethod_NewCase.h"
#include "BatchMethod_NewName.h"
#include "ItemStatus.h"
#include "MethodTestUtil.h"

using namespace morv;
using morvtest::ExpectError;
using morvtest::MethodFromJSON;
using morvtest::TItems;

namespace {

// ---- TApplyTo words ----

TEST(ApplyToTest, Words) {
    // Words are matched without regard to case, and an empty word means the name, so a stored
    // method without a usable setting still gets a valid value.
    struct {
        const char* text;
        TApplyTo value;
    } cases[] = {{"name", TApplyTo::name},           {"", TApplyTo::name},
                 {"Extension", TApplyTo::extension}, {"EXTENSION", TApplyTo::extension},
                 {"nameAndExtension", TApplyTo::nameandextension}};
    // The text is streamed into the failure message because the loop would otherwise not tell
    // which row failed.
    for (const auto& c : cases) EXPECT_EQ(TBatchMethod::StrToApplyTo(c.text), c.value) << c.text;
    EXPECT_EQ(TBatchMethod::ApplyToToStr(TApplyTo::name), "name");
    EXPECT_EQ(TBatchMethod::ApplyToToStr(TApplyTo::extension), "extension");
    EXPECT_EQ(TBatchMethod::ApplyToToStr(TApplyTo::nameandextension), "nameandextension");
}

TEST(ApplyToTest, BadWordsAndValuesRaise) {
    ExpectError([&] { TBatchMethod::StrToApplyTo("Both"); }, "ApplyTo not recognized (both)");
    // The cast makes a value outside the three known ones, which must raise rather than yield some
    // word.
    ExpectError([&] { TBatchMethod::ApplyToToStr(static_cast<TApplyTo>(3)); }, "Unknown ApplyTo (3)");
}

// ---- the name part rule ----

struct NamePartCase {
    const char* newName;
    // False for a folder. A dot in a folder name starts no extension, so "Holiday.2020" is one
    // part whatever applyTo says.
    bool isFile;
    TApplyTo applyTo;
    const char* part;      // the part a method works on
    const char* putBack;   // the new name after putting back "X"
};

TEST(NamePartTest, GetAndPutBack) {
    // The last dot splits a file name, unless it is the first character: "a.tar.gz" gives "a.tar"
    // and "gz", ".hidden" has no extension, and ".hidden.txt" splits before "txt". A closing dot
    // leaves an empty extension but is kept when the name is replaced, so "trail." becomes "X.".
    // Putting an extension on a name without one adds the dot, so "noext" becomes "noext.X".
    const NamePartCase cases[] = {
        {"photo.jpg", true, TApplyTo::name, "photo", "X.jpg"},
        {"photo.jpg", true, TApplyTo::extension, "jpg", "photo.X"},
        {"photo.jpg", true, TApplyTo::nameandextension, "photo.jpg", "X"},
        {"a.tar.gz", true, TApplyTo::name, "a.tar", "X.gz"},
        {"a.tar.gz", true, TApplyTo::extension, "gz", "a.tar.X"},
        {"noext", true, TApplyTo::name, "noext", "X"},
        {"noext", true, TApplyTo::extension, "", "noext.X"},
        {".hidden", true, TApplyTo::name, ".hidden", "X"},
        {".hidden", true, TApplyTo::extension, "", ".hidden.X"},
        {".hidden.txt", true, TApplyTo::name, ".hidden", "X.txt"},
        {"trail.", true, TApplyTo::name, "trail", "X."},
        {"trail.", true, TApplyTo::extension, "", "trail.X"},
        {"Holiday.2020", false, TApplyTo::name, "Holiday.2020", "X"},
        {"Holiday.2020", false, TApplyTo::extension, "Holiday.2020", "X"},
        {"élan.été", true, TApplyTo::extension, "été", "élan.X"},
    };
    for (const auto& c : cases) {
        // Reading and putting back are checked on the same row because both must split the name at
        // the same place; otherwise a method would write its result over the wrong part.
        EXPECT_EQ(TBatchMethod::NamePartOf(c.newName, c.isFile, c.applyTo), c.part) << c.newName;
        EXPECT_EQ(TBatchMethod::WithNamePart(c.newName, c.isFile, c.applyTo, "X"), c.putBack) << c.newName;
    }
    // a part given with its dot is not doubled; an empty extension leaves a bare dot
    EXPECT_EQ(TBatchMethod::WithNamePart("a.jpg", true, TApplyTo::extension, ".png"), "a.png");
    EXPECT_EQ(TBatchMethod::WithNamePart("a.jpg", true, TApplyTo::extension, ""), "a.");
}

TEST(NamePartTest, WorksOnTheItemsCurrentNewName) {
    // The trailing slash makes the second item a folder, which is why its whole name, ".2020"
    // included, is replaced below.
    TItems items({"photo.jpg", "Holiday.2020/"});
    items[0].NewName = "earlier.png";  // as an earlier method left it
    // The part comes from NewName, not from the original "photo.jpg", so that methods run one
    // after another build on each other's results.
    EXPECT_EQ(TBatchMethod::GetNamePart(items[0], TApplyTo::name), "earlier");
    TBatchMethod::SetNamePart(items[0], TApplyTo::name, "later");
    EXPECT_EQ(items[0].NewName, "later.png");
    TBatchMethod::SetNamePart(items[1], TApplyTo::name, "Trip");
    EXPECT_EQ(items[1].NewName, "Trip");
}

// ---- shared keys of the JSON form ----

TEST(MethodJSONTest, DefaultMethodSavesOnlyMethodnameAndActive) {
    TBatchMethodNewName m;
    const TJSON obj = m.SaveToJSON();
    std::vector<std::string> keys;
    for (auto it = obj.begin(); it != obj.end(); ++it) keys.push_back(it.key());
    // The order counts: the shared keys come first, then the method's own mask, tagpage and
    // applyto. An empty description and an inactive condition are left out.
    EXPECT_EQ(keys, (std::vector<std::string>{"methodname", "active", "mask", "tagpage", "applyto"}));
    EXPECT_EQ(obj["methodname"], "newname");
    EXPECT_EQ(obj["active"], true);
}

TEST(MethodJSONTest, DescriptionAndActiveConditionAreWritten) {
    TBatchMethodNewCase m;
    m.Description = "first";
    m.Active = false;
    m.Condition.SetPattern("jpg");
    m.Condition.SetActive(true);
    const TJSON obj = m.SaveToJSON();
    auto it = obj.begin();
    // Each step reads a key and moves on, so these four checks depend on their order and prove
    // that description and condition are written in their places among the shared keys.
    EXPECT_EQ((it++).key(), "methodname");
    EXPECT_EQ((it++).key(), "description");
    EXPECT_EQ((it++).key(), "active");
    EXPECT_EQ((it++).key(), "condition");
    EXPECT_EQ(obj["description"], "first");
    EXPECT_EQ(obj["active"], false);
    EXPECT_EQ(obj["condition"]["pattern"], "jpg");

    auto loaded = MethodFromJSON(obj.dump());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->Description, "first");
    EXPECT_FALSE(loaded->Active);
    EXPECT_TRUE(loaded->Condition.GetActive());
    // Saving the loaded method again must give an equal object, which also covers the method's own
    // keys that are not checked one by one.
    EXPECT_EQ(loaded->SaveToJSON(), obj);
}

TEST(MethodJSONTest, LoadingDefaultsAndMistypedKeys) {
    auto m = MethodFromJSON(R"({"methodname":"newname"})");
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->Active);
    EXPECT_EQ(m->Description, "");
    EXPECT_FALSE(m->Condition.GetActive());

    // wrong JSON types count as missing
    m = MethodFromJSON(R"({"methodname":"newname","active":"false","description":5,"condition":"x"})");
    // The text "false" is not a JSON boolean, so Active takes its default of true instead of being
    // read as false.
    EXPECT_TRUE(m->Active);
    EXPECT_EQ(m->Description, "");
    EXPECT_FALSE(m->Condition.GetActive());

    // a condition that is not an object leaves the condition as it was
    TBatchMethodNewName n;
    // Set before loading so that a reset would show. On a new method, as above, an untouched
    // condition and a reset one look the same.
    n.Condition.SetPattern("keep");
    n.Condition.SetActive(true);
    n.LoadFromJSON(TJSON::parse(R"({"methodname":"newname","condition":[1]})"));
    EXPECT_TRUE(n.Condition.GetActive());
    EXPECT_EQ(n.Condition.GetPattern(), "keep");
}

// ---- the older form ----

TEST(LegacyValuesTest, SharedKeys) {
    // A missing active key means active, but when the key is there only "1" does: both "0" and
    // "yes" give false. In the description $?$34$:$ stands for the character with code 34, the
    // double quote, which could otherwise be taken for the end of the value.
    struct {
        const char* text;
        bool active;
        const char* description;
    } cases[] = {
        {R"(methodname:"newname";active:"0";mask:"x";)", false, ""},
        {R"(methodname:"newname";mask:"x";)", true, ""},
        {R"(methodname:"newname";active:"1";methoddescription:"my $?$34$:$first$?$34$:$";mask:"x";)", true,
         "my \"first\""},
        {R"(methodname:"newname";active:"yes";mask:"x";)", false, ""},
    };
    for (const auto& c : cases) {
        // A new method for each row, so that a key missing from the text shows the default and not
        // a value left by the row before.
        TBatchMethodNewName m;
        m.LoadFromLegacyValues(c.text);
        EXPECT_EQ(m.Active, c.active) << c.text;
        EXPECT_EQ(m.Description, c.description) << c.text;
        EXPECT_EQ(m.Mask, "x") << c.text;
        EXPECT_FALSE(m.Condition.GetActive());
    }
}

TEST(LineBreakTest, EscapeAndBack) {
    // Each break character is escaped by itself with its decimal code, 13 or 10. A CR LF pair
    // therefore becomes two escapes, and mixed or lone breaks come back exactly as they were.
    EXPECT_EQ(TBatchMethod::EscapeLineBreaks("a\r\nb"), "a$?$13$:$$?$10$:$b");
    EXPECT_EQ(TBatchMethod::EscapeLineBreaks("\n\n"), "$?$10$:$$?$10$:$");
    for (const std::string s : {"a\r\nb", "x\ny\rz", "", "plain", "\r\r\n\n"})
        EXPECT_EQ(TBatchMethod::UnescapeLineBreaks(TBatchMethod::EscapeLineBreaks(s)), s);
}

TEST(JSONArrayTest, StringsAndBack) {
    const std::vector<std::string> in{"one", "", "thrée"};
    const TJSON arr = TBatchMethod::StringsToJSONArray(in);
    EXPECT_EQ(arr.dump(), R"(["one","","thrée"])");
    // The old entry shows that the output is replaced, not appended to.
    std::vector<std::string> out{"stale"};
    TBatchMethod::JSONArrayToStrings(&arr, out);
    EXPECT_EQ(out, in);
    // A null array, as for a missing key, empties the output instead of leaving the earlier
    // strings in it.
    TBatchMethod::JSONArrayToStrings(nullptr, out);
    EXPECT_TRUE(out.empty());
}

// ---- Execute ----

TEST(ExecuteTest, InactiveMethodOrEmptyListDoesNothing) {
    TItems items({"a.txt"});
    TBatchMethodNewName m;
    m.Mask = "b";
    m.Active = false;
    m.Execute(items.List(), false);
    EXPECT_EQ(items[0].NewName, "a.txt");
    m.Active = true;
    TItems none;
    m.Execute(none.List(), false);  // nothing to do, nothing raised
    // The same method and item as in the inactive run. The name changes now, which proves that
    // Active alone held it back before.
    m.Execute(items.List(), false);
    EXPECT_EQ(items[0].NewName, "b.txt");
}

// ---- the registry of kinds ----

TEST(RegistryTest, KindsAreConsistent) {
    std::uint32_t bits = 0;
    for (const auto& k : BatchMethodKinds()) {
        auto m = k.Factory();
        ASSERT_TRUE(m) << k.Id;
        EXPECT_EQ(m->GetMethodId(), k.Id);
        EXPECT_EQ(m->GetTypeBit(), k.TypeBit) << k.Id;
        // The bit follows from the number: number 11, for instance, must give 2048.
        EXPECT_EQ(k.TypeBit, 1u << k.Number) << k.Id;
        // bits holds the type bits of the kinds already visited, so an overlap means two kinds
        // could not be told apart in a combined mask.
        EXPECT_EQ(bits & k.TypeBit, 0u) << k.Id << " shares a type bit";
        bits |= k.TypeBit;
        EXPECT_TRUE(m->Active);
        // Compares addresses: the lookup must return the entry of this same table, not an equal
        // copy. That is why the loop takes k by reference.
        EXPECT_EQ(FindBatchMethodKind(k.Id), &k);
    }
    EXPECT_NE(FindBatchMethodKind("newname"), nullptr);
    EXPECT_NE(FindBatchMethodKind("newcase"), nullptr);
}

TEST(RegistryTest, CreateByStoredName) {
    // A method can be named by its id, by an older class name or by its English display name. All
    // three are matched exactly, so "Newname" and "new name" create nothing.
    struct {
        const char* name;
        const char* id;  // null: nothing is created
    } cases[] = {
        {"newname", "newname"},
        {"newcase", "newcase"},
        {"TRenMethod_NewName", "newname"},
        {"TRenMethod_NewCase", "newcase"},
        {"New Name", "newname"},  // the English display name
        {"New Case", "newcase"},
        {"Newname", nullptr},      // ids are matched case-sensitively
        {"NEWCASE", nullptr},
        {"new name", nullptr},
        {"outputfolder", nullptr},  // internal, never created from a file
        {"", nullptr},
    };
    for (const auto& c : cases) {
        auto m = CreateBatchMethod(c.name);
        // Unknown names give an empty pointer rather than an exception, so callers have to test
        // the result before using it.
        if (!c.id) {
            EXPECT_FALSE(m) << c.name;
        } else {
            ASSERT_TRUE(m) << c.name;
            EXPECT_EQ(m->GetMethodId(), c.id) << c.name;
        }
    }
}

TEST(RegistryTest, DisplayNames) {
    EXPECT_EQ(TBatchMethodNewName().GetDisplayName(), "New Name");
    EXPECT_EQ(TBatchMethodNewCase().GetDisplayName(), "New Case");
}

}  // namespace
