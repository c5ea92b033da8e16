// The main window's update check: the start rule, the worker's result, the notice panel
// and the manual check.
#include <QHBoxLayout>
#include <QLabel>

#include "BackgroundTasks.h"
#include "GuiHelper.h"
#include "LinkLabel.h"
#include "MainU.h"
#include "PromptService.h"
#include "QtText.h"
#include "StuffPaths.h"
#include "Updater.h"
#include "lang.h"
#include "uConfig.h"
#include "uVersion.h"

namespace morv {

namespace {

std::string UpdateFilePath() { return GetAppFilePath(TAppFileKind::afkUpdateFile); }

// Saving is best effort: a std::exception from Save is swallowed, so a failed write does not stop
// the start sequence or the notice. The next start then decides from whatever the file holds.
void SaveQuietly(const TUpdateFileState& state) {
    try {
        state.Save(UpdateFilePath());
    } catch (const std::exception&) {
    }
}

}  // namespace

// The panel starts hidden and ShowUpdateNotice reveals it. pnlMethodsAdd is expected to be in
// methodsLayout already: if it sits at index 2, the notice goes in at 3. If it were absent,
// indexOf would give -1 and the notice would land at index 0, the top.
void TMorvMain::BuildUpdateNotice(QBoxLayout& methodsLayout) {
    pnlUpgrade = new QWidget(pnlMethods);
    pnlUpgrade->setObjectName(QStringLiteral("pnlUpgrade"));
    auto* layout = new QHBoxLayout(pnlUpgrade);
    layout->setContentsMargins(6, 4, 6, 4);
    // The text wraps in a narrow panel rather than being cut.
    auto* text = new QLabel(UIQ("mainu.lblupgradetext", "A new version of Morvane is available. "), pnlUpgrade);
    text->setObjectName(QStringLiteral("lblUpgradeText"));
    text->setWordWrap(true);
    layout->addWidget(text, 1);
    auto* upgrade = new TLinkLabel(UIQ("mainu.lblupgradenow", "Upgrade now!"), pnlUpgrade);
    upgrade->setObjectName(QStringLiteral("lblUpgradeNow"));
    QFont bold = upgrade->font();
    bold.setBold(true);
    upgrade->setFont(bold);
    upgrade->OnClick = [this] { lblUpgradeNowClick(); };
    lblUpgradeNow = upgrade;
    layout->addWidget(upgrade);
    auto* close = new TLinkLabel(UIQ("mainu.lblupdateclosebtn", "close"), pnlUpgrade);
    close->setObjectName(QStringLiteral("lblUpdateCloseBtn"));
    close->OnClick = [this] { lblUpdateCloseBtnClick(); };
    lblUpdateCloseBtn = close;
    layout->addWidget(close);
    pnlUpgrade->setVisible(false);
    // Directly below the method buttons.
    methodsLayout.insertWidget(methodsLayout.indexOf(pnlMethodsAdd) + 1, pnlUpgrade);
}

void TMorvMain::CheckForUpdatesAtStart() {
    TUpdateFileState state = TUpdateFileState::Load(UpdateFilePath());
    ClientId = state.Client;
    // The id is created once and saved before the decision below, so it is stored even when no
    // query follows. Later starts read the same id back from the file.
    if (ClientId.empty()) {
        ClientId = NewUpdateClientId();
        state.Client = ClientId;
        SaveQuietly(state);
    }
    switch (DecideUpdateStart(state, NowLocal(), Config().CheckForUpdatesEnabled())) {
        case TUpdateStartAction::usaShowStored:
            ShowUpdateNotice(state.NewVersion);
            break;
        case TUpdateStartAction::usaQuery: {
            // The callback holds its own shared pointer to the guard, so the guard object outlives
            // the window if the worker finishes late. The window is touched only inside the posted
            // call, not in the callback itself.
            if (!updateGuard_) updateGuard_ = std::make_shared<TQueuedCallGuard>(this);
            TQueuedCallGuardPtr guard = updateGuard_;
            StartUpdaterThread(ClientId, [guard, this](bool hasUpdate, const std::string& version) {
                guard->Post([this, hasUpdate, version] { UpdateCheckDone(hasUpdate, version); });
            });
            break;
        }
        case TUpdateStartAction::usaNothing:
            break;
    }
}

void TMorvMain::UpdateCheckDone(bool hasUpdate, const std::string& newVersion) {
    if (hasUpdate) ShowUpdateNotice(newVersion);
    // The file is loaded again rather than carried over from the start, so fields not set here
    // keep their stored values. The id is filled in only if the file has none, for example after
    // the first save failed. A negative result is stored too, with its time, for DecideUpdateStart
    // to read next time.
    TUpdateFileState state = TUpdateFileState::Load(UpdateFilePath());
    if (state.Client.empty()) state.Client = ClientId;
    state.Time = NowLocal();
    state.CurrentVersion = kProgramVersion;
    state.HasUpdate = hasUpdate;
    state.NewVersion = newVersion;
    SaveQuietly(state);
}

void TMorvMain::ShowUpdateNotice(const std::string& version) {
    // The setting is read again here because it may have been switched off while the query was
    // running. The panel pointer is null until BuildUpdateNotice has run.
    if (!Config().CheckForUpdatesEnabled() || !pnlUpgrade) return;
    pnlUpgrade->setVisible(true);
    if (!version.empty())
        lblUpgradeNow->setToolTip(QString::fromStdString(VersionToStr(kProgramVersion) + " -> " + version));
}

void TMorvMain::lblUpgradeNowClick() { TAppGuiHelper::OpenWebPage("/download", "upgrade"); }

// Closing only hides the panel. The stored result is left alone, so a later start can show the
// notice again.
void TMorvMain::lblUpdateCloseBtnClick() {
    if (pnlUpgrade) pnlUpgrade->setVisible(false);
}

// The query runs inside the click handler, so the window waits for its answer. Unlike the check at
// start, this one ignores the update setting, leaves the notice panel alone and does not save its
// result here. Failed is looked at only when no update was reported.
void TMorvMain::mniCheckNewVersionClick() {
    TUpdater updater;
    updater.ClientId = ClientId;
    const bool has = updater.Query();
    if (has) {
        const std::string text =
            FormatTexts(lang::msg_info_newversion(), {VersionToStr(kProgramVersion), updater.NewVersion});
        if (Prompts().MessageBox(this, AppTitle(), text, TMsgDlgType::mtInformation, mbYes | mbNo) == mrYes)
            TAppGuiHelper::OpenWebPage("/download");
    } else if (updater.Failed) {
        // A failed request is not "no new version".
        Prompts().MessageBox(this, AppTitle(), lang::msg_error_checkupdates(), TMsgDlgType::mtError, mbOK);
    } else {
        Prompts().MessageBox(this, AppTitle(), lang::msg_info_nonewversion(), TMsgDlgType::mtInformation, mbOK);
    }
}

}  // namespace morv
