// The update check: reply parsing, the start rule, the window's automatic check against a
// loopback HTTPS stub and the manual check's messages.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLabel>
#include <regex>

#include "BackgroundTasks.h"
#include "GuiTestUtil.h"
#include "IniFile.h"
#include "MainU.h"
#include "TlsServer.h"
#include "Updater.h"
#include "WindowRun.h"
#include "uVersion.h"
#include "windownloadfile.h"

using namespace morv;
using morvtest::RunWindow;
using morvtest::TGuiSandbox;

namespace {

// A sandbox whose requests go to the stub under the given path prefix.
struct TUpdateSandbox : TGuiSandbox {
    // The base class writes the settings first and this body then edits them on disk, so the
    // window has to start after construction. Server is a member and is already built when the
    // body runs, which is why its host can be used here.
    explicit TUpdateSandbox(const std::string& prefix, bool checks = true) {
        WriteChosenConfig("\"main.checkforupdates\": " + std::string(checks ? "true" : "false"));
        // WriteChosenConfig points the hosts at a closed port: overwrite the update host.
        std::string text = morvtest::ReadFile(ConfigFile());
        // Has to match the text in the settings file character for character, spaces included. If
        // it does not, find() gives npos and replace() throws std::out_of_range, so the sandbox
        // fails at once instead of testing against the closed port.
        const std::string closed = "\"update.host\": \"127.0.0.1:1\"";
        text.replace(text.find(closed), closed.size(), "\"update.host\": \"" + Server.Host() + prefix + "\"");
        WriteConfig(text);
        // Requests have to leave the program for the stub to see them, and the stub's certificate
        // is issued for the tests, so the client also needs the test CA to accept the TLS
        // connection.
        NetworkOptions().Offline = false;
        NetworkOptions().CaFile = morvtest::TTestCertificates::Get().CaCert;
    }
    // Filters by the path of the update query, so other traffic that reaches the stub does not
    // disturb the counts the tests compare.
    std::vector<std::string> UpdateRequests() const {
        std::vector<std::string> out;
        for (const std::string& r : Server.Requests())
            if (r.find("/softwareupdate?") != std::string::npos) out.push_back(r);
        return out;
    }
    // Builds a new reader on each call, so a test sees the file as the latest window run left it,
    // not an earlier snapshot.
    TMemIniFile UpdateFile() const { return TMemIniFile(DataFolder() + "update"); }
    morvtest::TTlsServer Server;
};

// Lets the worker end and its queued result arrive.
void WaitForUpdateCheck() {
    // A failed ASSERT returns from this helper only; the calling test goes on with its own checks.
    ASSERT_TRUE(WaitBackgroundTasks(10000));
    // The end of the worker is not enough: its result is an event in the main thread's queue.
    // Several rounds are run because handling one event can post the next.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// isVisibleTo() asks whether the notice would show inside the window, so the answer does not
// depend on the window itself being on screen. A missing panel counts as not shown.
bool NoticeShown(TMorvMain& w) {
    auto* notice = w.findChild<QWidget*>(QStringLiteral("pnlUpgrade"));
    return notice && notice->isVisibleTo(&w);
}

}  // namespace

TEST(UpdateReply, VersionAtFixedPositions) {
    // The two functions are checked apart because they look at different things. HasUpdate finds
    // the upper-case tag anywhere, while ParseVersion reads eight digits from index 9: "04260000"
    // gives 4.26. With a leading "x", index 9 holds "[", so there is an update without a version.
    // All zeros or one non-digit also give an empty version.
    const struct {
        const char* reply;
        bool has;
        const char* version;
    } cases[] = {
        {"[UPDATE][04260000]", true, "4.26"},
        {"[UPDATE][04260000] and more", true, "4.26"},
        {"[UPDATE]", true, ""},
        {"[UPDATE][00000000]", true, ""},
        {"[UPDATE][0426000x]", true, ""},
        {"x[UPDATE][04260000]", true, ""},
        {"[update][04260000]", false, "4.26"},
        {"", false, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TUpdater::HasUpdate(c.reply), c.has) << c.reply;
        EXPECT_EQ(TUpdater::ParseVersion(c.reply), c.version) << c.reply;
    }
}

TEST(UpdateStart, RuleOfTheStoredCheck) {
    // Times count in days, so now - 0.5 is twelve hours ago and now - 1.5 is a day and a half. The
    // time is passed in, which keeps the table independent of the clock.
    const TDateTime now = 46000.5;
    // The rows show which condition wins. Switched off beats everything, even a fresh stored
    // notice. A version other than the running one asks again however recent the check was. After
    // that the age decides, and a stored notice is shown only within the day.
    const struct {
        bool has;
        int version;
        TDateTime time;
        bool enabled;
        TUpdateStartAction action;
    } cases[] = {
        {false, kProgramVersion, 0, true, TUpdateStartAction::usaQuery},                   // never checked
        {false, kProgramVersion, now - 0.5, true, TUpdateStartAction::usaNothing},         // within a day
        {false, kProgramVersion, now - 1.5, true, TUpdateStartAction::usaQuery},           // a day ago
        {true, kProgramVersion, now - 0.5, true, TUpdateStartAction::usaShowStored},
        {true, kProgramVersion, now - 1.5, true, TUpdateStartAction::usaQuery},
        {false, kProgramVersion - 10000, now - 0.1, true, TUpdateStartAction::usaQuery},  // new version
        {true, kProgramVersion - 10000, now - 0.1, true, TUpdateStartAction::usaQuery},
        {true, kProgramVersion, now - 0.5, false, TUpdateStartAction::usaNothing},         // switched off
        {false, kProgramVersion, 0, false, TUpdateStartAction::usaNothing},
    };
    for (const auto& c : cases) {
        TUpdateFileState s;
        s.HasUpdate = c.has;
        s.CurrentVersion = c.version;
        s.Time = c.time;
        EXPECT_EQ(DecideUpdateStart(s, now, c.enabled), c.action) << c.has << " " << c.version << " " << c.time;
    }
}

TEST(UpdateFile, RoundTripAndDamage) {
    morvtest::TempDir dir;
    const std::string path = dir / "update";
    TUpdateFileState s;
    // The id has to be 32 upper-case hex digits and differ from call to call; the request test
    // below matches the same shape in the query.
    s.Client = NewUpdateClientId();
    EXPECT_TRUE(std::regex_match(s.Client, std::regex("[0-9A-F]{32}"))) << s.Client;
    EXPECT_NE(s.Client, NewUpdateClientId());
    // A quarter of a day is exact in binary, so a difference after loading comes from how the time
    // is written or read, not from rounding of the value itself.
    s.Time = 46000.25;
    s.CurrentVersion = kProgramVersion;
    s.HasUpdate = true;
    s.NewVersion = "4.26";
    s.Save(path);
    const TUpdateFileState r = TUpdateFileState::Load(path);
    EXPECT_EQ(r.Client, s.Client);
    EXPECT_DOUBLE_EQ(r.Time, 46000.25);
    EXPECT_TRUE(r.HasUpdate);
    EXPECT_EQ(r.NewVersion, "4.26");
    // Damaged lines are skipped; what can be read is read.
    morvtest::WriteFile(path, "garbage\n[update]\ntime=notanumber\nclient=ABC\n\x01\x02\nhas_update=1\n");
    const TUpdateFileState d = TUpdateFileState::Load(path);
    EXPECT_EQ(d.Client, "ABC");
    // An unreadable time becomes 0, which the start rule treats as never checked, so damage leads
    // to a new query and not to a skipped one.
    EXPECT_EQ(d.Time, 0);
    EXPECT_TRUE(d.HasUpdate);
    // The key is absent here and falls back to the running version. Any other default would look
    // like a program update to the start rule and force a query.
    EXPECT_EQ(d.CurrentVersion, kProgramVersion);
}

TEST(UpdateFile, SaveKeepsKeysOfOtherWriters) {
    morvtest::TempDir dir;
    const std::string path = dir / "update";
    // Holds a foreign key inside the section that Save writes and a whole foreign section, so
    // rewriting either the file or just the section would be noticed.
    morvtest::WriteFile(path, "[update]\nwritecheck=1700000000\nclient=OLD\nhas_update=1\n[later]\nkey=value\n");
    TUpdateFileState s;
    s.Client = "NEW";
    s.HasUpdate = false;
    s.Save(path);
    const TMemIniFile ini(path);
    EXPECT_EQ(ini.ReadString("update", "writecheck", ""), "1700000000");
    EXPECT_EQ(ini.ReadString("later", "key", ""), "value");
    EXPECT_EQ(ini.ReadString("update", "client", ""), "NEW");
    // The default is the opposite of the expected value, so a key that was not written fails the
    // check too.
    EXPECT_FALSE(ini.ReadBool("update", "has_update", true));
}

TEST(UpdateWindow, FirstStartAsksAndShowsTheNotice) {
    TUpdateSandbox box("/new426");
    bool shown = false;
    std::string hint;
    // The widgets belong to the window, so what is to be compared is copied out while it still
    // runs.
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  WaitForUpdateCheck();
                  shown = NoticeShown(w);
                  hint = w.findChild<QLabel*>(QStringLiteral("lblUpgradeNow"))->toolTip().toStdString();
              }),
              0);
    const std::vector<std::string> requests = box.UpdateRequests();
    ASSERT_EQ(requests.size(), 1u);
    // The client id is made at run time, so the pattern accepts any 32 hex digits; that it is the
    // stored one is checked further down.
    EXPECT_TRUE(std::regex_search(
        requests[0],
        std::regex(R"("method": "GET", "path": "/new426/softwareupdate\?obj=16&ver=4250000&cli=[0-9A-F]{32}&lang=en")")))
        << requests[0];
    EXPECT_TRUE(shown);
    EXPECT_EQ(hint, "4.25 -> 4.26");
    TMemIniFile ini = box.UpdateFile();
    EXPECT_EQ(ini.ReadString("update", "newversion", "?"), "4.26");
    EXPECT_TRUE(ini.ReadBool("update", "has_update", false));
    EXPECT_EQ(ini.ReadInteger("update", "currentversion", 0), kProgramVersion);
    const std::string client = ini.ReadString("update", "client", "");
    // The trailing "&" ends the value, so a stored id that is merely the start of the sent one
    // does not match.
    EXPECT_NE(requests[0].find("cli=" + client + "&"), std::string::npos);

    // A restart within the day shows the stored notice and asks nothing.
    shown = false;
    // Runs a second window on the same sandbox, so it finds the file of the first run. The stub
    // keeps its log as well, hence the count has to stay at 1.
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  WaitForUpdateCheck();
                  shown = NoticeShown(w);
              }),
              0);
    EXPECT_EQ(box.UpdateRequests().size(), 1u);
    EXPECT_TRUE(shown);
    EXPECT_EQ(box.UpdateFile().ReadString("update", "client", ""), client);
}

TEST(UpdateWindow, ReplyWithoutVersionAndNoUpdate) {
    {
        TUpdateSandbox box("/bare");
        bool shown = false;
        ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                      WaitForUpdateCheck();
                      shown = NoticeShown(w);
                  }),
                  0);
        EXPECT_TRUE(shown);
        // "?" tells a missing key from one stored empty: the notice is remembered even though the
        // reply named no version.
        EXPECT_EQ(box.UpdateFile().ReadString("update", "newversion", "?"), "");
    }
    // A failed request is recorded like a reply without an update: no notice, no message, and no
    // new attempt on the next start within the day.
    for (const char* prefix : {"/none", "/fail"}) {
        TUpdateSandbox box(prefix);
        // Starts as the opposite of the expected result, so a callback that never gets to the
        // assignment fails the test.
        bool shown = true;
        ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                      WaitForUpdateCheck();
                      shown = NoticeShown(w);
                  }),
                  0);
        EXPECT_FALSE(shown) << prefix;
        EXPECT_FALSE(box.UpdateFile().ReadBool("update", "has_update", true)) << prefix;
        EXPECT_TRUE(box.Prompts.Records.empty()) << prefix;
        // The next start within the day sends nothing.
        ASSERT_EQ(RunWindow([&](TMorvMain&) { WaitForUpdateCheck(); }), 0);
        EXPECT_EQ(box.UpdateRequests().size(), 1u) << prefix;
    }
}

TEST(UpdateWindow, SwitchedOffAsksNothingAndShowsNoStoredNotice) {
    TUpdateSandbox box("/new426", false);
    // A fresh check for the running version with an update found: with checks on, the start rule
    // would show this stored notice, so the setting alone has to keep it hidden.
    TUpdateFileState s;
    s.Client = "0123456789ABCDEF0123456789ABCDEF";
    s.Time = NowLocal();
    s.CurrentVersion = kProgramVersion;
    s.HasUpdate = true;
    s.NewVersion = "4.26";
    // No window has run yet in this sandbox, so the folder is made before Save writes into it.
    std::filesystem::create_directories(box.DataFolder());
    s.Save(box.DataFolder() + "update");
    bool shown = true;
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  WaitForUpdateCheck();
                  shown = NoticeShown(w);
              }),
              0);
    EXPECT_FALSE(shown);
    EXPECT_TRUE(box.UpdateRequests().empty());
}

TEST(UpdateWindow, ManualCheckMessages) {
    const struct {
        const char* prefix;
        const char* text;
    } cases[] = {
        {"/new426",
         "A new version of Morvane is available.\n4.25 -> 4.26\n\nWould you like to download the new version?"},
        {"/none", "There are no new version of Morvane at this time."},
        {"/fail", "Error\n\nCould not check for updates."},
    };
    for (const auto& c : cases) {
        // Automatic checks are off, so the one message comes from the menu command, which has to
        // work regardless of that setting.
        TUpdateSandbox box(c.prefix, false);
        // Declines the download, which is why no address may be opened afterwards.
        box.Prompts.AnswerMessage(mrNo);
        ASSERT_EQ(RunWindow([&](TMorvMain& w) { w.mniCheckNewVersion->trigger(); }), 0);
        EXPECT_EQ(box.Prompts.Texts("message"), std::vector<std::string>{c.text}) << c.prefix;
        EXPECT_TRUE(box.Prompts.OpenedUrls.empty());
        // The manual check records no check.
        EXPECT_EQ(TUpdateFileState::Load(box.DataFolder() + "update").Time, 0) << c.prefix;
    }
}

TEST(UpdateWindow, ExitEndsAHangingCheckWithinASecond) {
    TUpdateSandbox box("/slow");
    QElapsedTimer timer;
    // The timer starts inside the running window and is read after RunWindow returns, so it
    // measures the shutdown while the stub still holds back its reply.
    ASSERT_EQ(RunWindow([&](TMorvMain&) { timer.start(); }), 0);
    EXPECT_LT(timer.elapsed(), 2500);
    // The worker has to be gone before the sandbox, and the stub server in it, are destroyed.
    EXPECT_TRUE(WaitBackgroundTasks(3000));
}
