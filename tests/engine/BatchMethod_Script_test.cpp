/*
 * Applies the script method to small item lists directly, then through a runner that counts its
 * reports, and checks the names, status codes and messages it leaves. One failing item fails the
 * whole batch, so several tests look at items before and after the failing one. The script
 * engine's fault switch, its log list and the file store are shared by the whole process, so the
 * fixture resets the switch around each test, and the store's contents are followed across
 * consecutive runs. The last tests cover the JSON form and the older key/value form.
 */
#include "BatchMethod_Script.h"
#include "ScriptEngineFaults.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BatchFileStore.h"
#include "BatchMethod_Script_QuickJS.h"
#include "BatchRunner.h"
#include "ItemStatus.h"
#include "MethodTestUtil.h"
#include "RunnerTestUtil.h"
#include "uConfig.h"

using namespace morv;
using morvtest::MethodFromJSON;
using morvtest::TBatchFixture;
using morvtest::TItems;
using morvtest::TRunnerEnv;

namespace {

// The strict flag and the creation fault outlive a single test, so both are set to false before
// each one. The fault is cleared again afterwards, or tests outside this fixture would still get
// no engine.
class ScriptMethodTest : public ::testing::Test {
protected:
    void SetUp() override {
        Config().ScriptStrict = false;
        ScriptEngineCreationFails() = false;
    }
    void TearDown() override { ScriptEngineCreationFails() = false; }
};

// The default script returns the base name "photo", and ApplyTo decides which part it replaces. As
// the name it gives photo.jpg again, as the extension photo.photo, and as both it leaves "photo"
// with no extension.
TEST_F(ScriptMethodTest, DefaultScriptByApplyTo) {
    struct Case {
        TApplyTo applyTo;
        const char* expected;
    };
    const Case cases[] = {
        {TApplyTo::name, "photo.jpg"},
        {TApplyTo::extension, "photo.photo"},
        {TApplyTo::nameandextension, "photo"},
    };
    for (const Case& c : cases) {
        TItems items({"photo.jpg"});
        TBatchMethodScript method;
        method.ApplyTo = c.applyTo;
        method.Apply(items.List(), true);
        EXPECT_EQ(items[0].NewName, c.expected);
        EXPECT_EQ(items[0].ErrorCode, stOk);
    }
}

// The index starts at 0, so the throw comes on the third item, c.txt. The last two items are never
// renamed, yet they get the same status and message as the one that threw.
TEST_F(ScriptMethodTest, AFailedRunMarksEveryItem) {
    TItems items({"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"});
    items[4].SetErrorCode(117);  // whatever status an item had before
    TBatchMethodScript method;
    method.Script = "if (index == 2) throw new Error('third'); return 'ok' + index;";
    method.ApplyTo = TApplyTo::nameandextension;
    method.Apply(items.List(), false);
    // The fifth item started with 117 and must end with stInvalidScript too: marking a failed run
    // overwrites an earlier status instead of keeping it.
    for (int i = 0; i < items.Count(); ++i) {
        EXPECT_EQ(items[i].ErrorCode, stInvalidScript) << i;
        EXPECT_EQ(items[i].ErrorMessage(), "Error: third") << i;
    }
    // Names written before the failure stay until the runner resets the items.
    EXPECT_EQ(items[0].NewName, "ok0");
    EXPECT_EQ(items[1].NewName, "ok1");
    EXPECT_EQ(items[2].NewName, "c.txt");
}

// With no engine no script runs at all, so the names stay as they were and the message is a fixed
// text, not one raised by the script.
TEST_F(ScriptMethodTest, AnEngineThatCannotBeCreatedMarksEveryItem) {
    TItems items({"a.txt", "b.txt"});
    ScriptEngineCreationFails() = true;
    TBatchMethodScript method;
    method.Script = "return 'x';";
    method.Apply(items.List(), true);
    for (int i = 0; i < items.Count(); ++i) {
        EXPECT_EQ(items[i].ErrorCode, stInvalidScript);
        EXPECT_EQ(items[i].ErrorMessage(), "Script engine could not be created");
        EXPECT_EQ(items[i].NewName, i == 0 ? "a.txt" : "b.txt");
    }
}

// The condition in the JSON matches only keep.txt. Both names come out in upper case, so the
// method changes items that its own condition would exclude. The extension stays in lower case
// because ApplyTo is name.
TEST_F(ScriptMethodTest, TheConditionIsNotConsulted) {
    TItems items({"keep.txt", "other.txt"});
    auto method = MethodFromJSON(
        R"({"methodname":"script","script":"return item.name.toUpperCase();","applyto":"name",)"
        R"("condition":{"active":true,"field":"name","match":"startswith","pattern":"keep"}})");
    ASSERT_TRUE(method);
    method->Apply(items.List(), true);
    EXPECT_EQ(items[0].NewName, "KEEP.txt");
    EXPECT_EQ(items[1].NewName, "OTHER.txt");
}

// Counts the items the runner reports.
class TCountingRunner : public TBatchRunner {
public:
    int Reported = 0;

protected:
    // Called by the runner for an item it reports; only the number of calls matters here, so the
    // item is ignored.
    void ItemProcessed(TRenInfo&) override { ++Reported; }
};

using TScriptFixture = TBatchFixture<TCountingRunner>;

// Items 0 to 49 get a new name before item 50 starts its endless loop. The interruption still
// counts as a failure of the whole run, so all 100 items are errors and no file is renamed.
TEST_F(ScriptMethodTest, AnEndlessScriptIsStoppedAndTheBatchReportsEveryItem) {
    TRunnerEnv env;
    TScriptFixture f;
    for (int i = 0; i < 100; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "f%d.txt", i);
        f.AddFile(name);
    }
    TBatchMethodScript method;
    method.Script = "if (index == 50) while (true) {} return 'renamed' + index;";
    f.runner.Methods = {&method};
    f.runner.Run(false);
    EXPECT_EQ(f.runner.Reported, 100);
    EXPECT_EQ(f.runner.ErrorCount, 100);
    EXPECT_EQ(f.runner.OkCount, 0);
    for (int i = 0; i < f.list.Count(); ++i) {
        EXPECT_EQ(f.Item(i).ErrorCode, stInvalidScript);
        EXPECT_EQ(f.Item(i).ErrorMessage(), "InternalError: interrupted");
    }
    EXPECT_TRUE(f.Has("f0.txt"));  // nothing renamed, not even the items done before
    EXPECT_FALSE(f.Has("renamed0.txt"));
    ASSERT_FALSE(TBatchMethod_Script_QuickJS::LogList().empty());
    // The running time in the entry varies, so only its beginning is compared: rfind with position
    // 0 can match only at the start and then returns 0. The list must not be empty before back()
    // is called, hence the ASSERT above.
    EXPECT_EQ(TBatchMethod_Script_QuickJS::LogList().back().rfind("Script timeout: Running time: ", 0), 0u);
}

// Three runs share one file store. The first fills it, the second must still see "first" although
// the file now holds "second", and the real run uses the kept text once more before the store is
// emptied.
TEST_F(ScriptMethodTest, RunnerKeepsReadFilesForTestBatchesAndDropsThemAfterARealOne) {
    TRunnerEnv env;
    TScriptFixture f;
    f.AddFile("a.txt");
    f.AddOutsider("names.csv", "first");
    TBatchMethodScript method;
    method.Script = "log('seen'); return app.readFileText('" + f.Path("names.csv") + "');";
    f.runner.Methods = {&method};

    f.runner.Run(true);
    EXPECT_EQ(f.Item(0).NewName, "first.txt");
    EXPECT_EQ(f.Item(0).ScriptLog(), "seen\r\n");
    EXPECT_EQ(TBatchFileStore::EntryCount(), 1u);

    // The next test batch reads the kept text; the item's log starts afresh.
    f.AddOutsider("names.csv", "second");
    f.runner.Run(true);
    EXPECT_EQ(f.Item(0).NewName, "first.txt");
    EXPECT_EQ(f.Item(0).ScriptLog(), "seen\r\n");

    // A real batch renames with what it read and empties the store.
    f.runner.Run(false);
    EXPECT_EQ(f.runner.OkCount, 1);
    EXPECT_TRUE(f.Has("first.txt"));
    EXPECT_EQ(TBatchFileStore::EntryCount(), 0u);
}

TEST_F(ScriptMethodTest, JsonFormAndDefaults) {
    TBatchMethodScript fresh;
    EXPECT_EQ(fresh.Script, "return item.newBasename;");
    EXPECT_EQ(fresh.PreScript, "");
    EXPECT_EQ(fresh.ApplyTo, TApplyTo::name);
    EXPECT_EQ(fresh.GetMethodId(), "script");
    EXPECT_EQ(fresh.GetTypeBit(), 8192u);
    EXPECT_EQ(fresh.GetDisplayName(), "Script");

    TBatchMethodScript method;
    method.Script = "var a = 1;\r\nreturn 'é' + a;";
    method.PreScript = "var b;\n";
    method.ApplyTo = TApplyTo::extension;
    // The expected text is parsed and dumped as well, so both sides write the line breaks and the
    // é in the same way and only the content and the keys are compared.
    const TJSON json = method.SaveToJSON();
    EXPECT_EQ(json.dump(), TJSON::parse(R"({"methodname":"script","active":true,)"
                                        R"("script":"var a = 1;\r\nreturn 'é' + a;","prescript":"var b;\n",)"
                                        R"("applyto":"extension"})")
                               .dump());
    auto loaded = MethodFromJSON(json.dump());
    ASSERT_TRUE(loaded);
    auto* script = dynamic_cast<TBatchMethodScript*>(loaded.get());
    ASSERT_TRUE(script);
    EXPECT_EQ(script->Script, method.Script);
    EXPECT_EQ(script->PreScript, method.PreScript);
    EXPECT_EQ(script->ApplyTo, TApplyTo::extension);

    // A missing script, an empty one and one that is not a text all give the default script. An
    // unknown applyto word is not replaced by a default: it throws.
    for (const char* text : {R"({"methodname":"script"})", R"({"methodname":"script","script":""})",
                             R"({"methodname":"script","script":5})"}) {
        auto m = MethodFromJSON(text);
        ASSERT_TRUE(m) << text;
        EXPECT_EQ(static_cast<TBatchMethodScript&>(*m).Script, "return item.newBasename;") << text;
        EXPECT_EQ(static_cast<TBatchMethodScript&>(*m).ApplyTo, TApplyTo::name) << text;
    }
    EXPECT_THROW(MethodFromJSON(R"({"methodname":"script","applyto":"both"})"), EApplyToException);
}

// Each carriage return becomes $?$13$:$ and each line feed $?$10$:$, so \r\n turns into two marks
// in a row. Loading turns them back, including a lone \r as in PreScript.
TEST_F(ScriptMethodTest, OlderKeyValueFormKeepsLineBreaks) {
    TBatchMethodScript method;
    method.Script = "var a = 1;\r\nreturn a;\n";
    method.PreScript = "log('x');\r";
    method.ApplyTo = TApplyTo::nameandextension;
    TMethodValues values;
    method.SaveToStrings(values);
    EXPECT_EQ(values.Value("script"), "var a = 1;$?$13$:$$?$10$:$return a;$?$10$:$");
    EXPECT_EQ(values.Value("applyto"), "nameandextension");

    TBatchMethodScript loaded;
    loaded.LoadFromStrings(values);
    EXPECT_EQ(loaded.Script, method.Script);
    EXPECT_EQ(loaded.PreScript, method.PreScript);
    EXPECT_EQ(loaded.ApplyTo, TApplyTo::nameandextension);

    // The object still holds the values loaded above. Loading from an empty set must replace them
    // with the defaults, not leave them in place.
    TMethodValues empty;
    loaded.LoadFromStrings(empty);
    EXPECT_EQ(loaded.Script, "return item.newBasename;");
    EXPECT_EQ(loaded.PreScript, "");

    // Stored names: the id and the older class name.
    EXPECT_TRUE(dynamic_cast<TBatchMethodScript*>(CreateBatchMethod("script").get()));
    EXPECT_TRUE(dynamic_cast<TBatchMethodScript*>(CreateBatchMethod("TRenMethod_Script").get()));
}

}  // namespace
