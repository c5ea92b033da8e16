// The command-line builder: the composed switches, shell quoting, the saved script run by
// /bin/sh, and the dialog's live command.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

#include "../console/ConsoleTestUtil.h"
#include "CommandLineComposer.h"
#include "CommandLineU.h"
#include "GuiTestUtil.h"

using namespace morv;
using morvtest::TGuiSandbox;

// Each row starts from default fields, edits a few and pins the whole string, so both the switch
// order and what is left out are checked.
TEST(CommandLineComposer, SwitchesInOrder) {
    // The generic lambda returns the edited fields by value, so a row names just what differs from
    // the defaults.
    auto fields = [](auto edit) {
        TCommandLineFields f;
        edit(f);
        return f;
    };
    // Some fields count only alongside others. With a list or file source, the path and regex mask
    // give no switch; reverse order needs an order name; a destination is dropped in mode 0. List
    // lines are joined with ';', and CRLF counts as one break, so "/a.txt\r\n/b.txt\n" becomes
    // "/a.txt;/b.txt;", keeping the trailing separator.
    const struct {
        TCommandLineFields f;
        const char* command;
    } cases[] = {
        {{}, "-t files -m rename"},
        {fields([](auto& f) { f.Path = "/data/a b"; }), "-t files -p '/data/a b' -m rename"},
        {fields([](auto& f) { f.Path = "/data/ab"; f.Subfolders = true; f.Mask = "*.jpg"; f.RegexMask = "^x"; }),
         "-t files -p /data/ab -s -msk '*.jpg' -r '^x' -m rename"},
        {fields([](auto& f) { f.Source = TCommandItemSource::cisList; f.Items = "/a.txt\n/b c.txt"; f.RegexMask = "x"; }),
         "-t files -f '/a.txt;/b c.txt' -m rename"},
        {fields([](auto& f) { f.Source = TCommandItemSource::cisList; f.Items = "/a.txt\r\n/b.txt\n"; }),
         "-t files -f '/a.txt;/b.txt;' -m rename"},
        {fields([](auto& f) { f.Source = TCommandItemSource::cisFile; f.ItemsFile = "/l.txt"; f.Path = "/p"; }),
         "-t files -i /l.txt -m rename"},
        {fields([](auto& f) { f.Folders = true; f.Order = "filename"; f.OrderReverse = true; }),
         "-t folders -o filename -od -m rename"},
        {fields([](auto& f) { f.OrderReverse = true; }), "-t files -m rename"},
        {fields([](auto& f) { f.BatchMode = 1; f.Destination = "/out"; }), "-t files -m move -d /out"},
        {fields([](auto& f) { f.BatchMode = 0; f.Destination = "/out"; }), "-t files -m rename"},
        {fields([](auto& f) { f.BatchMode = 2; f.MethodListFile = "/m.morv"; f.LogFile = "/l.log"; }),
         "-e /m.morv -t files -m copy -l /l.log"},
    };
    for (const auto& c : cases) EXPECT_EQ(ComposeSwitches(c.f), c.command);
    // The program path goes through the same quoting as the arguments, so a blank in it does not
    // split the command.
    EXPECT_EQ(ComposeCommandLine("/opt/m v/morvc", {}), "'/opt/m v/morvc' -t files -m rename");
}

TEST(CommandLineComposer, ShellQuoting) {
    // An empty value must become '' or the argument would vanish from argv. Inside single quotes a
    // quote cannot be escaped, so it's closes the quotes, adds \' and reopens them. Characters
    // outside the plain set are quoted even where the shell would not expand them, as with é.
    const std::pair<const char*, const char*> cases[] = {
        {"plain-_.:/=@%+,9", "plain-_.:/=@%+,9"}, {"", "''"},        {"a b", "'a b'"},
        {"it's", "'it'\\''s'"},                  {"$(x)", "'$(x)'"}, {"a;b", "'a;b'"},
        {"*.jpg", "'*.jpg'"},                    {"~", "'~'"},       {"é", "'é'"},
    };
    for (const auto& [value, quoted] : cases) EXPECT_EQ(ShellQuote(value), quoted) << value;
    EXPECT_EQ(CommandLineScript("x -t files"), "#!/bin/sh\nx -t files\n");
}

// A saved script run by /bin/sh gives what morvc gives for the same argument list.
TEST(CommandLineScript, ShellRunsTheSameArgv) {
    morvtest::TempDir dir;
    const std::string data = dir / "data";
    // The name holds a blank, a quote, a command substitution, a semicolon and a glob. If quoting
    // failed, the shell could run the touch and leave a file that is checked for below.
    const std::string folder = dir / "a b'c $(touch pwned);*";
    const std::string list = dir / "list.morv";
    morvtest::WriteMethodList(list, {morvtest::NewNameMethod("<Name>_x")});
    // Rebuilds the folder from nothing, because the first run renames its files and the second
    // must start from the same state.
    auto makeFiles = [&] {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        for (const char* name : {"one.jpg", "two.jpg", "other.txt"}) morvtest::WriteFile(folder + "/" + name, name);
    };
    TCommandLineFields f;
    f.MethodListFile = list;
    f.Path = folder;
    f.Mask = "*.jpg";
    const std::string script = dir / "run.sh";
    morvtest::WriteFile(script, CommandLineScript(ComposeCommandLine(morvtest::MorvcPath(), f)));

    makeFiles();
    const std::string out = dir / "script.out";
    // The cd makes run.sh, script.out and a stray "pwned" resolve inside the temporary directory.
    // Both output streams go to one file, and the data directory is the one the direct run gets.
    const std::string command = "cd '" + dir.path() + "' && XDG_DATA_HOME='" + data + "' LC_ALL=C.UTF-8 /bin/sh run.sh > script.out 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << morvtest::ReadFile(out);
    EXPECT_FALSE(morvtest::Exists(dir / "pwned"));
    EXPECT_TRUE(morvtest::Exists(folder + "/one_x.jpg"));
    EXPECT_TRUE(morvtest::Exists(folder + "/other.txt"));
    const std::string viaShell = morvtest::ReadFile(out);

    makeFiles();
    const morvtest::TMorvcResult direct =
        morvtest::RunMorvc({"-e", list, "-t", "files", "-p", folder, "-msk", "*.jpg", "-m", "rename"}, data,
                           dir.path());
    // Without a newline, find gives npos, and adding 1 wraps to 0, so the whole text is kept.
    auto withoutFirstLine = [](const std::string& s) { return s.substr(s.find('\n') + 1); };
    // The script's streams were merged as written, so this equality needs any error text to come
    // after the normal output.
    EXPECT_EQ(withoutFirstLine(viaShell), withoutFirstLine(direct.Out + direct.Err));
    // Keeps the comparison above from passing on two empty outputs.
    EXPECT_NE(viaShell.find("one_x.jpg"), std::string::npos) << viaShell;
}

TEST(CommandLineDialog, LiveCommandAndScriptFile) {
    // Declared before the form, so it is destroyed after it.
    TGuiSandbox box;
    TfrmCommandLine form(nullptr);
    const std::string program = ShellQuote(ConsoleProgramPath());
    EXPECT_EQ(form.Command(), program + " -t files -m rename");
    EXPECT_FALSE(form.edtDestinationFolder->isEnabled());
    form.edtPath->setText("/photos/summer 2026");
    // The combo index matches BatchMode in the composer cases: 0 is rename, 1 is move.
    form.cbBatchMode->setCurrentIndex(1);
    EXPECT_TRUE(form.edtDestinationFolder->isEnabled());
    form.edtDestinationFolder->setText("/out");
    EXPECT_EQ(form.Command(), program + " -t files -p '/photos/summer 2026' -m move -d /out");
    // Back to Rename: the field is disabled and kept, "-d" dropped.
    form.cbBatchMode->setCurrentIndex(0);
    EXPECT_FALSE(form.edtDestinationFolder->isEnabled());
    EXPECT_EQ(form.edtDestinationFolder->text(), "/out");
    EXPECT_EQ(form.Command(), program + " -t files -p '/photos/summer 2026' -m rename");
    form.rbListOfItems->setChecked(true);
    EXPECT_FALSE(form.edtPath->isEnabled());
    EXPECT_TRUE(form.edtItems->isEnabled());
    form.edtItems->setPlainText("/a.txt\n/b.txt");
    // The path typed earlier no longer yields "-p" once the list is the source.
    EXPECT_EQ(form.Command(), program + " -t files -f '/a.txt;/b.txt' -m rename");
    // The order list: sortable columns, then metadata keys, lower case without blanks.
    EXPECT_GE(form.cbItemOrder->findText("filename"), 0);
    EXPECT_GE(form.cbItemOrder->findText("modifieddate"), 0);
    EXPECT_EQ(form.cbItemOrder->currentText(), "");

    const std::string saved = box.Dir / "cmd.sh";
    // The answer must be set before the click handler runs, since the handler asks for the file
    // name.
    box.Prompts.AnswerSaveFile(saved);
    form.btnSaveToBatFileClick();
    EXPECT_EQ(morvtest::ReadFile(saved), "#!/bin/sh\n" + form.Command() + "\n");
    struct stat st {};
    ASSERT_EQ(stat(saved.c_str(), &st), 0);
    // The mask strips the file type bits; 0755 lets the saved script be executed directly.
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    EXPECT_TRUE(box.Prompts.Unexpected.empty());
}
