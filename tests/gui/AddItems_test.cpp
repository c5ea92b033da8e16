// Adding items to the main window, the hand-over from the file manager through the real
// helper morvcm64, the start-up switches and the files they write.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDropEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QProcess>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <cstring>

#include "AddDirU.h"
#include "AddFolderChoiceU.h"
#include "BatchList.h"
#include "CommandLineController.h"
#include "ContextMenu.h"
#include "FileAssociation.h"
#include "InstanceLock.h"
#include "PlatformUtils.h"
#include "GuiTestUtil.h"
#include "WindowRun.h"
#include "MainU.h"
#include "ProgramStart.h"
#include "PromptService.h"
#include "RenInfo.h"

using namespace morv;
using morvtest::Exists;
using morvtest::ReadFile;
using morvtest::RunWindow;
using morvtest::TGuiSandbox;
using morvtest::WriteFile;

namespace {

const std::string kHelper = std::string(MORV_BIN_DIR) + "/morvcm64";
const std::string kProgram = std::string(MORV_BIN_DIR) + "/Morvane";


// Result of one helper process. ExitCode stays -1 unless the process ended normally, and Output
// holds standard output and standard error together.
struct THelperRun {
    int ExitCode = -1;
    std::string Output;
};

// Runs morvcm64 while the window's event loop goes on.
THelperRun RunHelper(const std::vector<std::string>& args, const std::string& folder) {
    QProcess p;
    p.setWorkingDirectory(QString::fromStdString(folder));
    // No display: the helper's message goes to standard error, not into a box.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    // Merged, so that a test can compare the whole text without knowing which stream the helper
    // wrote it to.
    p.setProcessChannelMode(QProcess::MergedChannels);
    QStringList list;
    for (const std::string& a : args) list << QString::fromStdString(a);
    p.start(QString::fromStdString(kHelper), list);
    p.waitForStarted(5000);
    // The wait polls through qWait rather than blocking in QProcess, since the window under test
    // lives in this same thread and has to process events to receive what the helper sends. After
    // 20 seconds the loop gives up.
    QElapsedTimer t;
    t.start();
    while (p.state() != QProcess::NotRunning && t.elapsed() < 20000) QTest::qWait(10);
    THelperRun r;
    // A crash becomes -1, so it cannot pass for the exit codes 0 and 1 that the tests expect.
    r.ExitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.Output = p.readAll().toStdString();
    return r;
}

// Keeps the event loop turning until done() holds or the time is up. A time-out is not reported
// here, so callers check the awaited state themselves afterwards.
void WaitFor(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QTest::qWait(10);
}

std::vector<std::string> ItemPaths(const TBatchList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i) out.push_back(list.GetItem(i)->Filename);
    return out;
}

}  // namespace

// ---- The frame, without a display ------------------------------------------------------

TEST(HandOverFrame, PiecesEndAtCarriageReturnsAndTheZeroByte) {
    struct TCase {
        std::string Bytes;
        std::vector<std::string> Pieces;
    };
    // Strings with a zero byte inside need their length given, or they would end at that byte. In
    // the first row, 7 + 1 + 7 + 1 = 16 bytes, T/b.txt has no carriage return before the zero byte
    // and is therefore no piece. A carriage return with nothing before it does give a piece, an
    // empty one, so "\r\r" gives two.
    const std::vector<TCase> cases = {
        {std::string("T/a.txt\rT/b.txt\0", 16), {"T/a.txt"}},
        {"T/a.txt\rT/b.txt\r", {"T/a.txt", "T/b.txt"}},  // no zero byte: cbData ends it
        {std::string("\0", 1), {}},
        {std::string("a\r\0b\r", 5), {"a"}},  // nothing after the zero byte
        {"\r\r", {"", ""}},
    };
    for (const TCase& c : cases) {
        THandOverFrameReader reader;
        const std::string frame = EncodeHandOverFrame(c.Bytes);
        // Byte by byte, as a slow sender gives them.
        for (char ch : frame) reader.Feed(&ch, 1);
        ASSERT_EQ(reader.State(), THandOverFrameReader::TState::fsDone);
        EXPECT_EQ(reader.Paths(), c.Pieces) << c.Bytes;
    }
    // Each path is followed by its own carriage return and the zero byte closes the text: 2 + 1 +
    // 2 + 1 + 1 = 7 bytes. An empty list still gives the zero byte.
    EXPECT_EQ(BuildHandOverText({"/a", "/b"}), std::string("/a\r/b\r\0", 7));
    EXPECT_EQ(BuildHandOverText({}), std::string(1, '\0'));
}

TEST(HandOverFrame, OversizedCountsAreRefusedBeforeAnyBody) {
    for (uint32_t n : {kMaxHandOverBytes + 1, 0xFFFFFFFFu}) {
        THandOverFrameReader reader;
        // The count travels with its lowest byte first, so 0x01020304 would be sent as 04 03 02
        // 01. The four header bytes alone must settle the refusal, without any of the announced
        // body being fed.
        const char header[4] = {static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF),
                                static_cast<char>((n >> 16) & 0xFF), static_cast<char>(n >> 24)};
        EXPECT_EQ(reader.Feed(header, 4), 4u);
        EXPECT_EQ(reader.State(), THandOverFrameReader::TState::fsTooLarge);
        EXPECT_TRUE(reader.Paths().empty());
    }
    // Exactly the limit is still a frame; the bytes after it belong to no frame.
    THandOverFrameReader reader;
    // Feed returns how many bytes it took. It must stop at the frame's end and leave the 5 bytes
    // of "extra" to the caller.
    const std::string frame = EncodeHandOverFrame("x\r") + "extra";
    EXPECT_EQ(reader.Feed(frame.data(), frame.size()), frame.size() - 5);
    EXPECT_EQ(reader.Paths(), std::vector<std::string>{"x"});
}

// ---- Switches and the files they write ---------------------------------------------------

TEST(CommandLineSwitches, RunInOrderAndOnlyExactWords) {
    std::vector<std::string> ran;
    // The hook replaces the real work of the switches with a record of their names, so nothing is
    // registered or cleared here. It is static and the lambda refers to the local vector, so it
    // has to be reset before the test ends, or a later test would call into a vector that is gone.
    TCommandLineController::SwitchAction() = [&](const std::string& s) { ran.push_back(s); };
    EXPECT_TRUE(TCommandLineController({"registercontextmenu", "clearsettings"}).Execute());
    // Execute answers false as soon as one word is no switch, yet the switch before it has already
    // run. That is why the record holds registercontextmenu a second time. The differently cased
    // word below adds nothing to it.
    EXPECT_FALSE(TCommandLineController({"registercontextmenu", "/tmp/a.txt"}).Execute());
    EXPECT_FALSE(TCommandLineController({"RegisterContextMenu"}).Execute());
    TCommandLineController::SwitchAction() = nullptr;
    EXPECT_EQ(ran, (std::vector<std::string>{"registercontextmenu", "clearsettings", "registercontextmenu"}));
}

TEST(CommandLineSwitches, ContextMenuFilesNameTheHelperAndKeepOtherThunarActions) {
    TGuiSandbox box;
    const std::string helper = "/opt/my apps/morvcm64";
    const std::string uca = box.Dir.path() + "/config/Thunar/uca.xml";
    // An action of another program is there first; it has to survive both the registering and the
    // unregistering below.
    WriteFile(uca, "<?xml version=\"1.0\"?>\n<actions><action><name>Other</name><unique-id>1</unique-id>"
                   "<command>other %f</command></action></actions>\n");
    std::string error;
    ASSERT_TRUE(TContextMenu::RegisterServer("/opt/my apps/Morvane", helper, error)) << error;
    EXPECT_EQ(ReadStoredProgramPath(), "/opt/my apps/Morvane");
    const std::vector<std::string> files = ContextMenuActionFiles();
    // The blank in "my apps" must be quoted by the rules of each file: double quotes in the Exec
    // line of the first, single quotes in the shell script of the second, where "$@" passes the
    // file names on unsplit.
    EXPECT_NE(ReadFile(files[0]).find("Exec=\"/opt/my apps/morvcm64\" %F"), std::string::npos);
    EXPECT_NE(ReadFile(files[1]).find("exec '/opt/my apps/morvcm64' \"$@\""), std::string::npos);
    // The second file is run as a script, so it needs its execute bits; the comparison is for
    // exactly 0755.
    EXPECT_TRUE(std::filesystem::status(files[1]).permissions() == std::filesystem::perms(0755));
    const std::string xml = ReadFile(uca);
    EXPECT_NE(xml.find("<name>Other</name>"), std::string::npos);
    EXPECT_NE(xml.find("<name>Add to Morvane</name>"), std::string::npos);
    EXPECT_NE(xml.find("\"/opt/my apps/morvcm64\" %F"), std::string::npos);
    // Twice gives one entry.
    ASSERT_TRUE(TContextMenu::RegisterServer("/opt/my apps/Morvane", helper, error));
    const std::string again = ReadFile(uca);
    // The first and the last find at the same position mean that the second registering did not
    // add another entry.
    EXPECT_EQ(again.find("<name>Add to Morvane"), again.rfind("<name>Add to Morvane"));
    EXPECT_TRUE(IsContextMenuActionRegistered());

    ASSERT_TRUE(TContextMenu::UnregisterServer(error)) << error;
    EXPECT_FALSE(IsContextMenuActionRegistered());
    EXPECT_EQ(ReadFile(uca).find("Add to Morvane"), std::string::npos);
    EXPECT_NE(ReadFile(uca).find("<name>Other</name>"), std::string::npos);
}

TEST(CommandLineSwitches, MalformedThunarFileIsLeftUntouched) {
    TGuiSandbox box;
    const std::string uca = box.Dir.path() + "/config/Thunar/uca.xml";
    // Neither element is closed, so this is not well-formed XML. Registering has to fail with a
    // message and keep the text byte for byte, since rewriting it could lose the user's own
    // actions.
    WriteFile(uca, "<actions><action>");
    std::string error;
    EXPECT_FALSE(TContextMenu::RegisterServer("/p/Morvane", "/p/morvcm64", error));
    EXPECT_NE(error.find("not a valid action file"), std::string::npos);
    EXPECT_EQ(ReadFile(uca), "<actions><action>");
}

TEST(CommandLineSwitches, ProcessAddsTheAssociationWithoutAWindow) {
    TGuiSandbox box;
    // Removing the display variables shows that the switch works without a display. HOME and the
    // XDG folders point into the sandbox, so the real user's associations are not changed; the
    // sandbox's paths stand in single quotes because the line goes through a shell.
    const std::string env = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME='" + box.Home +
                            "' XDG_DATA_HOME='" + box.Data + "' XDG_RUNTIME_DIR='" + box.Run + "' ";
    ASSERT_EQ(std::system((env + "'" + kProgram + "' addfileassociation >/dev/null 2>&1").c_str()), 0);
    EXPECT_TRUE(TFileAssociation(kProgram).IsAssociated());
    // The globs2 file is generated by update-mime-database, so its content can be checked only
    // where that tool is installed.
    if (Exists("/usr/bin/update-mime-database"))
        EXPECT_NE(ReadFile(box.Data + "/mime/globs2").find("application/x-morvane:*.morv"), std::string::npos);
    ASSERT_EQ(std::system((env + "'" + kProgram + "' removefileassociation >/dev/null 2>&1").c_str()), 0);
    EXPECT_FALSE(TFileAssociation(kProgram).IsAssociated());
    EXPECT_FALSE(Exists(TFileAssociation::DesktopEntryPath()));
}

TEST(CommandLineSwitches, ClearSettingsWaitsForTheRunningWindow) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    WriteFile(box.MethodsFile(), "{}");
    TInstanceLock lock;
    // Holding the lock here plays the part of a running window.
    ASSERT_TRUE(lock.Acquire(kInstanceLockName));
    TCommandLineController c({"clearsettings"});
    // A short wait keeps the test quick. While the lock is held, Execute throws after it and the
    // configuration file stays; once the lock is released, the same controller object succeeds and
    // both files are gone.
    c.ClearSettingsWaitMs = 300;
    EXPECT_THROW(c.Execute(), Exception);
    EXPECT_TRUE(Exists(box.ConfigFile()));
    lock.Release();
    EXPECT_TRUE(c.Execute());
    EXPECT_FALSE(Exists(box.ConfigFile()));
    EXPECT_FALSE(Exists(box.MethodsFile()));
}

// ---- The window ---------------------------------------------------------------------------

TEST(AddItems, LimitRefusesTheWholeListAndNamesIt) {
    TGuiSandbox box;
    box.WriteChosenConfig("\"main.list.limit\": 5000");
    std::vector<std::string> paths;
    // The paths name no files on disk; the list takes them all the same. 4990 + 20 = 5010 is past
    // the limit of 5000, and the second list is refused as a whole instead of being filled up with
    // its first 10 paths.
    for (int i = 0; i < 4990; ++i) paths.push_back(box.Dir.path() + "/f" + std::to_string(i));
    std::vector<std::string> more;
    for (int i = 0; i < 20; ++i) more.push_back(box.Dir.path() + "/g" + std::to_string(i));
    int count = -1;
    // Answers are queued before the window runs, because the message appears inside AddItems and
    // there is no moment to answer it later.
    box.Prompts.AnswerMessage(mrOK);
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  w.AddItems(paths, 0);
                  w.AddItems(more, 0);
                  count = w.CurrentItems->Count();
              }),
              0);
    EXPECT_EQ(count, 4990);
    const auto texts = box.Prompts.Texts("message");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("more than 5000 items"), std::string::npos);
}

// The file dialog of "Add files" lets names without a dot be chosen.
TEST(AddItems, AddFilesDialogShowsNamesWithoutADot) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    // No file is chosen; the test needs only the filter that the dialog was given.
    box.Prompts.AnswerFiles({});
    ASSERT_EQ(RunWindow([&](TMorvMain& w) { w.mniAddFilesClick(); }), 0);
    ASSERT_EQ(box.Prompts.Filters.size(), 1u);
    const QString qt = QString::fromStdString(FilterToQt(box.Prompts.Filters[0]));
    // Qt filters have the form "Text (pattern pattern)". The two sections cut out what stands
    // between the parentheses and the split gives the single patterns. A pattern such as "*.*"
    // would match photo.jpg but neither README nor Makefile.
    const QStringList patterns = qt.section(QLatin1Char('('), 1).section(QLatin1Char(')'), 0, 0).split(QLatin1Char(' '));
    for (const char* name : {"README", "Makefile", "photo.jpg"})
        EXPECT_TRUE(QDir::match(patterns, QString::fromLatin1(name))) << name << " " << qt.toStdString();
}

TEST(AddItems, DuplicatesAreCountedShortcutsSkippedPathsMadeAbsolute) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    const std::string a = box.Dir.path() + "/a.txt";
    WriteFile(a, "x");
    std::vector<std::string> items;
    box.Prompts.AnswerMessage(mrOK);
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  w.AddItems({a}, 0);
                  // One path for each rule: a is a duplicate, the second becomes /b.txt although
                  // neither sub nor b.txt exists, the shortcut is skipped despite its upper-case
                  // ending, and the empty one is dropped. Only the duplicate is counted in the
                  // message, hence "1 of the items".
                  w.AddItems({a, box.Dir.path() + "/./sub/../b.txt", box.Dir.path() + "/link.LNK", ""}, 0);
                  items = ItemPaths(*w.CurrentItems);
              }),
              0);
    EXPECT_EQ(items, (std::vector<std::string>{a, box.Dir.path() + "/b.txt"}));
    EXPECT_EQ(box.Prompts.Texts("message"), std::vector<std::string>{"1 of the items are already in the list"});
}

TEST(HandOver, HelperHandsFilesToTheWindowAndFoldersToTheChoice) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    const std::string t = box.Dir.path() + "/T";
    WriteFile(t + "/a.txt", "a");
    WriteFile(t + "/\xC3\xA9.txt", "e");
    std::filesystem::create_directories(t + "/d");
    box.Prompts.AnswerModal([](QDialog&) { return mrCancel; });  // the folder choice
    THelperRun run, run2;
    std::vector<std::string> items;
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  // The names are relative, so the helper has to complete them from its own
                  // working folder t. The file goes to the list, while the folder opens the choice
                  // dialog, which is cancelled and so adds nothing.
                  run = RunHelper({"a.txt", "d"}, t);
                  // The helper's end does not prove that the window has already added the file, so
                  // the list itself is awaited.
                  WaitFor([&] { return w.FileItems->Count() == 1; });
                  // The second run starts in "/" with an absolute path and a name outside ASCII,
                  // the UTF-8 bytes C3 A9, which must arrive unchanged.
                  run2 = RunHelper({t + "/\xC3\xA9.txt"}, "/");
                  WaitFor([&] { return w.FileItems->Count() == 2; });
                  items = ItemPaths(*w.FileItems);
              }),
              0);
    EXPECT_EQ(run.ExitCode, 0) << run.Output;
    EXPECT_EQ(run2.ExitCode, 0) << run2.Output;
    EXPECT_EQ(items, (std::vector<std::string>{t + "/a.txt", t + "/\xC3\xA9.txt"}));
    const auto modal = box.Prompts.Texts("modal");
    EXPECT_EQ(modal, std::vector<std::string>{"Add folder"});
}

TEST(HandOver, WithoutWindowOrStoredProgramTheHelperSaysSo) {
    TGuiSandbox box;
    // No window runs and the sandbox has no stored program path, so the helper can neither hand
    // over the path nor start the program.
    const THelperRun run = RunHelper({"/x"}, box.Dir.path());
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Output, "Error\nMorvane not found\n");
}

TEST(HandOver, ControlCharacterNamesAreRefusedAndOnlyAbsolutePiecesAdded) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    const std::string t = box.Dir.path() + "/T";
    // The carriage return is the separator of the hand-over text. Sent as it is, this one name
    // would arrive as two pieces, t/a and the relative b.txt.
    const std::string cut = t + "/a\rb.txt";
    WriteFile(cut, "a");
    WriteFile(t + "/b.txt", "unrelated");  // what the piece after the CR would name
    WriteFile(t + "/ok.txt", "x");
    const QString before = QDir::currentPath();
    // With t as the current folder, a relative "b.txt" would name a file that really exists. Were
    // relative pieces completed instead of dropped, the unrelated file would show up in the list.
    QDir::setCurrent(QString::fromStdString(t));
    THelperRun run;
    std::vector<std::string> afterHelper, afterPieces;
    std::string log;
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  run = RunHelper({cut}, "/");
                  // Nothing should arrive, so there is no state to wait for; the pause gives a
                  // wrongly sent path the time to show itself.
                  QTest::qWait(200);
                  afterHelper = ItemPaths(*w.FileItems);
                  // Pieces as a sender that cut a name would give them.
                  testing::internal::CaptureStderr();
                  // Of the four pieces, "a", "b.txt" and the empty one are not absolute, which
                  // gives the 3 in the message; only the last is added.
                  w.HandOverReceived({"a", "b.txt", "", t + "/ok.txt"});
                  log = testing::internal::GetCapturedStderr();
                  afterPieces = ItemPaths(*w.FileItems);
              }),
              0);
    // The current folder belongs to the whole process and t lies in the sandbox, so it is put back
    // for the tests that follow.
    QDir::setCurrent(before);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Output, "Error\nFile name holds a control character: " + PathForDisplay(cut) + "\n");
    EXPECT_TRUE(afterHelper.empty());
    EXPECT_EQ(afterPieces, std::vector<std::string>{t + "/ok.txt"});
    // Said once.
    const std::string said = "Morvane: 3 of the handed-over paths were not absolute and were dropped.\n";
    EXPECT_NE(log.find(said), std::string::npos) << log;
    EXPECT_EQ(log.find("Morvane:"), log.rfind("Morvane:")) << log;
}

TEST(HandOver, StaleSocketIsReplacedAndAFileThereIsLeftAlone) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    // A socket nobody listens on.
    {
        const std::string path = box.Run + "/TMorvMain";
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, path.c_str());
        // Binding creates the socket's file and closing the descriptor does not remove it, which
        // leaves what a program that ended abruptly would leave. The window has to take over this
        // name.
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
        ::close(fd);
    }
    THelperRun run;
    ASSERT_EQ(RunWindow([&](TMorvMain&) { run = RunHelper({}, box.Dir.path()); }), 0);
    EXPECT_EQ(run.ExitCode, 0) << run.Output;
    // The window removed its socket; a plain file in its place is not touched.
    EXPECT_FALSE(Exists(box.Run + "/TMorvMain"));
    WriteFile(box.Run + "/TMorvMain", "mine");
    // The window still starts and ends normally although the name of its socket is taken, but the
    // helper cannot reach it and exits with 1.
    ASSERT_EQ(RunWindow([&](TMorvMain&) { run = RunHelper({"/x"}, box.Dir.path()); }), 0);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(ReadFile(box.Run + "/TMorvMain"), "mine");
}

// ---- Folder dialogs ---------------------------------------------------------------------

TEST(FolderDialogs, AddFoldersInFolderModeWithSubfoldersAddsOnlySubfolders) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    const std::string root = box.Dir.path() + "/R";
    std::filesystem::create_directories(root + "/s1/deep");
    std::filesystem::create_directories(root + "/s2");
    // The answer operates the dialog as a user would and then returns its result. The cast to a
    // reference throws if some other dialog was opened.
    box.Prompts.AnswerModal([&](QDialog& d) {
        auto& dlg = dynamic_cast<TAddDir&>(d);
        dlg.SelectPath(root);
        dlg.chkIncludeSubFolders->setChecked(true);
        return mrOK;
    });
    std::vector<std::string> items;
    std::string stored;
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  // Folder mode has to be set before the click, as it decides both what the
                  // dialog's answer adds and which list CurrentItems is.
                  w.SetItemMode(false);
                  w.mniAddFoldersClick();
                  items = ItemPaths(*w.CurrentItems);
              }),
              0);
    // The chosen root itself is left out, and each folder comes directly before its own
    // subfolders: s1, s1/deep, then s2.
    EXPECT_EQ(items, (std::vector<std::string>{root + "/s1", root + "/s1/deep", root + "/s2"}));
    // Also no prompt appeared for which the test had queued no answer.
    EXPECT_TRUE(box.Prompts.Unexpected.empty());
    EXPECT_NE(ReadFile(box.ConfigFile()).find("\"adddir.path\": \"" + root + "\""), std::string::npos);
}

TEST(FolderDialogs, ChoiceWithBothFolderBoxesOffStaysOpenWithTheMessage) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    std::vector<std::string> messages;
    int result = -1;
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  TfrmAddFolderChoice d(&w);
                  d.show();
                  d.rbAddFolders->setChecked(true);
                  d.chkAddRootFolders->setChecked(false);
                  d.chkAddSubfolders->setChecked(false);
                  box.Prompts.AnswerMessage(mrOK);
                  QTest::mouseClick(d.btnOK, Qt::LeftButton);
                  // 0 stands for a dialog that is still open; had it closed, its result would be
                  // stored instead. The refusal must leave the dialog visible, so that the choice
                  // can be corrected.
                  result = d.isVisible() ? 0 : d.result();
                  // With the files option the two boxes do not matter.
                  d.rbAddFiles->setChecked(true);
                  // The same dialog is used again with both boxes still off. This time OK closes
                  // it, and the choice is written to the configuration file, which is checked
                  // below.
                  QTest::mouseClick(d.btnOK, Qt::LeftButton);
                  EXPECT_EQ(d.result(), mrOK);
              }),
              0);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(box.Prompts.Texts("message"),
              std::vector<std::string>{"You must enable either \"Add root folders\" or \"Add subfolders\""});
    EXPECT_NE(ReadFile(box.ConfigFile()).find("\"addfolderchoice.files\": \"files\""), std::string::npos);
}

// ---- Bad input ------------------------------------------------------------------------------

namespace {

// Returns a connected descriptor that belongs to the caller, or -1 when nobody listens at the
// path. The window need not be processing events at this moment: the system completes the
// connection as soon as it is queued at the listening socket.
int ConnectTo(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path.c_str());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

TEST(HandOver, ShortHugeAndGarbageFramesAreDroppedAndTheNextOneStillArrives) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    const std::string t = box.Dir.path() + "/T";
    WriteFile(t + "/ok.txt", "x");
    THelperRun run;
    int count = -1;
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  const std::string sock = box.Run + "/TMorvMain";
                  // A count of 2^32-1, a frame cut short, and garbage that never completes.
                  for (const std::string& bytes : {std::string("\xFF\xFF\xFF\xFF", 4),
                                                   EncodeHandOverFrame(t + "/ok.txt\r").substr(0, 8),
                                                   std::string("garbage")}) {
                      const int fd = ConnectTo(sock);
                      // A failed assertion here leaves only the lambda, not the test. count then
                      // stays -1, so the check at the end fails as well.
                      ASSERT_GE(fd, 0);
                      ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
                      // The garbage sender stays connected, so the helper afterwards has to be
                      // served while an unfinished connection is still open.
                      if (bytes != "garbage") ::close(fd);
                      // Lets the window accept the connection and read its bytes before the next
                      // sender comes.
                      QTest::qWait(50);
                  }
                  run = RunHelper({t + "/ok.txt"}, "/");
                  WaitFor([&] { return w.FileItems->Count() == 1; });
                  count = w.FileItems->Count();
              }),
              0);
    EXPECT_EQ(run.ExitCode, 0) << run.Output;
    EXPECT_EQ(count, 1);
}

TEST(AddItems, NonUtf8NamesInAFolderAreNamedAndTheRestAdded) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    const std::string d = box.Dir.path() + "/D";
    WriteFile(d + "/good.txt", "g");
    // The byte FF occurs in no valid UTF-8 text, though Linux file systems generally allow it in a
    // name.
    WriteFile(d + "/bad\xFF.txt", "b");
    std::vector<std::string> items;
    box.Prompts.AnswerMessage(mrOK);
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  w.AddFolderContents({d}, false, "", "", false);
                  items = ItemPaths(*w.CurrentItems);
              }),
              0);
    EXPECT_EQ(items, std::vector<std::string>{d + "/good.txt"});
    const auto texts = box.Prompts.Texts("message");
    ASSERT_EQ(texts.size(), 1u);
    // Only the readable part of the name is looked for, as the invalid byte cannot appear
    // unchanged in a UTF-8 message.
    EXPECT_NE(texts[0].find("bad"), std::string::npos);
}

TEST(AddItems, DroppedUriListTakesLocalFilesOnly) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    const std::string a = box.Dir.path() + "/a.txt";
    const std::string b = box.Dir.path() + "/b c.txt";
    WriteFile(a, "x");
    WriteFile(b, "x");
    // Lines end with CR LF; blanks around a line, comments and other schemes are passed over.
    const std::string list = "file://" + a + "\r\n# a comment\r\n  file://" + box.Dir.path() + "/b%20c.txt \r\n" +
                             "http://example.org/x.txt\r\nfile:nothing\r\n\r\n";
    std::vector<std::string> items;
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  // The drop event keeps only a pointer to the data, so the data has to be
                  // declared first and outlive it.
                  QMimeData data;
                  data.setData(QStringLiteral("text/uri-list"), QByteArray::fromStdString(list));
                  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                  // Straight to the window: the application hands drops only to a running drag.
                  static_cast<QObject&>(w).event(&drop);
                  items = ItemPaths(*w.CurrentItems);
              }),
              0);
    // "%20" is decoded to the blank in "b c.txt". The web address and "file:nothing", which holds
    // no absolute path, are left out, and the check below shows that this happens without a
    // message.
    EXPECT_EQ(items, (std::vector<std::string>{a, b}));
    EXPECT_TRUE(box.Prompts.Unexpected.empty());
}

TEST(AddItems, TextListsSplitAtEveryLineEndAndUtf16IsRefused) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    const std::string list = box.Dir.path() + "/list.txt";
    // All three kinds of line end occur. CR LF counts as one end, or an empty line would follow
    // /a, and the last line is taken although nothing ends it.
    WriteFile(list, "/a\r\n/b\r/c\n/d");
    const std::string wide = box.Dir.path() + "/wide.txt";
    // FF FE is the byte order mark of little-endian UTF-16; "/" and "a" follow with a zero byte
    // each, 6 bytes in all. The length is given because of those zero bytes.
    WriteFile(wide, std::string("\xFF\xFE/\0a\0", 6));
    std::vector<std::string> items;
    // Answers are used in the order they are queued: the first click loads the readable list, the
    // second the UTF-16 one. The refusal gives one message and leaves the four items of the first
    // list in place.
    box.Prompts.AnswerFiles({list});
    box.Prompts.AnswerFiles({wide});
    box.Prompts.AnswerMessage(mrOK);
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  w.ListLoadClick();
                  w.ListLoadClick();
                  items = ItemPaths(*w.CurrentItems);
              }),
              0);
    EXPECT_EQ(items, (std::vector<std::string>{"/a", "/b", "/c", "/d"}));
    const auto texts = box.Prompts.Texts("message");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("not UTF-8"), std::string::npos);
}
