// End-to-end runs of morvc with values of the outside metadata tool: JPEGs, files only the
// tool reads, a run that needs no tool value, and a missing tool.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ConsoleTestUtil.h"
#include "ProcessUtil.h"

using namespace morvtest;
using Lines = std::vector<std::string>;

namespace {

class ExifToolE2E : public TConsoleTest {
protected:
    void SetUp() override {
        In = Path("in");
        List = Path("list.morv");
        Bin = Path("bin");
        std::filesystem::create_directories(In);
        std::filesystem::create_directories(Bin);
        const char* p = std::getenv("PATH");
        OldPath = p ? p : "";
    }
    void TearDown() override { setenv("PATH", OldPath.c_str(), 1); }
    // Runs morvc -v with one New Name pattern over the folder, with PATH as given.
    TMorvcResult RunPattern(const std::string& pattern, const std::string& path) {
        WriteMethodList(List, {NewNameMethod(pattern)});
        setenv("PATH", path.c_str(), 1);
        TMorvcResult r = Run({"-v", "-e", List, "-p", In});
        setenv("PATH", OldPath.c_str(), 1);
        return r;
    }
    void Jpeg(const std::string& name, const std::string& artist) {
        ASSERT_TRUE(RunQuiet({"convert", "-size", "8x6", "xc:blue", "jpg:" + In + "/" + name}));
        ASSERT_TRUE(RunQuiet({"exiftool", "-q", "-overwrite_original", "-Artist=" + artist, In + "/" + name}));
    }
    // An exiftool on PATH that notes each start in a file, then runs the real one.
    std::string CountingToolPath() {
        const std::string real = "/usr/bin/exiftool";
        WriteFile(Bin + "/exiftool", "#!/bin/sh\necho run >> \"" + Path("starts") + "\"\nexec " + real + " \"$@\"\n");
        chmod((Bin + "/exiftool").c_str(), 0755);
        return Bin + ":" + OldPath;
    }
    int Starts() const { return static_cast<int>(TMorvcResult::SplitLines(ReadFile(Path("starts"))).size()); }
    std::string Res(const std::string& status, const std::string& from, const std::string& to) const {
        return "Result: " + status + ", \"" + In + "/" + from + "\" -> \"" + In + "/" + to + "\"";
    }
    std::string In, List, Bin, OldPath;
};

}  // namespace

TEST_F(ExifToolE2E, ToolTagsOverJpegs) {
    Jpeg("a.jpg", "Ann");
    Jpeg("b.jpg", "Bob Lee");
    const TMorvcResult r = RunPattern("<exiftool:Artist>_<exiftool:ImageWidth>x<exiftool:ImageHeight>", CountingToolPath());
    EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    EXPECT_EQ(r.ResultLines(), (Lines{Res("OK", "a.jpg", "Ann_8x6.jpg"), Res("OK", "b.jpg", "Bob Lee_8x6.jpg")}));
    // The capabilities (first run) and then one run for all values.
    EXPECT_EQ(Starts(), 2);
}

TEST_F(ExifToolE2E, FilesOnlyTheToolReads) {
    ASSERT_TRUE(RunQuiet({"convert", "-size", "12x7", "xc:green", In + "/p.pcx"}));
    ASSERT_TRUE(RunQuiet({"convert", "-size", "3x5", "xc:red", In + "/q.pcx"}));
    const TMorvcResult r = RunPattern("<Img Width>x<Img Height>_<exiftool:FileType>", CountingToolPath());
    EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    EXPECT_EQ(r.ResultLines(), (Lines{Res("OK", "p.pcx", "12x7_PCX.pcx"), Res("OK", "q.pcx", "3x5_PCX.pcx")}));
    EXPECT_EQ(Starts(), 2);  // capabilities, then one read of both files
}

TEST_F(ExifToolE2E, ARunWithoutToolValuesStartsNoProgram) {
    Jpeg("a.jpg", "Ann");
    const TMorvcResult r = RunPattern("<Name>_<Img Width>", CountingToolPath());
    EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    EXPECT_EQ(r.ResultLines(), (Lines{Res("OK", "a.jpg", "a_8.jpg")}));
    EXPECT_EQ(Starts(), 0);
    EXPECT_FALSE(Exists(DataFolder() + "exiftool.json"));
}

TEST_F(ExifToolE2E, ScriptsReadToolValues) {
    Jpeg("a.jpg", "Ann");
    WriteMethodList(List, {ordered_json{{"methodname", "script"}, {"active", true},
                                        {"script", "return app.exifToolValue('Artist') + '-' + item.name;"},
                                        {"prescript", ""}, {"applyto", "name"}}});
    const TMorvcResult r = Run({"-v", "-e", List, "-p", In});
    EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    EXPECT_EQ(r.ResultLines(), (Lines{Res("OK", "a.jpg", "Ann-a.jpg")}));
}

TEST_F(ExifToolE2E, MissingTool) {
    Jpeg("a.jpg", "Ann");
    const TMorvcResult r = RunPattern("<exiftool:Artist>x", "/nonexistent");
    EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    const std::string tool = std::string(MORV_BIN_DIR) + "/ExifTool/exiftool";
    EXPECT_EQ(r.ResultLines(), (Lines{Res("ExifTool error: ExifTool not found (" + tool + ")", "a.jpg", "x.jpg")}));
}

// The files only the tool reads show whether a run read the items' metadata: a run that
// needs none starts no tool and gives the names a full read gives; each kind of need
// (a metadata tag, a script, a sort column, a collision rule) reads.
TEST_F(ExifToolE2E, OnlyRunsThatNeedMetadataReadIt) {
    ASSERT_TRUE(RunQuiet({"convert", "-size", "12x7", "xc:green", In + "/p.pcx"}));
    ASSERT_TRUE(RunQuiet({"convert", "-size", "3x5", "xc:red", In + "/q.pcx"}));
    ordered_json byCondition = NewNameMethod("<Name>_c");
    byCondition["condition"] = {{"pattern", "p"}, {"field", "name"}, {"match", "equals"}, {"notmatching", false},
                                {"active", true}};
    const ordered_json script{{"methodname", "script"}, {"active", true}, {"script", "return item.name + '_s';"},
                              {"prescript", ""}, {"applyto", "name"}};
    const struct {
        const char* what;
        ordered_json method;
        std::vector<std::string> options;
        std::string rule;
        bool reads;
        std::string p, q;  // the new names of p.pcx and q.pcx; empty: not looked at
    } cases[] = {
        {"names and counters", NewNameMethod("<Name>_<Inc Nr>"), {}, "fail", false, "p_1", "q_2"},
        {"a condition on names", byCondition, {}, "fail", false, "p_c", "q"},
        {"a metadata tag", NewNameMethod("<Name>_<Img Width>"), {}, "fail", true, "p_12", "q_3"},
        {"a script", script, {}, "fail", true, "p_s", "q_s"},
        {"a metadata sort column", NewNameMethod("<Inc Nr>"), {"-o", "imagewidth"}, "fail", true, "2", "1"},
        {"a collision rule", NewNameMethod("x"), {}, "append_imgsubsec", true, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(Path("starts"));
        TMethodListOptions options;
        options.Rule = c.rule;
        WriteMethodList(List, {c.method}, options);
        setenv("PATH", CountingToolPath().c_str(), 1);
        std::vector<std::string> args = {"-v", "-e", List, "-p", In};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const TMorvcResult r = Run(args);
        setenv("PATH", OldPath.c_str(), 1);
        EXPECT_EQ(Starts() > 0, c.reads);
        if (c.p.empty()) continue;
        const std::vector<std::string> lines = r.ResultLines();
        ASSERT_EQ(lines.size(), 2u) << r.Out << r.Err;
        const bool qFirst = lines[0].find("/q.pcx\"") != std::string::npos;
        EXPECT_NE(lines[qFirst ? 0 : 1].find("/" + c.q + ".pcx\""), std::string::npos) << r.Out;
        EXPECT_NE(lines[qFirst ? 1 : 0].find("/" + c.p + ".pcx\""), std::string::npos) << r.Out;
    }
}
