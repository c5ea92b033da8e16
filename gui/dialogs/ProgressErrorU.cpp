/*
 * Lists the items that cannot be renamed and asks whether the batch stops or goes on without them.
 * The caller constructs the dialog, calls Fill, shows it and then reads SkipErrors: both buttons
 * end with mrOK, so the dialog result does not tell them apart. Stop, which Escape also takes,
 * enables the given window again, while Skip leaves it disabled for the batch that continues.
 */
#include "ProgressErrorU.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "BatchRoad.h"
#include "GuiHelper.h"
#include "PromptService.h"
#include "QtText.h"

namespace morv {

namespace {
// The captions are functions because Fill needs the bare text again to put a number behind it.
QString TotalCaption() { return UIQ("progresserroru.statusbar1.panel0", "Total files: "); }
QString ErrorsCaption() { return UIQ("progresserroru.statusbar1.panel1", "Errors:"); }
}  // namespace

TProgressError::TProgressError(QWidget* owner, QWidget* window) : QDialog(owner), window_(window) {
    setObjectName(QStringLiteral("ProgressError"));
    setWindowTitle(UIQ("progresserroru.caption", "Errors has been found"));
    // No border icons: the decision is Stop or Skip.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* v = new QVBoxLayout(this);
    lblMessage = new QLabel(UIQ("progresserroru.lblmessage",
                                "Errors has been found in the files selected for the batch. The following files "
                                "cannot be renamed. Choose an action below. No files have been renamed yet."),
                            this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setWordWrap(true);
    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    ListView1->setHeaderLabels({UIQ("progresserroru.listview1.filename", "Filename"),
                                UIQ("progresserroru.listview1.error", "Error")});
    // The headers do not react to clicks, as no sorting is offered.
    ListView1->header()->setSectionsClickable(false);
    ListView1->setColumnWidth(0, 188);
    ListView1->setColumnWidth(1, 363);
    ListView1->setMinimumSize(560, 220);
    auto* status = new QHBoxLayout();
    StatusBarTotal = new QLabel(TotalCaption(), this);
    StatusBarTotal->setObjectName(QStringLiteral("StatusBar1Panel0"));
    StatusBarTotal->setMinimumWidth(150);
    StatusBarErrors = new QLabel(ErrorsCaption(), this);
    StatusBarErrors->setObjectName(QStringLiteral("StatusBar1Panel1"));
    StatusBarErrors->setMinimumWidth(150);
    status->addWidget(StatusBarTotal);
    status->addWidget(StatusBarErrors);
    status->addStretch(1);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    btnStop = new QPushButton(UIQ("progresserroru.btnstop", "Stop batch"), this);
    btnStop->setObjectName(QStringLiteral("btnStop"));
    // Enter therefore takes the choice that renames nothing.
    btnStop->setDefault(true);
    btnSkip = new QPushButton(UIQ("progresserroru.btnskip", "Skip erroneous files"), this);
    btnSkip->setObjectName(QStringLiteral("btnSkip"));
    buttons->addWidget(btnStop);
    buttons->addWidget(btnSkip);
    v->addWidget(lblMessage);
    v->addWidget(ListView1, 1);
    v->addLayout(buttons);
    v->addLayout(status);
    connect(btnStop, &QPushButton::clicked, this, [this] { btnStopClick(); });
    connect(btnSkip, &QPushButton::clicked, this, [this] { btnSkipClick(); });
}

// Both counts come from the caller and are not derived from the rows, so they have to be passed in
// agreement with them. With 12 items and 3 errors the English texts become "Total files: 12" and
// "Errors:3".
void TProgressError::Fill(const std::vector<TErrorRow>& rows, int itemCount, int errorCount) {
    ListView1->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(rows.size()));
    for (const TErrorRow& row : rows) items.append(new QTreeWidgetItem(QStringList{ToQ(row.Filename), ToQ(row.Text)}));
    // The rows are collected first and inserted in one go, which spares the tree an update per
    // row. The tree owns them afterwards, and the clear above frees those of an earlier call.
    ListView1->addTopLevelItems(items);
    // Built from the caption, not from the label's present text, so a repeated Fill replaces the
    // number.
    StatusBarTotal->setText(TotalCaption() + QString::number(itemCount));
    StatusBarErrors->setText(ErrorsCaption() + QString::number(errorCount));
}

void TProgressError::btnStopClick() {
    SkipErrors = false;
    // Done before the dialog closes, so that the window can take the focus again. It may be null
    // or already destroyed, which the QPointer shows as null.
    if (window_) window_->setEnabled(true);
    done(mrOK);
}

void TProgressError::btnSkipClick() {
    // The window is left alone here: the batch goes on and still needs it disabled.
    SkipErrors = true;
    done(mrOK);
}

void TProgressError::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    TAppGuiHelper::AdjustButtons(*this);
}

// QDialog's own reject would close with another result and leave the window disabled. There is no
// recursion, because done does not call reject.
void TProgressError::reject() { btnStopClick(); }

}  // namespace morv
