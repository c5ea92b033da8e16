/*
 * Checks that a list of methods, its name collision rule, the batch mode, the output folder and
 * the pair flag survive being written to a file and read back. Tests either save and reload or
 * write the file text by hand and load it. Loading fills variables that the caller passes in, and
 * a file that says nothing about mode, folder or flag leaves them alone, so TLoaded starts them
 * with recognisable values. Two forms are read: JSON, which is also the form saved, and an older
 * one made of sections, tried in several encodings of one shared text.
 */
#include "BatchMethodPersist.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "BatchMethod.h"
#include "BatchMethodRegistry.h"
#include "BatchMethod_NewName.h"
#include "JsonUtil.h"
#include "NameCollisionRule.h"
#include "TestUtil.h"

using namespace morv;
using morvtest::TempDir;

namespace {

// What one load gives back, starting from caller values that a file may keep.
struct TLoaded {
    TBatchMethodOwnedList methods;
    // Null until a load has created a rule. The failing loads below check that it is still null.
    std::unique_ptr<TNameCollisionRule> rule;
    // No file in these tests asks for moving, so bmMove after a load means that the file did not
    // set the mode.
    TBatchMode mode = TBatchMode::bmMove;
    std::string folder = "/caller/folder";
    bool pair = true;
};

// When the load throws, the local result is lost with it. Tests that inspect what a failed load
// left behind call LoadFromFile on a TLoaded of their own.
TLoaded Load(const std::string& path) {
    TLoaded l;
    TBatchMethodPersist::LoadFromFile(path, l.methods, l.rule, l.mode, l.folder, l.pair);
    return l;
}

TLoaded LoadText(const TempDir& dir, const std::string& text) {
    const std::string path = dir / "list.morv";
    morvtest::WriteFile(path, text);
    return Load(path);
}

// Catches std::exception because the errors come from the JSON parser as well as from the loader.
// The fixed text for success lets a caller tell it from an exception with an empty message.
std::string ErrorOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no exception)";
}

TEST(BatchMethodPersistTest, SavedListLoadsBackTheSame) {
    TempDir dir;
    auto a = CreateBatchMethod("newname");
    a->LoadFromJSON(TJSON::parse(R"({"methodname":"newname","description":"first","mask":"<Name>_x",
        "applyto":"extension","condition":{"active":true,"field":"ext","matchtype":"equals","pattern":".jpg"}})"));
    auto b = CreateBatchMethod("newcase");
    b->Active = false;
    TNameCollisionRuleManager manager;
    auto rule = manager.CreateRule(manager.FindById("append_number"));
    rule->Separator = "-";
    // The start value is text, and its leading zeros have to survive the round trip.
    rule->StartValue = "001";
    // This rule writes no pattern, so the value must be absent from the keys below and empty after
    // loading.
    rule->Pattern = "not stored for this rule";
    const std::string path = dir / "list.morv";
    // Copy mode is used because rename mode writes no output folder. The tag in the folder is
    // stored as it stands, not expanded.
    TBatchMethodPersist::SaveToFile(path, {a.get(), b.get()}, *rule, TBatchMode::bmCopy, "/out/<Year>", false);

    const std::string text = morvtest::ReadFile(path);
    const TJSON j = TJSON::parse(text);
    std::vector<std::string> keys;
    // Collected in document order, so the comparison below checks the order of the keys as well as
    // their names.
    for (const auto& [k, v] : j.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"type", "program", "version", "batchmode", "outputfolder", "pairrename",
                                              "namecollision.rule", "namecollision.separator",
                                              "namecollision.startvalue", "methods"}));
    EXPECT_EQ(j["type"], "preset");
    EXPECT_EQ(j["batchmode"], "copy");
    EXPECT_EQ(j["methods"][0]["methodname"], "newname");
    // A search from the end that may only match at position 0 is a test for a prefix. It also
    // fixes the two-space indentation.
    EXPECT_EQ(text.rfind("{\n  \"type\": \"preset\"", 0), 0u);

    TLoaded l = Load(path);
    ASSERT_EQ(l.methods.size(), 2u);
    EXPECT_EQ(l.methods[0]->SaveToJSON(), a->SaveToJSON());
    EXPECT_EQ(l.methods[1]->SaveToJSON(), b->SaveToJSON());
    EXPECT_TRUE(l.methods[0]->Condition.GetActive());
    EXPECT_FALSE(l.methods[1]->Active);
    EXPECT_EQ(l.mode, TBatchMode::bmCopy);
    EXPECT_EQ(l.folder, "/out/<Year>");
    EXPECT_FALSE(l.pair);
    ASSERT_TRUE(l.rule);
    // typeid of the dereferenced pointer gives the type of the actual object, so this shows that
    // the right subclass was created and not merely that the id was copied.
    EXPECT_EQ(typeid(*l.rule), typeid(TNameCollisionRuleAppendNumber));
    EXPECT_EQ(l.rule->Id, "append_number");
    EXPECT_EQ(l.rule->Separator, "-");
    EXPECT_EQ(l.rule->StartValue, "001");
    EXPECT_EQ(l.rule->Pattern, "");
}

TEST(BatchMethodPersistTest, RuleKeysWrittenPerRule) {
    TempDir dir;
    TNameCollisionRuleManager manager;
    struct Case {
        const char* id;
        bool separator, pattern, startValue;
    };
    // All rules but fail and ignore store a separator; on top of it, the two that count up store a
    // start value and the two built from a mask store a pattern.
    const Case cases[] = {{"fail", false, false, false},          {"ignore", false, false, false},
                          {"append_number", true, false, true},    {"append_character", true, false, true},
                          {"append_imgsubsec", true, false, false}, {"append_pattern", true, true, false},
                          {"newname", true, true, false}};
    for (const Case& c : cases) {
        auto rule = manager.CreateRule(manager.FindById(c.id));
        // All three values are set for every rule, so a missing key is the rule's doing and not
        // the result of an empty value.
        const std::string separator = "+", pattern = "<Name>", startValue = "b";
        rule->Separator = separator;
        rule->Pattern = pattern;
        rule->StartValue = startValue;
        const TJSON j = TBatchMethodPersist::SaveToJSON({}, *rule, TBatchMode::bmRename, "/ignored", true);
        EXPECT_EQ(j["namecollision.rule"], c.id);
        EXPECT_EQ(j.contains("namecollision.separator"), c.separator) << c.id;
        EXPECT_EQ(j.contains("namecollision.pattern"), c.pattern) << c.id;
        EXPECT_EQ(j.contains("namecollision.startvalue"), c.startValue) << c.id;
        EXPECT_FALSE(j.contains("outputfolder"));  // rename mode

        const std::string path = dir / (std::string(c.id) + ".morv");
        SaveJSONFile(path, j);
        TLoaded l = Load(path);
        EXPECT_EQ(TNameCollisionRuleManager().FindByRule(*l.rule).Id, c.id);
        // A separator that was not written comes back as the default "_", not as the "+" set
        // above.
        EXPECT_EQ(l.rule->Separator, c.separator ? "+" : "_") << c.id;
        EXPECT_EQ(l.mode, TBatchMode::bmRename);
        EXPECT_EQ(l.folder, "/caller/folder");
    }
}

TEST(BatchMethodPersistTest, JSONFormEdges) {
    TempDir dir;
    {
        TLoaded l = LoadText(dir, "");  // empty file: nothing, the fail rule, caller values stay
        EXPECT_TRUE(l.methods.empty());
        EXPECT_EQ(typeid(*l.rule), typeid(TNameCollisionRuleFail));
        EXPECT_EQ(l.rule->Separator, "_");
        EXPECT_EQ(l.mode, TBatchMode::bmMove);
        EXPECT_EQ(l.folder, "/caller/folder");
        EXPECT_TRUE(l.pair);
    }
    {
        // The UTF-8 byte order mark is skipped, and the words for rule and mode are read in any
        // case. "New Name" and "TRenMethod_NewCase" are accepted as other spellings of newname and
        // newcase, while "Newname" is not.
        TLoaded l = LoadText(dir, "\xEF\xBB\xBF{\"namecollision.rule\":\"IGNORE\",\"batchmode\":\"RENAME\","
                                  "\"methods\":[{\"methodname\":\"Newname\"},{\"methodname\":\"New Name\",\"mask\":\"m\"},"
                                  "{\"methodname\":\"TRenMethod_NewCase\"},{\"methodname\":\"outputfolder\"},{}]}");
        ASSERT_EQ(l.methods.size(), 2u);  // wrong case, the internal kind and no name are skipped
        EXPECT_EQ(l.methods[0]->GetMethodId(), "newname");
        EXPECT_EQ(dynamic_cast<TBatchMethodNewName&>(*l.methods[0]).Mask, "m");
        EXPECT_EQ(l.methods[1]->GetMethodId(), "newcase");
        EXPECT_EQ(typeid(*l.rule), typeid(TNameCollisionRuleIgnore));
        EXPECT_EQ(l.mode, TBatchMode::bmRename);
    }
    {
        // An unknown rule falls back to the fail rule and an empty mode counts as absent, whereas
        // an unknown mode such as "Moving" raises an error below.
        TLoaded l = LoadText(dir, R"({"namecollision.rule":"no such rule","batchmode":""})");
        EXPECT_EQ(typeid(*l.rule), typeid(TNameCollisionRuleFail));
        EXPECT_EQ(l.mode, TBatchMode::bmMove);
    }
    struct Bad {
        const char* text;
        const char* error;  // start of the message
    };
    const Bad bad[] = {
        {"[{}]", "Invalid type cast"},
        {"{", ""},  // the parser's message
        {R"({"methods":{}})", "Invalid type cast"},
        {R"({"methods":[1]})", "Invalid type cast"},
        {R"({"batchmode":"Moving"})", "Batch mode not recognized (moving)"},
        {R"({"methods":[{"methodname":"newname","applyto":"both"}]})", "ApplyTo not recognized (both)"},
    };
    for (const Bad& b : bad) {
        morvtest::WriteFile(dir / "bad.morv", b.text);
        TLoaded l;
        const std::string error =
            ErrorOf([&] { TBatchMethodPersist::LoadFromFile(dir / "bad.morv", l.methods, l.rule, l.mode, l.folder, l.pair); });
        // The expected start "" fits any text, so for the "{" case this line alone proves that the
        // load failed.
        EXPECT_NE(error, "(no exception)") << b.text;
        EXPECT_EQ(error.rfind(b.error, 0), 0u) << b.text << ": " << error;
        EXPECT_FALSE(l.rule) << b.text;
        EXPECT_EQ(l.mode, TBatchMode::bmMove) << b.text;
    }
    {
        // methods read before a failure stay with the caller
        morvtest::WriteFile(dir / "bad.morv", R"({"methods":[{"methodname":"newname"},{"methodname":"newname","applyto":"x"}]})");
        TLoaded l;
        EXPECT_THROW(TBatchMethodPersist::LoadFromFile(dir / "bad.morv", l.methods, l.rule, l.mode, l.folder, l.pair),
                     Exception);
        // The first entry was complete before the second one threw, so the list holds exactly that
        // one.
        EXPECT_EQ(l.methods.size(), 1u);
    }
    // A missing file is an error of its own type, unlike an empty file, which loads as an empty
    // list.
    EXPECT_THROW(Load(dir / "missing.morv"), EFileOpenError);
}

// The older form: each method is one numbered line of key:"value" pairs. The unknown method is
// dropped, which leaves two of three, and "0" stands for false. The text must stay pure ASCII,
// because the UTF-16 version below is made from it byte by byte.
const char* const kOlderForm =
    "[methods]\r\n"
    "0=methodname:\"newname\";methoddescription:\"d1\";mask:\"<Name>_x\";applyto:\"name\";active:\"0\";\r\n"
    "1=methodname:\"TRenMethod_NewCase\";\r\n"
    "2=methodname:\"unknown\";\r\n"
    "[namecollision]\r\n"
    "rule=Append_Number\r\n"
    "separator=-\r\n"
    "pattern=p\r\n"
    "[header]\r\n"
    "batchmode=copy\r\n"
    "outputfolder=/older/out\r\n"
    "pairrename=0\r\n";

// One set of expectations for every encoding, so the encodings cannot differ in what they load.
void ExpectOlderForm(TLoaded& l) {
    ASSERT_EQ(l.methods.size(), 2u);
    EXPECT_EQ(l.methods[0]->GetMethodId(), "newname");
    EXPECT_FALSE(l.methods[0]->Active);
    EXPECT_EQ(l.methods[0]->Description, "d1");
    EXPECT_EQ(dynamic_cast<TBatchMethodNewName&>(*l.methods[0]).Mask, "<Name>_x");
    EXPECT_TRUE(l.methods[1]->Active);
    EXPECT_EQ(typeid(*l.rule), typeid(TNameCollisionRuleAppendNumber));
    EXPECT_EQ(l.rule->Separator, "-");
    // This form hands over the pattern even for append_number, whose pattern the JSON form does
    // not store.
    EXPECT_EQ(l.rule->Pattern, "p");
    EXPECT_EQ(l.rule->StartValue, "");
    EXPECT_EQ(l.mode, TBatchMode::bmCopy);
    EXPECT_EQ(l.folder, "/older/out");
    EXPECT_FALSE(l.pair);
}

TEST(BatchMethodPersistTest, OlderFormIsRead) {
    TempDir dir;
    TLoaded plain = LoadText(dir, kOlderForm);
    ExpectOlderForm(plain);
    TLoaded bom = LoadText(dir, std::string("\xEF\xBB\xBF") + kOlderForm);
    ExpectOlderForm(bom);
    std::string utf16 = "\xFF\xFE";
    // Widens each ASCII character to two bytes, low byte first, to match the byte order mark FF
    // FE. The zero is appended as a character of its own because a literal would end at it.
    for (const char* p = kOlderForm; *p; ++p) {
        utf16 += *p;
        utf16 += '\0';
    }
    TLoaded wide = LoadText(dir, utf16);
    ExpectOlderForm(wide);

    // a missing header and rule keep the caller's values and give the fail rule
    TLoaded bare = LoadText(dir, "[methods]\n0=methodname:\"newname\";\n");
    // The lines of this text end in a plain LF, so the form does not depend on CRLF.
    EXPECT_EQ(bare.methods.size(), 1u);
    EXPECT_EQ(bare.rule->Separator, "_");
    EXPECT_EQ(typeid(*bare.rule), typeid(TNameCollisionRuleFail));
    EXPECT_EQ(bare.mode, TBatchMode::bmMove);
    EXPECT_EQ(bare.folder, "/caller/folder");
    EXPECT_TRUE(bare.pair);
    // '[' followed by a character outside 'A'..'z' is JSON
    EXPECT_THROW(LoadText(dir, "[ ]"), EJSONInvalidCast);
}

}  // namespace
