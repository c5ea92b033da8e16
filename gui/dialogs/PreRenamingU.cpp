/*
 * Shows a last summary before a batch and reports the user's decision as the dialog result. It
 * knows nothing of the batch itself: the rows come from the source's Input at each show, and the
 * source's Check is asked when Start is clicked. Both ways out pass through done, which saves the
 * size, clears the shared pointer and schedules the object's deletion, so an instance must be
 * created with new and serves one showing.
 */
#include "PreRenamingU.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <utility>

#include "BatchRoad.h"
#include "GuiHelper.h"
#include "PromptService.h"
#include "QtText.h"
#include "lang.h"
#include "uConfig.h"

namespace morv {

// A QPointer turns null by itself when the dialog is destroyed, so it cannot be left dangling.
QPointer<TPreRenaming>& TPreRenaming::Form() {
    static QPointer<TPreRenaming> form;
    return form;
}

TPreRenaming::TPreRenaming(QWidget* owner, TPreRenamingSource source) : QDialog(owner), source_(std::move(source)) {
    setObjectName(QStringLiteral("PreRenaming"));
    setWindowTitle(UIQ("prerenamingu.caption", "Start Renaming"));
    auto* v = new QVBoxLayout(this);
    lblMessage = new QLabel(
        UIQ("prerenamingu.lblmessage", "Make sure your renaming settings are correct before hitting the Start button."),
        this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setWordWrap(true);
    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setColumnCount(2);
    ListView1->setHeaderHidden(true);
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setColumnWidth(0, 225);
    ListView1->setColumnWidth(1, 300);
    ListView1->setMinimumSize(540, 260);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* row = new QHBoxLayout(Panel1);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    btnStart = new QPushButton(UIQ("prerenamingu.btnstart", "Start"), Panel1);
    btnStart->setObjectName(QStringLiteral("btnStart"));
    btnStart->setDefault(true);
    QFont f = btnStart->font();
    f.setBold(true);
    btnStart->setFont(f);
    btnCancel = new QPushButton(UIQ("prerenamingu.btncancel", "Cancel"), Panel1);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    row->addWidget(btnStart);
    row->addWidget(btnCancel);
    v->addWidget(lblMessage);
    v->addWidget(ListView1, 1);
    v->addWidget(Panel1);
    connect(btnStart, &QPushButton::clicked, this, [this] { btnStartClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    TAppGuiHelper::RestoreWindowSize(*this);
}

void TPreRenaming::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TPreRenaming::FormShow() {
    TAppGuiHelper::AdjustButtons(*this);
    TAppGuiHelper::ArrangeDialogButtons(btnStart, btnCancel);
    // A source without Input still gives a summary, built from default values.
    const TPreRenamingInput in = source_.Input ? source_.Input() : TPreRenamingInput{};
    // Each show fills the list anew; without clearing, a second show would double the rows.
    ListView1->clear();
    for (const TSummaryRow& r : PreRenamingRows(in))
        ListView1->addTopLevelItem(new QTreeWidgetItem(QStringList{ToQ(r.first), ToQ(r.second)}));
}

void TPreRenaming::btnStartClick() {
    // Asked at the click, not when the rows were filled, so the answer fits the state at the
    // start. A missing Check counts as no problem. With a problem the dialog stays open after the
    // message.
    const std::string problem = source_.Check ? source_.Check() : std::string();
    if (!problem.empty()) {
        Prompts().MessageBox(this, lang::msgtitle_error(), problem, TMsgDlgType::mtError, mbOK);
        return;
    }
    done(mrOK);
}

// Escape and the close box arrive here too, since QDialog routes them through reject to done.
void TPreRenaming::done(int result) {
    TAppGuiHelper::SaveWindowSize(*this);
    QDialog::done(result);
    // Cleared now because the object lives on until the deferred deletion. The comparison leaves a
    // newer instance in place.
    if (Form() == this) Form() = nullptr;
    // Not deleted directly: this usually runs inside a click signal of one of the dialog's own
    // buttons.
    deleteLater();
}

}  // namespace morv
