// The windowed program's start, main window life, first use and About, run in-process
// as the program runs them, with scripted prompts.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <stdexcept>

#include "AboutU.h"
#include "BatchList.h"
#include "BatchMethod.h"
#include "FirstUseU.h"
#include "GuiHelper.h"
#include "GuiTestUtil.h"
#include "WindowRun.h"
#include "JsonUtil.h"
#include "LinkLabel.h"
#include "MainU.h"
#include "MethodList.h"
#include "MorvApplication.h"
#include "ProcessParams.h"
#include "ProgramStart.h"

using namespace morv;
using morvtest::Exists;
using morvtest::ReadFile;
using morvtest::RunWindow;
using morvtest::TGuiSandbox;
using morvtest::WriteFile;

namespace {

// Compared as a whole, after an "Error\r\r" prefix, in
// UnwritablePortableFolderStopsWithTheMessage, so the line breaks and the space at the end count
// too.
const char* const kPortableText =
    "Morvane is running in portable mode but does not have permission to write to its folder. \r\n\r\n"
    "Please move the program to a location where you have write access or install the regular version of "
    "Morvane. ";


TJSON ReadJSON(const std::string& path) { return LoadJSONFile(path); }

// Answers the first-use dialog: language code (empty: as preselected), usage data box.
void AnswerFirstUse(TGuiSandbox& box, std::string language, bool usage, bool ok = true) {
    // The captures are copies because the lambda runs later, inside RunWindow, when this function
    // and its parameters are gone.
    box.Prompts.AnswerModal([language, usage, ok](QDialog& d) {
        // Casting to a reference throws std::bad_cast if some other dialog comes up, so a wrong
        // dialog cannot be answered by mistake.
        auto& f = dynamic_cast<TfrmFirstUse&>(d);
        if (!language.empty()) f.cbLanguage->setCurrentIndex(f.cbLanguage->findData(QString::fromStdString(language)));
        // A click toggles the box, so it is sent only when the state differs. With usage false and
        // the box already clear, nothing is clicked.
        if (f.chkUsageStatistics->isChecked() != usage) QTest::mouseClick(f.chkUsageStatistics, Qt::LeftButton);
        if (ok) QTest::mouseClick(f.btnOK, Qt::LeftButton);
        else d.reject();
        // The click or reject() above has already ended the dialog, so no result is given here.
        // Answers that press no closing button return mrCancel instead.
        return mrNone;
    });
}

}  // namespace

TEST(FirstUse, GermanWithUsageOffIsSaved) {
    TGuiSandbox box;
    AnswerFirstUse(box, "de", false);
    std::string languageWhileRunning;
    // The language is read inside the callback because the test is about the running program, not
    // the state after it has ended.
    EXPECT_EQ(RunWindow([&](TMorvMain&) { languageWhileRunning = TLang::CurrentLanguage(); }), 0);
    // The streamed part is evaluated only when the check fails, so Unexpected[0] is not touched
    // while the list is empty.
    EXPECT_TRUE(box.Prompts.Unexpected.empty()) << box.Prompts.Unexpected[0];
    const TJSON j = ReadJSON(box.ConfigFile());
    EXPECT_EQ(j["language"], "de");
    // The usage choice is stored as a string, which leaves room for a third value, "unknown" (see
    // MachineWideChoicesDisableBothBoxes). The update choice is a plain JSON boolean.
    EXPECT_EQ(j["program.analytics"], "false");
    EXPECT_EQ(j["main.checkforupdates"], true);
    EXPECT_EQ(languageWhileRunning, "de");
    // Once chosen, the next start asks nothing.
    Config().RestoreDefaults();
    // No second answer is queued, so a first-use dialog coming up again would land in Unexpected.
    // The settings in memory were reset first, as both runs share one process.
    EXPECT_EQ(RunWindow(), 0);
    EXPECT_TRUE(box.Prompts.Unexpected.empty());
    EXPECT_TRUE(box.Prompts.AllAnswered());
}

TEST(FirstUse, DeclinedEndsWithoutSavingAnything) {
    TGuiSandbox box;
    AnswerFirstUse(box, "de", false, false);
    // Declining counts as a normal end with code 0. The failed starts further down give 1.
    EXPECT_EQ(RunWindow([](TMorvMain&) { ADD_FAILURE() << "the window should not run"; }), 0);
    EXPECT_FALSE(Exists(box.ConfigFile()));
    EXPECT_FALSE(Exists(box.MethodsFile()));
}

TEST(FirstUse, MachineWideChoicesDisableBothBoxes) {
    TGuiSandbox box;
    box.WriteGlobalSettings("[globalsettings]\ncheckforupdates=false\nprogramanalytics=true\n");
    // The user's value is the opposite of the machine-wide one, so writing the disabled box back
    // would show as true turning into false.
    box.WriteConfig(R"({"main.checkforupdates": true})");
    // Each flag starts as the opposite of what is expected, so the test also fails if the dialog
    // never appears.
    bool updatesEnabled = true, usageEnabled = true, updatesChecked = true, usageChecked = false;
    box.Prompts.AnswerModal([&](QDialog& d) {
        auto& f = dynamic_cast<TfrmFirstUse&>(d);
        updatesEnabled = f.chkCheckForUpdates->isEnabled();
        usageEnabled = f.chkUsageStatistics->isEnabled();
        updatesChecked = f.chkCheckForUpdates->isChecked();
        usageChecked = f.chkUsageStatistics->isChecked();
        QTest::mouseClick(f.btnOK, Qt::LeftButton);
        return mrNone;
    });
    EXPECT_EQ(RunWindow(), 0);
    EXPECT_FALSE(updatesEnabled);
    EXPECT_FALSE(usageEnabled);
    EXPECT_FALSE(updatesChecked);
    EXPECT_TRUE(usageChecked);
    const TJSON j = ReadJSON(box.ConfigFile());
    // The config held no language, and OK was clicked without touching the list, so this is the
    // preselected one.
    EXPECT_EQ(j["language"], "en");
    // Neither user setting was written from the disabled boxes (the box showed the
    // machine-wide "false").
    EXPECT_EQ(j["main.checkforupdates"], true);
    EXPECT_EQ(j["program.analytics"], "unknown");
}

TEST(FirstUse, UnknownLanguagePreselectsEnglish) {
    TGuiSandbox box;
    box.WriteConfig(R"({"language": "xx-unknown"})");
    std::string preselected;
    box.Prompts.AnswerModal([&](QDialog& d) {
        auto& f = dynamic_cast<TfrmFirstUse&>(d);
        preselected = f.cbLanguage->currentData().toString().toStdString();
        // Cancelling is enough here, as the preselection has been read by now.
        return mrCancel;
    });
    EXPECT_EQ(RunWindow(), 0);
    EXPECT_EQ(preselected, "en");
}

TEST(FirstUse, LinksOpenTheUserGuideAndPrivacyPages) {
    TGuiSandbox box;
    box.Prompts.AnswerModal([](QDialog& d) {
        auto& f = dynamic_cast<TfrmFirstUse&>(d);
        QTest::mouseClick(f.lblHelpGettingStarted, Qt::LeftButton);
        QTest::mouseClick(f.lblPrivacyPolicy, Qt::LeftButton);
        return mrCancel;
    });
    RunWindow();
    // An assert, because the next two checks index into the list.
    ASSERT_EQ(box.Prompts.OpenedUrls.size(), 2u);
    // Searching for a part leaves the site's base address and anything after the source tag open.
    EXPECT_NE(box.Prompts.OpenedUrls[0].find("/user_guide/v4/gettingstarted?utm_source=app-linux"), std::string::npos);
    EXPECT_NE(box.Prompts.OpenedUrls[1].find("/privacy?utm_source=app-linux"), std::string::npos);
}

TEST(MainWindowLife, CloseLeavesSettingsAndMethodListByteIdentical) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    // This run produces the files to compare with. Closing also writes entries such as the method
    // defaults, so the hand-written config would not do as a baseline.
    EXPECT_EQ(RunWindow([](TMorvMain& w) {
                  w.AddMethod("replace");
                  w.AddMethod("newcase");
              }),
              0);
    ASSERT_TRUE(Exists(box.MethodsFile()));
    const std::string config = ReadFile(box.ConfigFile());
    const std::string methods = ReadFile(box.MethodsFile());
    // -1 tells a callback that never ran from a list that loaded empty.
    int loaded = -1;
    Config().RestoreDefaults();
    // Nothing is changed in this run, so loading and saving again must give back the same bytes,
    // including the order and formatting of the entries.
    EXPECT_EQ(RunWindow([&](TMorvMain& w) { loaded = w.MethodPanels->Count(); }), 0);
    EXPECT_EQ(loaded, 2);
    EXPECT_EQ(ReadFile(box.ConfigFile()), config);
    EXPECT_EQ(ReadFile(box.MethodsFile()), methods);
    EXPECT_TRUE(box.Prompts.Unexpected.empty());
}

TEST(MainWindowLife, LastMethodOfAKindGivesItsDefaults) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    RunWindow([](TMorvMain& w) {
        w.AddMethod("replace");
        w.AddMethod("replace");
        // Starting from the method's own JSON and changing one field keeps the other fields as the
        // method wrote them.
        TJSON first = (*w.MethodPanels)[0]->Method->SaveToJSON();
        first["replace"] = "first";
        (*w.MethodPanels)[0]->Method->LoadFromJSON(first);
        TJSON second = (*w.MethodPanels)[1]->Method->SaveToJSON();
        second["replace"] = "second";
        (*w.MethodPanels)[1]->Method->LoadFromJSON(second);
    });
    const TJSON j = ReadJSON(box.ConfigFile());
    // Both panels are of the same kind and share one entry in the defaults. The later panel in the
    // list wins, so "first" is replaced by "second".
    EXPECT_EQ(j["methods.defaults"]["replace"]["replace"], "second");
    EXPECT_FALSE(j["methods.defaults"]["replace"].contains("active"));
    // No such method was added in this run, yet it has its entry in the defaults.
    EXPECT_TRUE(j["methods.defaults"].contains("outputfolder"));
}

TEST(MainWindowLife, SavedMaximizedReopensMaximizedAtItsNormalSize) {
    TGuiSandbox box;
    box.WriteChosenConfig(
        R"("windowsizes": {"MorvMain": {"width": 700, "height": 500, "left": 10, "top": 10, "maximized": true}})");
    bool maximized = false;
    QSize normal;
    RunWindow([&](TMorvMain& w) {
        maximized = w.isMaximized();
        // normalGeometry is the size the window returns to when no longer maximized. Saving the
        // current width instead would put the screen's width in place of 700 and lose the user's
        // size.
        normal = w.normalGeometry().size();
    });
    EXPECT_TRUE(maximized);
    EXPECT_EQ(normal, QSize(700, 500));
    const TJSON j = ReadJSON(box.ConfigFile());
    EXPECT_EQ(j["windowsizes"]["MorvMain"]["width"], 700);
    EXPECT_EQ(j["windowsizes"]["MorvMain"]["maximized"], true);
}

TEST(MainWindowLife, TooWideLeftPanelBecomes360) {
    TGuiSandbox box;
    box.WriteChosenConfig(
        R"("main.leftpanel.width": 2000, "main.rightpanel.width": 300, )"
        R"("windowsizes": {"MorvMain": {"width": 1200, "height": 700, "left": 0, "top": 0}})");
    int left = 0, right = 0, shownLeft = 0;
    RunWindow([&](TMorvMain& w) {
        left = w.LeftPanelWidth();
        right = w.RightPanelWidth();
        shownLeft = w.pnlLeft->width();
    });
    // The saved 2000 is wider than the whole 1200 window, so it falls back to 360, while the right
    // panel's 300 fits and is kept.
    EXPECT_EQ(left, 360);
    EXPECT_EQ(right, 300);
    EXPECT_EQ(shownLeft, 360);
    // The corrected width is also what gets saved, so the next start no longer sees 2000.
    EXPECT_EQ(ReadJSON(box.ConfigFile())["main.leftpanel.width"], 360);
}

TEST(MainWindowLife, ExceptionInASlotShowsErrorAndTheWindowGoesOn) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    box.Prompts.AnswerMessage(mrOK);
    std::string aboutTitle;
    box.Prompts.AnswerModal([&](QDialog& d) {
        aboutTitle = d.windowTitle().toStdString();
        QTest::mouseClick(dynamic_cast<TAbout&>(d).btnClose, Qt::LeftButton);
        return mrNone;
    });
    bool stillVisible = false;
    EXPECT_EQ(RunWindow([&](TMorvMain& w) {
                  // The zero timer makes the throw come from the event loop, as from a real slot,
                  // and not from this callback.
                  QTimer::singleShot(0, &w, [] { throw std::runtime_error("Something broke"); });
                  // Runs the event loop so that the timer fires now. Without it the click below
                  // would come before the exception and prove nothing.
                  QTest::qWait(50);
                  // The window still answers: a click opens About.
                  QTest::mouseClick(w.btnAbout, Qt::LeftButton);
                  stillVisible = w.isVisible();
              }),
              0);
    // The message is "Error", two carriage returns and the exception's what() text. Being an
    // assert, it also guards Records[0] below.
    ASSERT_EQ(box.Prompts.Texts("message"), std::vector<std::string>{"Error\r\rSomething broke"});
    EXPECT_EQ(box.Prompts.Records[0].Title, "Morvane");
    EXPECT_EQ(aboutTitle, "About");
    EXPECT_TRUE(stillVisible);
    EXPECT_TRUE(box.Prompts.Unexpected.empty());
}

TEST(MainWindowLife, UnwritablePortableFolderStopsWithTheMessage) {
    TGuiSandbox box;
    // location=1 selects portable mode, with the data kept in MorvData beside the program.
    box.WriteGlobalSettings("[globalsettings]\nlocation=1\n");
    const std::string data = box.Program + "MorvData/";
    std::filesystem::create_directories(data);
    // As root a read-only folder can still be written: an "update" that is a folder
    // refuses the write the same way.
    std::filesystem::create_directories(data + "update");
    if (geteuid() != 0) ::chmod(data.c_str(), 0555);
    box.Prompts.AnswerMessage(mrOK);
    EXPECT_EQ(RunWindow([](TMorvMain&) { ADD_FAILURE() << "the window should not run"; }), 1);
    ::chmod(data.c_str(), 0755);
    EXPECT_EQ(box.Prompts.Texts("message"), std::vector<std::string>{std::string("Error\r\r") + kPortableText});
    // Folders are allowed, since the test made "update" itself. A regular file would mean that the
    // stopped start had written something.
    for (const auto& e : std::filesystem::recursive_directory_iterator(data))
        EXPECT_FALSE(e.is_regular_file()) << e.path();
    // The regular settings place must not be used as a fallback either.
    EXPECT_FALSE(Exists(box.ConfigFile()));
}

TEST(MainWindowLife, DamagedSettingsStopTheStartAndStayAsTheyAre) {
    TGuiSandbox box;
    box.WriteConfig("{\"language\": \"en\", broken");
    box.Prompts.AnswerMessage(mrOK);
    EXPECT_EQ(RunWindow(), 1);
    ASSERT_EQ(box.Prompts.Texts("message").size(), 1u);
    const std::string text = box.Prompts.Texts("message")[0];
    // rfind with position 0 tests for a prefix: it can match only at the very start.
    EXPECT_EQ(text.rfind("Error\r\r", 0), 0u);
    EXPECT_NE(text.find(box.ConfigFile()), std::string::npos) << text;
    // The broken text must survive byte for byte, so that the user can still repair it. Saving
    // defaults over it would lose the settings.
    EXPECT_EQ(ReadFile(box.ConfigFile()), "{\"language\": \"en\", broken");
}

TEST(MainWindowLife, UnreadableGlobalSettingsStopTheStart) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    const std::string config = ReadFile(box.ConfigFile());
    // A folder with the settings file's name exists but cannot be read as a file, and this works
    // for root too.
    std::filesystem::create_directories(box.Program + "globalsettings");
    box.Prompts.AnswerMessage(mrOK);
    EXPECT_EQ(RunWindow(), 1);
    ASSERT_EQ(box.Prompts.Texts("message").size(), 1u);
    EXPECT_NE(box.Prompts.Texts("message")[0].find(box.Program + "globalsettings"), std::string::npos)
        << box.Prompts.Texts("message")[0];
    EXPECT_EQ(ReadFile(box.ConfigFile()), config);
}

TEST(MainWindowLife, DamagedMethodListIsReportedAndNotOverwritten) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    WriteFile(box.MethodsFile(), "{\"methods\": [ broken");
    box.Prompts.AnswerMessage(mrOK);
    // Unlike damaged settings, a damaged list lets the window run and end with 0. Adding a method
    // gives the close something to save, so the unchanged file below shows that saving was held
    // back.
    EXPECT_EQ(RunWindow([](TMorvMain& w) { w.AddMethod("trim"); }), 0);
    ASSERT_EQ(box.Prompts.Texts("message").size(), 1u);
    EXPECT_EQ(box.Prompts.Texts("message")[0].rfind("Error\r\r", 0), 0u);
    EXPECT_EQ(ReadFile(box.MethodsFile()), "{\"methods\": [ broken");
}

TEST(MainWindowLife, SettingsThatCannotBeWrittenAreReportedAndTheRestSaved) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    box.Prompts.AnswerMessage(mrOK);
    std::string config;
    const int code = RunWindow([&](TMorvMain& w) {
        w.AddMethod("trim");
        // Nothing can be put in the place of config.json now, as on a full disk.
        config = ReadFile(box.ConfigFile());
        std::filesystem::remove(box.ConfigFile());
        // A file cannot be renamed over a folder, and "keep" makes the folder non-empty, so it
        // cannot simply be removed either.
        std::filesystem::create_directories(box.ConfigFile() + "/keep");
    });
    // The window did run, but the failed save still shows in the exit code.
    EXPECT_EQ(code, 1);
    ASSERT_EQ(box.Prompts.Texts("message").size(), 1u);
    EXPECT_NE(box.Prompts.Texts("message")[0].find("config.json"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(box.ConfigFile() + "/keep"));
    // The method list is saved although the settings failed, so one failure does not cost the user
    // the other file.
    EXPECT_NE(ReadFile(box.MethodsFile()).find("\"trim\""), std::string::npos);
    // No temporary file is left behind.
    for (const auto& e : std::filesystem::directory_iterator(box.DataFolder()))
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
}

TEST(MainWindowLife, ExitDeletesTheOldUndoJournalOnly) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    // Two files in the same folder show that the exit removes the journal by name and does not
    // empty the folder.
    WriteFile(box.Program + "data/undo.dat", "old");
    WriteFile(box.Program + "data/keep.txt", "mine");
    EXPECT_EQ(RunWindow(), 0);
    EXPECT_FALSE(Exists(box.Program + "data/undo.dat"));
    EXPECT_EQ(ReadFile(box.Program + "data/keep.txt"), "mine");
}

TEST(MainWindowLife, CommandLineMethodFileIsLoadedNotAdded) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    RunWindow([](TMorvMain& w) { w.AddMethod("swap"); });
    // The upper-case extension checks that method files are recognized whatever the case.
    const std::string list = box.Dir / "lists/a.MORV";
    WriteFile(list, ReadFile(box.MethodsFile()));
    WriteFile(box.Dir / "photo.jpg", "x");
    // With the saved list gone, the one method counted below can come only from the parameter.
    std::filesystem::remove(box.MethodsFile());
    // Three parameters, three outcomes: the list is loaded as methods, the photo becomes the one
    // item, and the path that does not exist adds nothing.
    SetProcessParameters({list, box.Dir / "photo.jpg", box.Dir / "nothing.here"});
    int methods = 0, items = 0;
    std::string listFile, title;
    Config().RestoreDefaults();
    RunWindow([&](TMorvMain& w) {
        methods = w.MethodPanels->Count();
        items = w.FileItems->Count();
        listFile = w.MethodListFile;
        title = w.lblRenamingMethods->text().toStdString();
    });
    // The parameters belong to the process, so they are cleared to keep them out of the tests that
    // follow.
    SetProcessParameters(std::vector<std::string>{});
    EXPECT_EQ(methods, 1);
    EXPECT_EQ(items, 1);
    EXPECT_EQ(listFile, list);
    // The title shows the file name without folder and extension: lists/a.MORV gives "a".
    EXPECT_EQ(title, "Renaming methods: a");
    EXPECT_EQ(ReadJSON(box.ConfigFile())["methods.recent"][0], list);
}

TEST(MainWindowLife, NonUtf8ParameterIsNamedAndTheRestAdded) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    WriteFile(box.Dir / "ok.txt", "x");
    // The byte 0xFF cannot occur in valid UTF-8. The good file comes second, so it is added only
    // if the bad name does not end the loop over the parameters.
    SetProcessParameters({box.Dir / "bad\xFF.txt", box.Dir / "ok.txt"});
    box.Prompts.AnswerMessage(mrOK);
    int items = 0;
    RunWindow([&](TMorvMain& w) { items = w.FileItems->Count(); });
    SetProcessParameters(std::vector<std::string>{});
    EXPECT_EQ(items, 1);
    ASSERT_EQ(box.Prompts.Texts("message").size(), 1u);
    // The message spells the byte out as the four characters \xFF, which keeps the text itself
    // readable.
    EXPECT_NE(box.Prompts.Texts("message")[0].find("bad\\xFF.txt"), std::string::npos);
}

TEST(AboutDialog, NameVersionAndPortableMark) {
    for (bool portable : {false, true}) {
        SCOPED_TRACE(portable ? "portable" : "regular");
        // A sandbox for each round, so the portable run does not start with files of the regular
        // one.
        TGuiSandbox box;
        if (portable) box.WriteGlobalSettings("[globalsettings]\nlocation=1\n");
        const std::string config = portable ? box.Program + "MorvData/config.json" : box.ConfigFile();
        // Language and usage choice are both on file, so no first-use dialog comes up to take the
        // answers meant for About.
        WriteFile(config, R"({"language": "en", "program.analytics": "true"})");
        std::vector<std::string> names;
        auto answer = [&](QDialog& d) {
            auto& a = dynamic_cast<TAbout&>(d);
            names.push_back(a.lblProgramName->text().toStdString());
            QTest::mouseClick(a.lblWebsiteLink, Qt::LeftButton);
            QTest::mouseClick(a.btnClose, Qt::LeftButton);
            return mrNone;
        };
        // Queued twice because About is opened twice, and each answer serves one dialog.
        box.Prompts.AnswerModal(answer);
        box.Prompts.AnswerModal(answer);
        bool clearedAfterClose = false;
        RunWindow([&](TMorvMain& w) {
            w.mniAboutClick();
            // The pointer to the open dialog must be null again after closing, or the second click
            // would meet a dialog that is gone.
            clearedAfterClose = TAbout::Form() == nullptr;
            w.mniAboutClick();  // a new window after the first was closed
        });
        // Portable mode is marked by a "p" right after the version.
        const std::string expected = portable ? "Morvane 4.25p" : "Morvane 4.25";
        EXPECT_EQ(names, (std::vector<std::string>{expected, expected}));
        EXPECT_TRUE(clearedAfterClose);
        ASSERT_EQ(box.Prompts.OpenedUrls.size(), 2u);
        EXPECT_EQ(box.Prompts.OpenedUrls[0].rfind(std::string(kWebsiteBase) + "/?utm_source=app-linux", 0), 0u);
        EXPECT_TRUE(box.Prompts.Unexpected.empty());
        if (portable) {
            // A portable start leaves this entry in the data folder.
            // UnwritablePortableFolderStopsWithTheMessage puts a folder in its way to make the
            // start fail.
            EXPECT_TRUE(Exists(box.Program + "MorvData/update"));
        }
    }
}

TEST(MainWindowLife, UnexpectedPromptFailsWithoutHanging) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    // About is modal and no answer is queued, so RunWindow returns only if the sandbox closes the
    // dialog itself and records it.
    RunWindow([](TMorvMain& w) { w.mniAboutClick(); });
    ASSERT_EQ(box.Prompts.Unexpected.size(), 1u);
    EXPECT_EQ(box.Prompts.Unexpected[0].rfind("modal: About", 0), 0u);
}
