// End-to-end runs of morvc with a Script method: names returned by scripts, script
// errors, logging, file reads that the store allows or refuses, and the natives.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConsoleTestUtil.h"

using namespace morvtest;
using Lines = std::vector<std::string>;

namespace {

// With "name" the returned text replaces the name and the extension stays, so "x" gives x.txt.
// With "nameandextension" it replaces both.
ordered_json ScriptMethod(const std::string& script, const std::string& applyTo = "name",
                          const std::string& preScript = "") {
    return ordered_json{{"methodname", "script"}, {"active", true}, {"script", script},
                        {"prescript", preScript}, {"applyto", applyTo}};
}

// Each test describes a script as a JSON method, and morvc runs it in its own process over the
// folder In. Scripts hand their findings back through the name they return, so a check on the
// result lines is also a check on what the script saw. RunScript covers the case of one method;
// tests that need several methods, another working folder or extra environment variables write the
// list and start morvc themselves. Settings reach morvc through WriteConfig, which has to come
// before the run they are meant for.
class ScriptE2E : public TConsoleTest {
protected:
    void SetUp() override {
        In = Path("in");
        List = Path("list.morv");
        std::filesystem::create_directories(In);
    }
    // Writes the list with one Script method and runs it over the folder.
    TMorvcResult RunScript(const ordered_json& method, bool test = true) {
        // The list is overwritten on each call, so one test can run several scripts in turn over
        // the same folder.
        WriteMethodList(List, {method});
        std::vector<std::string> args = {"-e", List, "-p", In};
        // Test runs are the default here; a test that expects changes on disk has to pass false.
        if (test) args.insert(args.begin(), "-v");
        return Run(args);
    }
    std::string Res(const std::string& status, const std::string& from, const std::string& to) const {
        return "Result: " + status + ", \"" + In + "/" + from + "\" -> \"" + In + "/" + to + "\"";
    }
    void WriteConfig(const std::string& json) {
        // The data folder may not exist yet when a test writes its settings before the first run.
        std::filesystem::create_directories(DataFolder());
        WriteFile(DataFolder() + "config.json", json);
    }
    std::string In;
    std::string List;
};

TEST_F(ScriptE2E, ReturnedNamesBecomeTheNewNames) {
    Touch(In, {"alpha.txt", "beta.txt"});
    TMorvcResult r = RunScript(ScriptMethod("return item.name.toUpperCase() + '_' + index;"));
    EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    // These lines are compared unsorted, so the order of the items and the index, which counts
    // from 0, are checked too.
    EXPECT_EQ(r.ResultLines(), (Lines{Res("OK", "alpha.txt", "ALPHA_0.txt"), Res("OK", "beta.txt", "BETA_1.txt")}));
    EXPECT_EQ(ListFolder(In), (Lines{"alpha.txt", "beta.txt"}));  // -v renames nothing

    // The first run left alpha.txt and beta.txt in place, so this one starts from the same two
    // items. The returned name has no extension, and .txt is gone afterwards.
    r = RunScript(ScriptMethod("return 'x' + index;", "nameandextension"), false);
    EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    EXPECT_EQ(ListFolder(In), (Lines{"x0", "x1"}));
}

TEST_F(ScriptE2E, AThrowingScriptFailsEveryItem) {
    Touch(In, {"a.txt", "b.txt", "c.txt"});
    // Index 0 returns x0 before index 1 throws. The line for a.txt therefore still shows x0.txt,
    // but it carries the error as well, and nothing is renamed.
    TMorvcResult r = RunScript(ScriptMethod("if (index == 1) throw new Error('boom'); return 'x' + index;"), false);
    EXPECT_EQ(r.ExitCode, 3) << r.Out << r.Err;
    const std::string status = "Invalid script: Error: boom";
    EXPECT_EQ(r.ResultLines(),
              (Lines{Res(status, "a.txt", "x0.txt"), Res(status, "b.txt", "b.txt"), Res(status, "c.txt", "c.txt")}));
    EXPECT_EQ(ListFolder(In), (Lines{"a.txt", "b.txt", "c.txt"}));

    r = RunScript(ScriptMethod("return (;"));
    EXPECT_EQ(r.ExitCode, 3) << r.Out << r.Err;
    ASSERT_EQ(r.ResultLines().size(), 3u);
    // Only the kind of error is compared; the rest of the message is left open.
    EXPECT_NE(r.ResultLines()[0].find("Invalid script: SyntaxError"), std::string::npos) << r.ResultLines()[0];
}

TEST_F(ScriptE2E, LoggingDoesNotDisturbTheRun) {
    Touch(In, {"a.txt"});
    // Covers several arguments, a nested object, null and undefined, through all three ways to
    // log, plus a call in the pre-script. The result must still be a single line with the returned
    // name.
    TMorvcResult r = RunScript(ScriptMethod("log('item', index, {deep: [1, 2]}); console.log(null); "
                                            "app.log(undefined); return item.name + '_logged';",
                                            "name", "log('before the items');"));
    EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    EXPECT_EQ(r.ResultLines(), (Lines{Res("OK", "a.txt", "a_logged.txt")}));
}

TEST_F(ScriptE2E, ReadsApprovedFilesAndRefusesTheOthers) {
    Touch(In, {"1.txt", "2.txt"});
    const std::string names = Path("names.txt");
    WriteFile(names, "first\nsecond\n");
    WriteFile(Path("data.dat"), "dat");
    // A refused read gives undefined and does not throw, so the script goes on and the run ends
    // with 0. Each file adds one part to the name: item 0 yields "first" from names.txt, then one
    // word each for /etc/passwd and data.dat.
    const std::string script = "var lines = app.readFileLines('" + names + "');"
                               " var etc = app.readFileText('/etc/passwd');"
                               " var dat = app.readFileText('" + Path("data.dat") + "');"
                               " return lines[index] + '-' + (etc === undefined ? 'refused' : 'read')"
                               " + '-' + (dat === undefined ? 'refused' : dat);";
    TMorvcResult r = RunScript(ScriptMethod(script));
    EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    EXPECT_EQ(r.ResultLines(), (Lines{Res("OK", "1.txt", "first-refused-refused.txt"),
                                      Res("OK", "2.txt", "second-refused-refused.txt")}));

    // The approved extensions come from the settings.
    WriteConfig(R"({"script.read_file_extensions": ".txt;.dat"})");
    // Same script, new settings: only the last part changes, from "refused" to the content "dat",
    // while /etc/passwd stays refused.
    r = RunScript(ScriptMethod(script));
    EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    EXPECT_EQ(r.ResultLines(),
              (Lines{Res("OK", "1.txt", "first-refused-dat.txt"), Res("OK", "2.txt", "second-refused-dat.txt")}));
}

TEST_F(ScriptE2E, EveryNativeAnswers) {
    WriteFile(In + "/photo.txt", "12345");
    const std::string script =
        "return [app.parseTags('<Name>+'), item.metadata('Title'), app.metadata('Title'), item.csv(1),"
        " typeof app.exifToolValue('FileName'), item.size, item.ext, item.Title,"
        " app.formatDate('2024-01-15T10:30:00', 'yyyymmdd'), typeof app.readFilePdf('" + Path("none.pdf") + "'),"
        " app.itemCount].join('_');";
    TMorvcResult r = RunScript(ScriptMethod(script));
    EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    EXPECT_EQ(r.ResultLines(), (Lines{Res("OK", "photo.txt", "photo+____string_5_.txt__20240115_undefined_1.txt")}));
}

TEST_F(ScriptE2E, NewDatesFromTheScriptReachTheDisk) {
    Touch(In, {"a.txt"});
    // The script returns the name unchanged, so the date is the only thing this run can alter.
    WriteMethodList(List, {ScriptMethod("item.newModifiedDate = '2020-05-05 08:30:00'; return item.name;")});
    // RunMorvc is called directly to pass TZ. Berlin is two hours ahead of UTC in May, so the
    // stored time must be 06:30 UTC.
    TMorvcResult r = RunMorvc({"-e", List, "-p", In}, DataHome(), root_.path(), {"TZ=Europe/Berlin"});
    EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    struct stat st {};
    ASSERT_EQ(stat((In + "/a.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1588660200);  // 2020-05-05 08:30:00 in Berlin
}

TEST_F(ScriptE2E, StrictModeFollowsTheSettings) {
    Touch(In, {"a.txt"});
    // Assigning to an undeclared variable creates a global in sloppy mode and throws a
    // ReferenceError in strict mode, so one script tells the two settings apart.
    const ordered_json method = ScriptMethod("undeclared = 1; return 'x';");
    EXPECT_EQ(RunScript(method).ResultLines(), (Lines{Res("OK", "a.txt", "x.txt")}));
    WriteConfig(R"({"script.strict": true})");
    TMorvcResult r = RunScript(method);
    EXPECT_EQ(r.ExitCode, 3) << r.Out << r.Err;
    ASSERT_EQ(r.ResultLines().size(), 1u);
    EXPECT_NE(r.ResultLines()[0].find("Invalid script: ReferenceError"), std::string::npos) << r.ResultLines()[0];
}

TEST_F(ScriptE2E, MemoryLimitFailsTheScriptAndTheRunGoesOn) {
    Touch(In, {"a.txt", "b.txt"});
    WriteConfig(R"({"script.memorylimit": 64})");
    // The loop has no end of its own; only the memory limit stops it. The second method still
    // runs, which is why the lines show a_after.txt, but the error of the first one stays on the
    // item and blocks the rename.
    WriteMethodList(List, {ScriptMethod("var a = []; while (true) a.push(new Array(1e6).fill(1));"),
                           NewNameMethod("<Name>_after")});
    TMorvcResult r = Run({"-e", List, "-p", In});
    EXPECT_EQ(r.ExitCode, 3) << r.Out << r.Err;
    EXPECT_EQ(r.ResultLines(), (Lines{Res("Invalid script: out of memory", "a.txt", "a_after.txt"),
                                      Res("Invalid script: out of memory", "b.txt", "b_after.txt")}));
    // This line in the output shows that morvc itself outlived the script's failure and finished
    // the batch.
    EXPECT_NE(r.Out.find("Batch ended"), std::string::npos) << r.Out;
    EXPECT_EQ(ListFolder(In), (Lines{"a.txt", "b.txt"}));
}

TEST_F(ScriptE2E, RelativeNewPathCountsFromTheItemsFolder) {
    Touch(In, {"a.txt", "b.txt"});
    const std::string elsewhere = Path("elsewhere");
    std::filesystem::create_directories(elsewhere);
    WriteMethodList(List, {ScriptMethod("if (item.name == 'a') item.newPath = 'sub/../done';"
                                        " else item.newPath = 'x\\u0001y'; return item.name;")});
    TMorvcResult r = Run({"-e", List, "-p", In}, elsewhere);
    EXPECT_EQ(r.ExitCode, 3) << r.Out << r.Err;
    EXPECT_EQ(ListFolder(In, true), (Lines{"b.txt", "done/", "done/a.txt"}));
    // A path counted from the working folder would have left "done" here.
    EXPECT_EQ(ListFolder(elsewhere), Lines{});
    ASSERT_EQ(r.ResultLines().size(), 2u) << r.Out;
    EXPECT_NE(r.ResultLines()[1].find("is not supported in filenames"), std::string::npos) << r.ResultLines()[1];
    ASSERT_EQ(Journals().size(), 1u);
    const ordered_json j = ordered_json::parse(ReadFile(Journals()[0]));
    // Only the move that succeeded is in the journal; the failed b.txt has no entry.
    ASSERT_EQ(j["files"].size(), 1u);
    EXPECT_EQ(j["files"][0]["newfilename"], In + "/done/a.txt");
}

}  // namespace
