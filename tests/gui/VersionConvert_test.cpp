// Import of the previous major version: the offer, the settings conversion, the pattern
// list and the method list.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>

#include "FirstUseU.h"
#include "GuiTestUtil.h"
#include "JsonUtil.h"
#include "StartupServices.h"
#include "VersionConvert.h"
#include "WindowRun.h"

using namespace morv;
using morvtest::TGuiSandbox;

namespace {

struct TOldData : TGuiSandbox {
    // The converter keeps state between calls, while each sandbox has its own data folder.
    // Clearing on entry and on exit keeps one case from answering with the files of another.
    TOldData() { TVersionConvert::ClearCache(); }
    ~TOldData() { TVersionConvert::ClearCache(); }
    std::string OldFolder() const { return Data + "/Quorbel/Morvane 3/Data/"; }
    void WriteOld(const std::string& name, const std::string& text) const {
        std::filesystem::create_directories(OldFolder());
        morvtest::WriteFile(OldFolder() + name, text);
    }
    // Reads the settings file itself and not Config(), so the tests see what was really written to
    // disk.
    TJSON Stored() const { return LoadJSONFile(ConfigFile()); }
};

}  // namespace

TEST(VersionConvert, OfferOnlyForThreeEightyEightUpToFour) {
    // The lower bound is included and the upper one is not: 3880000 and 3990000 are offered,
    // 3870000 and 4000000 are refused. A file without "ver" is refused as well.
    const struct {
        const char* settings;
        bool offer;
        const char* version;
    } cases[] = {
        {"[Morvane]\nver=3880000\n", true, "3.88"},
        {"[Morvane]\nver=3990000\n", true, "3.99"},
        {"[Morvane]\nver=3870000\n", false, "3.87"},
        {"[Morvane]\nver=4000000\n", false, "4"},
        {"[Morvane]\nReplaceChar=_\n", false, ""},
    };
    for (const auto& c : cases) {
        TOldData box;
        box.WriteOld("settings.ini", c.settings);
        std::string version;
        EXPECT_EQ(TVersionConvert::CanImport(version), c.offer) << c.settings;
        // The version text is compared for offered rows only.
        if (c.offer) EXPECT_EQ(version, c.version);
        EXPECT_EQ(StartupServices().FindPreviousVersion(version), c.offer);
    }
    TOldData box;
    box.WriteOld("settings.ini", "[Morvane]\nver=3880000\n");
    // The old settings are the ones offered above; the program's own settings file is the one
    // difference, and its presence alone withdraws the offer.
    box.WriteChosenConfig();
    std::string version;
    EXPECT_FALSE(TVersionConvert::CanImport(version));
    // A number that stands for none of the old files has to throw and not yield some path.
    EXPECT_THROW(TVersionConvert::GetOldFilePath(7), std::exception);
}

TEST(VersionConvert, SettingsConverted) {
    TOldData box;
    // Windows-1252 bytes: "ö" as 0xF6.
    box.WriteOld("settings.ini",
                 "[Morvane]\r\nver=3900000\r\nReplaceChar=?\r\nWordSeparator=\"-_\"\r\nFileListLimit=5000\r\n"
                 "MenuSizing=enormous\r\nMenuPosition=Top\r\nMenuSizing2=NORMAL\r\nPairRename=0\r\n"
                 "EXIFFieldForImageDate=DateTaken\r\nScriptEditorTabIndentSize=4\r\n"
                 "[wndset-Main]\r\nShowGrid=1\r\n");
    // Three kinds of values go in: usable ones that are taken over, such as PairRename=0 becoming
    // false; ones that need cleaning, such as the quotes around "-_" or the capitals in "Top"; and
    // ones that are replaced, such as "?", which Windows does not allow in file names and which
    // becomes "_".
    TVersionConvert::ConvertSettings();
    const TJSON j = box.Stored();
    EXPECT_EQ(j["rename.replacechar"], "_");
    EXPECT_EQ(j["rename.wordseparator"], "-_");
    // 5000 is raised to 30000, while the 50000 of the second sandbox below is kept.
    EXPECT_EQ(j["main.list.limit"], 30000);
    // An unknown word falls back to the default of its own setting: "enormous" gives "compact"
    // here, and "middle" gives "auto" for the menu position below.
    EXPECT_EQ(j["main.menu.sizing"], "compact");
    EXPECT_EQ(j["main.menu.position"], "top");
    EXPECT_EQ(j["main.menu.sizing2"], "normal");
    EXPECT_EQ(j["rename.pairrename"], false);
    // Comes from the [wndset-Main] section, not from [Morvane] like the others.
    EXPECT_EQ(j["main.list.grid"], true);
    EXPECT_EQ(j["script.editor.tabsize"], 4);

    // Built while the first sandbox still exists; its constructor clears the converter's state, so
    // the second conversion reads the new folder.
    TOldData other;
    other.WriteOld("settings.ini", "[Morvane]\nFileListLimit=50000\nReplaceChar=\xF6\nMenuPosition=middle\n");
    TVersionConvert::ConvertSettings();
    const TJSON k = other.Stored();
    EXPECT_EQ(k["main.list.limit"], 50000);
    EXPECT_EQ(k["rename.replacechar"], "\xC3\xB6");  // read as Windows-1252
    EXPECT_EQ(k["main.menu.position"], "auto");
}

TEST(VersionConvert, ImportAllStepsNeverReplace) {
    TOldData box;
    box.WriteOld("settings.ini", "[Morvane]\nver=3880000\nReplaceChar=x\n");
    // The CRLF ends and the last line break must leave no stray "\r" and no empty pattern in the
    // list.
    box.WriteOld("paternlist.dat", "<Name>_1\r\n<Inc Nr>\r\n");
    box.WriteOld("methods.ini", "[old methods]\n");
    TVersionConvert::ImportAll();
    EXPECT_EQ(Config().Patterns, (std::vector<std::string>{"<Name>_1", "<Inc Nr>"}));
    EXPECT_EQ(morvtest::ReadFile(box.MethodsFile()), "[old methods]\n");
    EXPECT_EQ(box.Stored()["rename.replacechar"], "x");

    // A second import keeps what is there now.
    Config().Patterns = {"mine"};
    morvtest::WriteFile(box.MethodsFile(), "current");
    // The old value is now "y", so a second import that replaced settings would show up; the
    // stored "x" has to stay.
    box.WriteOld("settings.ini", "[Morvane]\nver=3880000\nReplaceChar=y\n");
    TVersionConvert::ImportAll();
    EXPECT_EQ(Config().Patterns, std::vector<std::string>{"mine"});
    EXPECT_EQ(morvtest::ReadFile(box.MethodsFile()), "current");
    EXPECT_EQ(box.Stored()["rename.replacechar"], "x");
}

TEST(VersionConvert, FailedMethodCopyIsReported) {
    TOldData box;
    // An old method list that cannot be read (a link to a folder).
    box.WriteOld("settings.ini", "[Morvane]\nver=3880000\n");
    std::filesystem::create_directories(box.Dir / "folder");
    // The link is there, so the method list looks present, but reading it as a file fails. The
    // folder it is placed in was made by WriteOld, so that call has to come first.
    std::filesystem::create_symlink(box.Dir / "folder", box.OldFolder() + "methods.ini");
    box.Prompts.AnswerMessage(mrOK);
    StartupServices().ImportPreviousVersion();
    EXPECT_FALSE(morvtest::Exists(box.MethodsFile()));
    // The other steps ran.
    EXPECT_TRUE(morvtest::Exists(box.ConfigFile()));
    const std::vector<std::string> messages = box.Prompts.Texts("message");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("methods.ini\" could not be copied"), std::string::npos) << messages[0];
}

// A fresh home with only the previous version's files: the import is offered before the
// first-use dialog stores its choices, and both end up in the settings.
TEST(VersionConvert, FirstStartWithOnlyOldFilesOffersTheImport) {
    // No settings are written for the program itself here; that is what makes this a first start
    // and lets the import be offered.
    TOldData box;
    box.WriteOld("settings.ini", "[Morvane]\nver=3900000\nReplaceChar=x\nPairRename=0\n");
    box.WriteOld("paternlist.dat", "<Name>_1\r\n");
    box.WriteOld("methods.ini", "[old methods]\n");
    box.Prompts.AnswerMessage(mrYes);
    box.Prompts.AnswerModal([](QDialog& d) {
        auto& f = dynamic_cast<TfrmFirstUse&>(d);
        // Clicks only if the box is checked, so it ends up unchecked whatever its initial state,
        // and by way of the same signals a user's click sends.
        if (f.chkUsageStatistics->isChecked()) f.chkUsageStatistics->click();
        f.btnOK->click();
        return mrNone;
    });
    std::vector<std::string> patterns;
    EXPECT_EQ(morvtest::RunWindow([&](TMorvMain&) { patterns = Config().Patterns; }), 0);
    std::vector<std::string> kinds;
    for (const auto& r : box.Prompts.Records) kinds.push_back(r.Kind);
    // The order matters: the import question is the message and the first-use dialog is the modal,
    // so the question has to come first.
    EXPECT_EQ(kinds, (std::vector<std::string>{"message", "modal"}));
    ASSERT_FALSE(box.Prompts.Texts("message").empty());
    EXPECT_NE(box.Prompts.Texts("message")[0].find("Settings from version"), std::string::npos);
    const TJSON j = box.Stored();
    // Two values from the import and one from the dialog in the same file: storing the dialog's
    // choices must not wipe the imported ones. The statistics choice is stored as the text
    // "false", not as a JSON boolean.
    EXPECT_EQ(j["rename.replacechar"], "x");
    EXPECT_EQ(j["rename.pairrename"], false);
    EXPECT_EQ(j["program.analytics"], "false");
    EXPECT_EQ(patterns, std::vector<std::string>{"<Name>_1"});
}
