/*
 * Builds the panel of links for target files that block a batch and routes each click to its
 * action. The three file links go through TargetAction, which collects the blocking targets from
 * the main window's current items and passes them to the function held by TargetFileActions. When
 * that returns true, the window's StartBatchTimer is started, just as the refresh link does
 * directly. The collision link only forwards to the main window.
 */
#include "ErrorsFrameU.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "BatchList.h"
#include "BatchRoad.h"
#include "BatchRunnerGui.h"
#include "GuiHelper.h"
#include "LinkLabel.h"
#include "MainU.h"
#include "PromptService.h"
#include "QtText.h"
#include "TargetFileActionsU.h"

namespace morv {

// Returns a reference to one static function object, so assigning to the result replaces the
// dialog for every later call.
std::function<bool(QWidget*, int, TBatchList&)>& TargetFileActions() {
    // Opened on the main window, a real move or rename runs with the window's runner.
    static std::function<bool(QWidget*, int, TBatchList&)> dialog = [](QWidget* owner, int actionType,
                                                                      TBatchList& targets) {
        TTargetFilesHost host;
        // With any other owner, null included, the cast gives null and the host keeps its
        // defaults, without this window's runner or running flag.
        if (auto* main = dynamic_cast<TMorvMain*>(owner)) {
            host.MakeRunner = [main] { return std::make_unique<TBatchRunnerGUI>(*main); };
            host.BatchRunning = &main->BatchRunning;
        }
        return ShowTargetFileActions(owner, actionType, targets, host);
    };
    return dialog;
}

TErrorsFrame::TErrorsFrame(TMorvMain& main, QWidget* parent) : QWidget(parent), main_(main) {
    setObjectName(QStringLiteral("ErrorsFrame"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(8, 4, 4, 4);
    auto* description = new QLabel(
        UIQ("errorsframeu.lblexistingfilesdescription", "Some of the target files already exist. Choose an action below."),
        this);
    description->setObjectName(QStringLiteral("lblExistingFilesDescription"));
    lblExistingFilesDescription = description;
    v->addWidget(description);
    auto* row = new QHBoxLayout();
    auto* apply = new QLabel(
        UIQ("errorsframeu.lblapplyactiontoexistingtargets", "Apply action to existing target files:"), this);
    apply->setObjectName(QStringLiteral("lblApplyActionToExistingTargets"));
    lblApplyActionToExistingTargets = apply;
    row->addWidget(apply);
    // Handlers run through the main window's Guarded. The link is a child of the frame, so the
    // captured this outlives it.
    auto link = [this, row](const char* name, const QString& text, std::function<void()> handler) {
        auto* l = new TLinkLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        if (TAppGuiHelper::IsDarkMode()) l->SetLinkColor(Qt::white, true);
        l->OnClick = [this, handler] { main_.Guarded(handler); };
        row->addWidget(l);
        return l;
    };
    linkMoveToFolder = link("linkMoveToFolder", UIQ("errorsframeu.linkmovetofolder", "Move to a folder..."),
                            [this] { linkMoveToFolderClick(); });
    linkMoveToRecycleBin = link("linkMoveToRecycleBin",
                                UIQ("errorsframeu.linkmovetorecyclebin", "Move to recycle bin..."),
                                [this] { linkMoveToRecycleBinClick(); });
    linkRenameFiles = link("linkRenameFiles", UIQ("errorsframeu.linkrenamefiles", "Rename files..."),
                           [this] { linkRenameFilesClick(); });
    linkNameCollisionRule = link("linkNameCollisionRule",
                                 UIQ("errorsframeu.linknamecollisionrule", "Name collision rule..."),
                                 [this] { linkNameCollisionRuleClick(); });
    linkRefresh = link("linkRefresh", UIQ("errorsframeu.linkrefresh", "Refresh"), [this] { linkRefreshClick(); });
    row->addStretch(1);
    v->addLayout(row);
}

void TErrorsFrame::TargetAction(int actionType) {
    // Without current items there is nothing to collect, and an emptied function object would
    // throw when called.
    if (!main_.CurrentItems || !TargetFileActions()) return;
    const std::unique_ptr<TBatchList> targets = BlockingTargets(*main_.CurrentItems);
    // The target list belongs to this call and is gone once it returns, so the dialog must not
    // keep the reference.
    if (TargetFileActions()(&main_, actionType, *targets)) main_.StartBatchTimer->start();
}

void TErrorsFrame::linkNameCollisionRuleClick() { main_.tbSmallMenuNameCollisionClick(); }

void TErrorsFrame::linkRefreshClick() { main_.StartBatchTimer->start(); }

}  // namespace morv
