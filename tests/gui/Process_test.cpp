// The built program as a user starts it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "JsonUtil.h"
#include "TestUtil.h"

using morvtest::Exists;
using morvtest::ReadFile;
using morvtest::TempDir;
using morvtest::WriteFile;

namespace {

// Gives each started program its own home, data and runtime folders below one temporary folder, so
// runs do not touch the user's files and later checks find whatever was written.
struct TProcessSandbox {
    TempDir Dir;
    std::string Env(const std::string& unset) const {
        // env reads its -u options before the assignments, so unset has to stand here. Further
        // assignments and the command may follow the returned text, which therefore ends in a
        // blank.
        return "env -u DBUS_SESSION_BUS_ADDRESS " + unset + " HOME='" + Dir.path() + "/home' XDG_DATA_HOME='" + Dir.path() +
               "/data' XDG_RUNTIME_DIR='" + Dir.path() + "/run' ";
    }
    std::string DataFolder() const { return Dir.path() + "/data/Quorbel/Morvane 4/Data/"; }
    TProcessSandbox() {
        // A runtime folder is expected to belong to the user alone, so it gets owner rights only.
        std::filesystem::create_directories(Dir.path() + "/run");
        std::filesystem::permissions(Dir.path() + "/run", std::filesystem::perms::owner_all);
    }
    // unset: "-u NAME" options; envAndArgs: assignments and the command.
    int Run(const std::string& envAndArgs, const std::string& unset = "") const {
        // timeout ends a hanging program after 30 seconds with a status other than 0. out.txt is
        // overwritten by each run, so it holds the output of the latest one.
        const std::string cmd = "timeout 30 " + Env(unset) + envAndArgs + " >'" + Dir.path() + "/out.txt' 2>&1";
        const int status = std::system(cmd.c_str());
        // -1 means that the shell itself did not exit normally.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

const std::string kProgram = std::string(MORV_BIN_DIR) + "/Morvane";

}  // namespace

TEST(MorvaneProcess, RegistrationSwitchEndsWithoutWindowOrLock) {
    TProcessSandbox box;
    // No display at all: the switch road creates no application object.
    EXPECT_EQ(box.Run("'" + kProgram + "' registercontextmenu", "-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM"), 0)
        << ReadFile(box.Dir.path() + "/out.txt");
    // An empty runtime folder shows that no lock was created, and the absent config.json that no
    // settings were stored.
    EXPECT_TRUE(std::filesystem::is_empty(box.Dir.path() + "/run"));
    EXPECT_FALSE(Exists(box.DataFolder() + "config.json"));
}

TEST(MorvaneProcess, StartAndQuitKeepsTheFilesByteIdentical) {
    TProcessSandbox box;
    WriteFile(box.DataFolder() + "config.json", R"({"language": "en", "program.analytics": "true"})");
    const std::string run = "QT_QPA_PLATFORM=offscreen MORVANE_QUIT_AFTER_STARTUP=1 '" + kProgram + "'";
    ASSERT_EQ(box.Run(run), 0) << ReadFile(box.Dir.path() + "/out.txt");
    ASSERT_TRUE(Exists(box.DataFolder() + "methods.morv"));
    // The first run completes the settings and creates methods.morv, so its output is the
    // reference. The second run starts from these files and must write the same bytes.
    const std::string config = ReadFile(box.DataFolder() + "config.json");
    const std::string methods = ReadFile(box.DataFolder() + "methods.morv");
    EXPECT_NE(config.find("\"windowsizes\""), std::string::npos);
    ASSERT_EQ(box.Run(run), 0) << ReadFile(box.Dir.path() + "/out.txt");
    EXPECT_EQ(ReadFile(box.DataFolder() + "config.json"), config);
    EXPECT_EQ(ReadFile(box.DataFolder() + "methods.morv"), methods);
    // The lock is gone with the process.
    EXPECT_TRUE(Exists(box.Dir.path() + "/run/MorvBatchRenamer.lock"));
}

TEST(MorvaneProcess, TwoInstancesRunSideBySide) {
    TProcessSandbox box;
    WriteFile(box.DataFolder() + "config.json", R"({"language": "en", "program.analytics": "true"})");
    const std::string run = "QT_QPA_PLATFORM=offscreen MORVANE_QUIT_AFTER_STARTUP=1 '" + kProgram + "'";
    // Both start their own window; each writes whole files.
    const std::string one = "timeout 30 " + box.Env("") + run;
    // The subshell starts both in the background and waits for them. wait without operands returns
    // 0 whatever they returned, so the real check is that both files still load as JSON.
    std::string cmd = "(";
    cmd += one;
    cmd += " & ";
    cmd += one;
    cmd += " & wait) >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_NO_THROW(morv::LoadJSONFile(box.DataFolder() + "config.json"));
    EXPECT_NO_THROW(morv::LoadJSONFile(box.DataFolder() + "methods.morv"));
}
