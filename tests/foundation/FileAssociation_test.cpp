/*
 * Checks how a file type is tied to a program through plain files: a MIME package with the glob, a
 * desktop entry with the command, and the user's mimeapps.list. The fixture points XDG_DATA_HOME
 * at a temporary folder, then tests write those files and ask whether the association holds. Other
 * tests start programs without a shell and look up type names in small hand-made MIME databases.
 * The environment and the working folder belong to the whole process, so they must be set before
 * the calls that read them.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "FileAssociation.h"
#include "TestUtil.h"
#include "uConfig.h"

using namespace morv;
using morvtest::TempDir;
using morvtest::WriteFile;

namespace {

// gtest builds a new fixture for each test, so each starts with its own data folder and no
// registration.
class FileAssociationTest : public ::testing::Test {
protected:
    TempDir data;
    // The last argument overwrites a value that is already set. This has to come before any path
    // is asked for, since the paths follow the variable.
    void SetUp() override { setenv("XDG_DATA_HOME", data.path().c_str(), 1); }

    // Writes both files with the texts the class itself produces, so a change to those texts is
    // checked against the reader in IsAssociated.
    void Register(const std::string& program) {
        WriteFile(TFileAssociation::MimePackagePath(), TFileAssociation::MimePackageText());
        WriteFile(TFileAssociation::DesktopEntryPath(), TFileAssociation::DesktopEntryText(program));
    }
};

// Polls 500 times with 10 ms between, about five seconds in all, because a detached program does
// its work at some later moment.
bool WaitForFile(const std::string& path) {
    for (int i = 0; i < 500; ++i) {
        if (morvtest::Exists(path)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace

TEST_F(FileAssociationTest, PathsLieInTheUserDataFolder) {
    EXPECT_EQ(TFileAssociation::MimePackagePath(), data / "mime/packages/morvane-morv.xml");
    EXPECT_EQ(TFileAssociation::DesktopEntryPath(), data / "applications/morvane-file.desktop");
}

TEST_F(FileAssociationTest, AnswersFromTheRegistrationFiles) {
    const std::string program = "/opt/Morvane/Morvane";
    TFileAssociation assoc(program);
    EXPECT_FALSE(assoc.IsAssociated());
    Register(program);
    EXPECT_TRUE(assoc.IsAssociated());
    // The registration names one program, so the same files answer no for a copy installed
    // elsewhere.
    EXPECT_FALSE(TFileAssociation("/opt/Other/Morvane").IsAssociated());
    EXPECT_FALSE(TFileAssociation("/opt/morvane/morvane").IsAssociated());  // paths are case-sensitive

    // Without the glob, or without the type in the desktop entry, there is no association.
    WriteFile(TFileAssociation::MimePackagePath(),
              "<mime-info><mime-type type=\"application/x-morvane\"><glob pattern=\"*.txt\"/></mime-type></mime-info>");
    // The desktop entry from Register is still right here, so only the glob can make the answer
    // no.
    EXPECT_FALSE(assoc.IsAssociated());
    // Puts the good MIME package back, so that the next two checks fail on the desktop entry
    // alone.
    Register(program);
    WriteFile(TFileAssociation::DesktopEntryPath(), "[Desktop Entry]\nExec=\"/opt/Morvane/Morvane\" %f\nMimeType=text/plain;\n");
    EXPECT_FALSE(assoc.IsAssociated());
    WriteFile(TFileAssociation::DesktopEntryPath(), "[Other Group]\nExec=\"/opt/Morvane/Morvane\" %f\nMimeType=application/x-morvane;\n");
    // The keys are right but stand in another group; only those under [Desktop Entry] count.
    EXPECT_FALSE(assoc.IsAssociated());
    // As a desktop tool may write it: blanks around '=', other keys and groups.
    WriteFile(TFileAssociation::DesktopEntryPath(),
              "# made by hand\n[Desktop Entry]\nName=Morvane\nExec = \"/opt/Morvane/Morvane\" %f\n"
              "MimeType=text/plain;application/x-morvane;\n[Desktop Action x]\nExec=other\n");
    // The type need only be one item of the list, and the Exec of the later action group must not
    // replace the first one.
    EXPECT_TRUE(assoc.IsAssociated());
}

TEST_F(FileAssociationTest, ProgramPathsWithSpecialCharactersRoundTrip) {
    // Blanks, quotes, dollar signs, backticks, backslashes and percent signs have a meaning in an
    // Exec value. The writer escapes them and the reader must undo exactly that, or the path no
    // longer compares equal.
    for (const std::string program : {"/opt/my app/Morvane", "/o/\"q\"/$HOME/`x`/a\\b/100%/Morvane"}) {
        Register(program);
        EXPECT_TRUE(TFileAssociation(program).IsAssociated()) << program;
    }
    // Pins the written form itself, since a round trip would also pass if writer and reader shared
    // the same mistake. The path stands in quotes, the dollar sign gets a backslash, and %f stays
    // outside the quotes.
    EXPECT_EQ(TFileAssociation::ExecLine("/a b/$x"), "\"/a b/\\$x\" %f");
}

TEST_F(FileAssociationTest, ConfigAsksForTheRunningProgram) {
    TConfig c;
    EXPECT_FALSE(c.IsFileAssociated());
    // The config compares with the path of the running program, which here is the test binary, so
    // that is the path to register.
    Register(GetProgramFilePath());
    EXPECT_TRUE(c.IsFileAssociated());

    // Still false although the file type is registered: the menu entry depends on its own script
    // file.
    EXPECT_FALSE(c.IsContextMenuRegistered());
    WriteFile(data / "nautilus/scripts/Morvane", "#!/bin/sh\n");
    EXPECT_TRUE(c.IsContextMenuRegistered());
}

TEST(StartProgram, PassesArgumentsWithoutAShell) {
    TempDir tmp;
    // A program whose name a shell would split and run in part.
    const std::string program = tmp / "my prog;touch pwned";
    // A copy of touch is a real program with a visible effect: it creates the file named by its
    // argument.
    std::filesystem::copy_file("/usr/bin/touch", program);
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    const std::string target = tmp / "a file; rm -rf x";
    ASSERT_TRUE(StartProgramDetached(program, {target}));
    // A file with this whole name shows that the argument arrived in one piece; split at blanks,
    // it would have made several files.
    EXPECT_TRUE(WaitForFile(target));
    EXPECT_FALSE(morvtest::Exists(tmp / "pwned"));

    // The switch is the one argument; the working folder is the caller's.
    const std::string cwd = std::filesystem::current_path();
    // The switch has no folder in it, so touch creates it in the working folder it inherited. The
    // file's name and place then show both the argument and the folder.
    std::filesystem::current_path(tmp.path());
    ASSERT_TRUE(StartProgramDetached(program, {kSwitchAddFileAssociation}));
    // Can be put back at once, because the started process has a working folder of its own.
    std::filesystem::current_path(cwd);
    EXPECT_TRUE(WaitForFile(tmp / "addfileassociation"));

    // A program that cannot be started must be reported to the caller, even though nobody waits
    // for the detached process.
    EXPECT_FALSE(StartProgramDetached(tmp / "missing", {"x"}));
}

namespace {

// A mime/ folder of the shared-mime-info database with a globs2 file and type files.
void WriteMimeFolder(const std::string& root, const std::string& globs,
                     const std::vector<std::pair<std::string, std::string>>& comments) {
    WriteFile(root + "/mime/globs2", globs);
    // The type name is also the path of its file: image/x-user lies in mime/image/x-user.xml.
    for (const auto& [type, comment] : comments)
        WriteFile(root + "/mime/" + type + ".xml",
                  "<?xml version=\"1.0\"?>\n<mime-type xmlns=\"http://www.freedesktop.org/standards/"
                  "shared-mime-info\" type=\"" + type + "\">" + comment + "</mime-type>\n");
}

}  // namespace

TEST(MimeTypeNames, GlobsWeightsAndFolderPrecedence) {
    TempDir user, sys;
    WriteMimeFolder(user.path(),
                    "# weight:type:glob\n"
                    "40:image/x-user:*.pic\n"
                    "50:image/x-tie-user:*.tie\n",
                    {{"image/x-user", "<comment>User picture</comment>"},
                     {"image/x-tie-user", "<comment>Tie of the user</comment>"}});
    // For *.pic the weight is 60 here against 40 in the user folder. x-first has no type file, so
    // if it won over x-second, the name would come out empty. The German comment stands first to
    // show that one with a language is passed over.
    WriteMimeFolder(sys.path(),
                    "60:image/x-sys:*.pic\n"
                    "50:image/x-tie-sys:*.tie\n"
                    "50:text/x-first:*.TwO\n"
                    "50:text/x-second:*.two\n"
                    "50:text/x-star:*.a*b\n"
                    "50:text/x-class:*.[ch]\n"
                    "50:text/x-whole:Makefile\n"
                    "50:text/x-flags:*.flg:cs\n"
                    "broken line\n",
                    {{"image/x-sys", "<comment xml:lang=\"de\">Systembild</comment><comment>System picture</comment>"},
                     {"image/x-tie-sys", "<comment>Tie of the system</comment>"},
                     {"text/x-second", "<comment>Second</comment>"},
                     {"text/x-flags", "<comment>Flagged</comment>"}});
    // The order is the precedence: the user's folder comes before the system's.
    const std::vector<std::string> folders{user.path(), sys.path()};
    const std::pair<const char*, const char*> cases[] = {
        {".pic", "System picture"},    // the heavier glob wins over the earlier folder
        {".PIC", "System picture"},    // any letter case
        {".tie", "Tie of the user"},   // equal weights: the earlier folder
        {".two", "Second"},            // within a file the later line; globs lower-cased
        {".flg", "Flagged"},           // flags after the glob
        {".a*b", ""},                  // patterns that are not simple "*.ext"
        {".c", ""},
        {".none", ""},
        {"", ""},
    };
    for (const auto& [ext, name] : cases) EXPECT_EQ(MimeTypeName(ext, folders), name) << ext;
}

TEST(MimeTypeNames, CommentOfTheFirstFolderWithOneAndNewFoldersReadAgain) {
    TempDir user, sys;
    WriteMimeFolder(sys.path(), "50:image/x-a:*.a\n50:image/x-b:*.b\n",
                    {{"image/x-a", "<comment>A of the system</comment>"},
                     {"image/x-b", "<comment xml:lang=\"fr\">B seulement</comment>"}});
    // This folder has a comment for the type but no glob. The glob comes from the system folder
    // and the comment from the user's, so the two lookups run over the folders separately.
    WriteMimeFolder(user.path(), "", {{"image/x-a", "<comment>A of the user</comment>"}});
    // A type file that cannot be parsed must not end the lookup with an error; the search goes on
    // to the next folder.
    WriteFile(user / "mime/image/x-b.xml", "not xml <");
    EXPECT_EQ(MimeTypeName(".a", {user.path(), sys.path()}), "A of the user");
    EXPECT_EQ(MimeTypeName(".b", {user.path(), sys.path()}), "");  // no comment without a language
    // Same extension, other folders, other answer: what was read for one list must not be reused
    // for another.
    EXPECT_EQ(MimeTypeName(".a", {sys.path()}), "A of the system");
    // Without a glob for ".a" no type is found, so the comment in this folder is not reached.
    EXPECT_EQ(MimeTypeName(".a", {user.path()}), "");
    EXPECT_EQ(MimeTypeName(".a", {}), "");
}

TEST(MimeTypeNames, DataFoldersFromTheEnvironment) {
    TempDir user;
    const char* before = std::getenv("XDG_DATA_DIRS");
    // Copied before the first setenv, which may invalidate the pointer from getenv. Afterwards the
    // pointer only tells whether the variable was set.
    const std::string saved = before ? before : "";
    setenv("XDG_DATA_HOME", user.path().c_str(), 1);
    setenv("XDG_DATA_DIRS", "/one::/two/", 1);
    // The user's folder comes first, the empty item between the two colons is dropped, and the
    // slash at the end of "/two/" stays.
    EXPECT_EQ(MimeDataFolders(), (std::vector<std::string>{user.path(), "/one", "/two/"}));
    unsetenv("XDG_DATA_DIRS");
    // With the variable unset, the two standard system folders take its place.
    EXPECT_EQ(MimeDataFolders(), (std::vector<std::string>{user.path(), "/usr/local/share", "/usr/share"}));

    WriteMimeFolder(user.path(), "50:image/x-env:*.env\n", {{"image/x-env", "<comment>From the user</comment>"}});
    // Without a folder list the lookup uses the folders from the environment.
    EXPECT_EQ(MimeTypeName(".env"), "From the user");
    if (before) setenv("XDG_DATA_DIRS", saved.c_str(), 1);
}

// Removing the association takes our desktop entry out of mimeapps.list, where the
// desktop's "xdg-mime default" put it, and leaves every other line alone.
TEST_F(FileAssociationTest, RemovingTakesOurEntryOutOfMimeApps) {
    const std::string e = "morvane-file.desktop";
    const struct {
        const char* Text;
        const char* Left;
    } cases[] = {
        {"[Default Applications]\napplication/x-morvane=morvane-file.desktop\ntext/plain=gedit.desktop\n",
         "[Default Applications]\ntext/plain=gedit.desktop\n"},
        {"[Added Associations]\napplication/x-morvane=other.desktop;morvane-file.desktop;\n",
         "[Added Associations]\napplication/x-morvane=other.desktop;\n"},
        // Another type, another group, another application: untouched.
        {"[Default Applications]\ntext/plain=morvane-file.desktop\n[Removed Associations]\n"
         "application/x-morvane=morvane-file.desktop\n",
         "[Default Applications]\ntext/plain=morvane-file.desktop\n[Removed Associations]\n"
         "application/x-morvane=morvane-file.desktop\n"},
        {"[Default Applications]\napplication/x-morvane=other.desktop", "[Default Applications]\napplication/x-morvane=other.desktop"},
    };
    // Works on text alone. When our entry is the only one, the whole line goes; in a list only the
    // entry goes and other.desktop stays. The last case has no line break at its end and must not
    // gain one.
    for (const auto& c : cases)
        EXPECT_EQ(TFileAssociation::WithoutDesktopEntry(c.Text, kMorvMimeType, e), c.Left) << c.Text;

    TempDir config;
    // Has to be set before Unassociate, which would otherwise edit the mimeapps.list of whoever
    // runs the tests.
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    EXPECT_EQ(TFileAssociation::MimeAppsListPath(), config / "mimeapps.list");
    Register("/opt/Morvane/Morvane");
    WriteFile(config / "mimeapps.list", "[Default Applications]\napplication/x-morvane=morvane-file.desktop\n"
                                        "image/png=viewer.desktop\n");
    TFileAssociation("/opt/Morvane/Morvane").Unassociate();
    // Our line is gone, while the group heading and the line of the other type stay as they were.
    EXPECT_EQ(morvtest::ReadFile(config / "mimeapps.list"), "[Default Applications]\nimage/png=viewer.desktop\n");
    EXPECT_FALSE(morvtest::Exists(TFileAssociation::DesktopEntryPath()));
    unsetenv("XDG_CONFIG_HOME");
}
