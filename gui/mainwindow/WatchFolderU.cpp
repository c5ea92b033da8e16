/*
 * Lets the user pick a folder to watch and feeds what the watcher finds into the main window's
 * file list. Start checks the folder, copies the inputs to the settings and the watcher, sets the
 * callbacks and then starts it. Changes and resyncs both end in TakeChanges, which adds and
 * removes list entries. The watcher's Active flag decides which controls are enabled, so
 * UpdateControls has to run after each start, stop or unexpected end.
 */
#include "WatchFolderU.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <unordered_set>

#include "AddDirU.h"
#include "BatchRoad.h"
#include "BatchFileStore.h"
#include "BatchList.h"
#include "DirectoryWatch.h"
#include "GuiHelper.h"
#include "MainU.h"
#include "PlatformUtils.h"
#include "ProgressU.h"
#include "PromptService.h"
#include "QtText.h"
#include "RenInfo.h"
#include "SidePanelHost.h"
#include "Utf8.h"
#include "lang.h"
#include "uConfig.h"

namespace morv {

namespace {

// Pictures of the watch-folder side-panel button.
constexpr int kIdlePicture = 4;
constexpr int kWatchingPicture = 5;
// Flags of the watcher's additions: silent, and marked as coming from a watch.
constexpr unsigned kWatchAddFlags = 7;

}  // namespace

TfrmWatchFolder::TfrmWatchFolder(TMorvMain* main, QWidget* parent)
    : TSidePanelFrame(QStringLiteral("frmWatchFolder"), parent), main_(main) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PanelTitleBar(this, "lbFolderWatchTitle", UIQ("mainu.lbfolderwatchtitle", "Watch folder")));
    auto* body = new QWidget(this);
    auto* v = new QVBoxLayout(body);
    v->setContentsMargins(8, 4, 8, 4);
    lblDescription =
        new QLabel(UIQ("watchfolderu.lbldescription", "Automatically add files from a folder to the list"), body);
    lblDescription->setWordWrap(true);
    lblBeta = new QLabel(
        UIQ("watchfolderu.lblbeta", "This feature is in beta. Behavior may change in future versions."), body);
    lblBeta->setWordWrap(true);
    lblBeta->setEnabled(false);
    v->addWidget(lblDescription);
    v->addWidget(lblBeta);

    // All inputs sit in this one panel, so UpdateControls can lock them together with a single
    // call while a watch is running.
    pnlControls = new QWidget(body);
    pnlControls->setObjectName(QStringLiteral("pnlControls"));
    auto* grid = new QVBoxLayout(pnlControls);
    grid->setContentsMargins(0, 4, 0, 4);
    grid->addWidget(new QLabel(UIQ("watchfolderu.lblfolder", "Folder to watch:"), pnlControls));
    auto* folderRow = new QHBoxLayout();
    edtFolder = new QLineEdit(pnlControls);
    edtFolder->setObjectName(QStringLiteral("edtFolder"));
    btnFolder = new QToolButton(pnlControls);
    btnFolder->setObjectName(QStringLiteral("btnFolder"));
    btnFolder->setText(QStringLiteral("..."));
    folderRow->addWidget(edtFolder, 1);
    folderRow->addWidget(btnFolder);
    grid->addLayout(folderRow);
    grid->addWidget(new QLabel(UIQ("watchfolderu.lblfilenamemask", "Filename mask:"), pnlControls));
    edtFilenameMask = new QLineEdit(pnlControls);
    edtFilenameMask->setObjectName(QStringLiteral("edtFilenameMask"));
    grid->addWidget(edtFilenameMask);
    grid->addWidget(new QLabel(UIQ("watchfolderu.lblregex", "Regular expression match:"), pnlControls));
    edtRegEx = new QLineEdit(pnlControls);
    edtRegEx->setObjectName(QStringLiteral("edtRegEx"));
    grid->addWidget(edtRegEx);
    chkIncludeSubfolders = new QCheckBox(UIQ("watchfolderu.chkincludesubfolders", "Include subfolders"), pnlControls);
    chkIncludeSubfolders->setObjectName(QStringLiteral("chkIncludeSubfolders"));
    grid->addWidget(chkIncludeSubfolders);
    v->addWidget(pnlControls);

    auto* buttons = new QHBoxLayout();
    btnStart = new QPushButton(UIQ("watchfolderu.btnstart", "Start"), body);
    btnStart->setObjectName(QStringLiteral("btnStart"));
    btnStop = new QPushButton(UIQ("watchfolderu.btnstop", "Stop"), body);
    btnStop->setObjectName(QStringLiteral("btnStop"));
    buttons->addWidget(btnStart);
    buttons->addWidget(btnStop);
    buttons->addStretch(1);
    v->addLayout(buttons);
    v->addStretch(1);
    layout->addWidget(body, 1);

    connect(btnFolder, &QToolButton::clicked, this, [this] { btnFolderClick(); });
    // Start goes through Guarded because its steps may throw. The exception then ends as an error
    // box, and the steps after the failing one are not run.
    connect(btnStart, &QPushButton::clicked, this, [this] { Guarded(this, [this] { btnStartClick(); }); });
    connect(btnStop, &QPushButton::clicked, this, [this] { btnStopClick(); });

    // The inputs show the settings of the last start. No watcher exists yet, so UpdateControls
    // enables Start and disables Stop.
    const TConfig& cfg = Config();
    edtFolder->setText(ToQ(cfg.WatchFolderPath));
    chkIncludeSubfolders->setChecked(cfg.WatchFolderSubfolders);
    edtFilenameMask->setText(ToQ(cfg.WatchFolderMask));
    edtRegEx->setText(ToQ(cfg.WatchFolderRegex));
    UpdateControls();
}

// The watcher is stopped first because its callbacks captured this frame, which must still exist
// while they can run.
TfrmWatchFolder::~TfrmWatchFolder() {
    if (Watch) Watch->Stop();
}

// False both before the first start, when there is no watcher, and after the watcher has become
// inactive.
bool TfrmWatchFolder::IsWatching() const { return Watch && Watch->Active; }

void TfrmWatchFolder::UpdateControls() {
    const bool watching = IsWatching();
    btnStart->setEnabled(!watching);
    pnlControls->setEnabled(!watching);
    btnStop->setEnabled(watching);
}

void TfrmWatchFolder::SetPanelButtonPicture(bool watching) {
    if (!main_) return;
    // The 4 is the button's position in each side's array, not the picture number kIdlePicture.
    // Either side may have no such button, hence the null check.
    for (QToolButton* b : {main_->LeftPanelButtons[4], main_->RightPanelButtons[4]}) {
        if (!b) continue;
        b->setProperty("ImageIndex", watching ? kWatchingPicture : kIdlePicture);
        TAppGuiHelper::LoadButtonGlyph(*b, watching ? kWatchingPicture : kIdlePicture);
    }
}

void TfrmWatchFolder::btnFolderClick() {
    // An empty result leaves the typed folder as it was.
    const std::string folder = TAddDir::SelectFolder(FromQ(edtFolder->text()), main_ ? static_cast<QWidget*>(main_) : this);
    if (!folder.empty()) edtFolder->setText(ToQ(folder));
}

void TfrmWatchFolder::btnStartClick() {
    // The text is trimmed before it is measured, so surrounding blanks cannot lift a short path
    // over the limit. "/ab" has three characters and is refused, while "/abc" passes on to the
    // existence check.
    const std::string folder(TrimControls(FromQ(edtFolder->text())));
    // A root such as "/" (three characters or fewer) is refused.
    if (Utf8Length(folder) <= 3) {
        Prompts().MessageBox(this, AppTitle(), lang::msg_error_foldercannotbeused() + ": " + folder,
                             TMsgDlgType::mtError, mbOK);
        return;
    }
    if (!TPlatformUtils::DirectoryExists(folder)) {
        Prompts().MessageBox(this, AppTitle(), lang::msg_error_foldernotfound(), TMsgDlgType::mtError, mbOK);
        return;
    }
    TBatchFileStore::CheckRootFolder(folder);
    TConfig& cfg = Config();
    // The settings are written only after the folder checks, so a refused folder leaves the
    // previous ones in place.
    cfg.WatchFolderPath = folder;
    cfg.WatchFolderSubfolders = chkIncludeSubfolders->isChecked();
    cfg.WatchFolderMask = FromQ(edtFilenameMask->text());
    cfg.WatchFolderRegex = FromQ(edtRegEx->text());
    // The watcher is created on the first start and reused afterwards. Its settings and callbacks
    // are all assigned again below, so edits made between a stop and the next start take effect.
    if (!Watch) Watch = std::make_unique<TDirectoryWatch>();
    Watch->Path = folder;
    Watch->IncludeSubfolders = cfg.WatchFolderSubfolders;
    Watch->Mask = cfg.WatchFolderMask;
    Watch->RegexText = cfg.WatchFolderRegex;
    // Calls from the worker are queued to this frame: once it is gone they are dropped.
    Watch->PostToMain = [this](std::function<void()> call) {
        QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
    };
    Watch->IsIdle = [this] { return main_ && main_->IsIdle(); };
    Watch->OnChange = [this](const TPathList& added, const TPathList& deleted) { TakeChanges(added, deleted); };
    // A resync brings the paths that exist rather than a list of changes. They are compared with
    // the file names now in the list, and the two resulting lists take the same route as ordinary
    // changes. Without a current list, the comparison starts from an empty one.
    Watch->OnResync = [this](const TPathList& existing) {
        TPathList listed, added, deleted;
        if (main_ && main_->CurrentItems)
            for (const TRenInfo* item : main_->CurrentItems->Items()) listed.push_back(item->Filename);
        Watch->ResyncChanges(existing, listed, added, deleted);
        TakeChanges(added, deleted);
    };
    // Handles a watch that ends without the Stop button. UpdateControls reads Active, so the
    // watcher must have cleared it before this call for the inputs to unlock. The message comes
    // last because the box waits for the user, and the window should already show the idle state
    // behind it.
    Watch->OnEnded = [this](const std::string& message) {
        UpdateControls();
        SetPanelButtonPicture(false);
        Prompts().MessageBox(this, AppTitle(), message, TMsgDlgType::mtError, mbOK);
    };
    // Starting comes after all assignments, so the watcher finds its settings and callbacks
    // complete.
    Watch->Start();
    UpdateControls();
    SetPanelButtonPicture(true);
}

void TfrmWatchFolder::btnStopClick() {
    if (!Watch) return;
    Watch->Stop();
    UpdateControls();
    SetPanelButtonPicture(false);
}

void TfrmWatchFolder::TakeChanges(const std::vector<std::string>& added, const std::vector<std::string>& deleted) {
    if (!main_) return;
    // Paths that the progress form lists as finished without errors are left out of the additions,
    // so a batch's own results are not added again. With added paths a and b, and b on that list,
    // only a is added. The match is on the exact path text, and without a progress form nothing is
    // filtered.
    std::unordered_set<std::string> own;
    if (const TProgress* progress = TProgress::Form())
        own.insert(progress->Lists.ItemsWithoutErrors.begin(), progress->Lists.ItemsWithoutErrors.end());
    std::vector<std::string> add;
    for (const std::string& p : added)
        if (!own.count(p)) add.push_back(p);
    if (!add.empty()) {
        // Watched entries are files: they join the file list, whichever list is shown.
        main_->SetItemMode(true);
        main_->AddItems(add, kWatchAddFlags);
        if (!main_->LastAddProblems.empty()) {
            std::string text;
            // At most 20 problems are shown, one per line, to keep the box readable. Of 25
            // problems, the last five are left out.
            for (size_t i = 0; i < main_->LastAddProblems.size() && i < 20; ++i)
                text += (i ? "\n" : "") + main_->LastAddProblems[i];
            Prompts().MessageBox(main_, AppTitle(), text, TMsgDlgType::mtWarning, mbOK);
        }
    }
    // Deletions are not filtered and follow the additions. On their own they do not switch the
    // window to the file list, as additions do.
    if (!deleted.empty()) main_->RemoveItemsByPath(deleted);
}

}  // namespace morv
