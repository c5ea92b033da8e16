/*
 * Accompanies a batch from its first item to the choice of what goes back into the main list.
 * During the batch each processed item is passed to AddItem, which sorts it into Lists.
 * ShowBatchResult then turns the window into a result view with totals and the add-files choice,
 * and closes it at once if there is nothing to ask. Every way of closing ends in done, which
 * enables the main window and hands over the chosen list once. The window is only hidden then, so
 * Lists and the error rows stay until it is deleted.
 */
#include "ProgressU.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <utility>

#include "GuiHelper.h"
#include "PromptService.h"
#include "QtText.h"
#include "RenInfo.h"
#include "lang.h"
#include "uConfig.h"

namespace morv {

namespace {

// Changes the palette of this one label, so its other colours stay as they are.
void SetTextColor(QLabel* label, const QColor& color) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
}

}  // namespace

QPointer<TProgress>& TProgress::Form() {
    static QPointer<TProgress> form;
    return form;
}

TProgress::TProgress(QWidget* window, std::function<void(const std::vector<std::string>&)> addItems)
    : QDialog(nullptr), window_(window), addItems_(std::move(addItems)) {
    setObjectName(QStringLiteral("Progress"));
    setWindowTitle(UIQ("progressu.caption", "Progress"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setMinimumSize(450, 250);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(4, 4, 4, 4);

    pnlProgress = new QWidget(this);
    pnlProgress->setObjectName(QStringLiteral("pnlProgress"));
    // The wait cursor belongs to this panel alone and is taken off again when the result is shown.
    pnlProgress->setCursor(Qt::WaitCursor);
    auto* g = new QGridLayout(pnlProgress);
    lblPleaseWait = new QLabel(UIQ("progressu.lblpleasewait", "Please wait while performing batch..."), pnlProgress);
    lblPleaseWait->setObjectName(QStringLiteral("lblPleaseWait"));
    lblTotalFiles = new QLabel(UIQ("progressu.lbltotalfiles", "Total amount of files: "), pnlProgress);
    lblTotalFiles->setObjectName(QStringLiteral("lblTotalFiles"));
    lblTotalFilesValue = new QLabel(QStringLiteral("0"), pnlProgress);
    lblTotalFilesValue->setObjectName(QStringLiteral("lblTotalFilesValue"));
    lblTotalFilesValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblErrorsFound = new QLabel(UIQ("progressu.lblerrorsfound", "Errors found:"), pnlProgress);
    lblErrorsFound->setObjectName(QStringLiteral("lblErrorsFound"));
    lblErrorsFoundValue = new QLabel(QStringLiteral("0"), pnlProgress);
    lblErrorsFoundValue->setObjectName(QStringLiteral("lblErrorsFoundValue"));
    lblErrorsFoundValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ProgressBar1 = new QProgressBar(pnlProgress);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    btnSeeErrors = new QPushButton(UIQ("progressu.btnseeerrors", "See Errors"), pnlProgress);
    btnSeeErrors->setObjectName(QStringLiteral("btnSeeErrors"));
    btnSeeErrors->setVisible(false);
    g->addWidget(lblPleaseWait, 0, 0, 1, 2);
    g->addWidget(lblTotalFiles, 1, 0);
    g->addWidget(lblTotalFilesValue, 1, 1);
    g->addWidget(lblErrorsFound, 2, 0);
    g->addWidget(lblErrorsFoundValue, 2, 1);
    g->addWidget(ProgressBar1, 3, 0, 1, 2);
    g->addWidget(btnSeeErrors, 4, 1, Qt::AlignRight);
    g->setRowStretch(5, 1);
    v->addWidget(pnlProgress, 1);

    pnlErrors = new QWidget(this);
    pnlErrors->setObjectName(QStringLiteral("pnlErrors"));
    auto* ev = new QVBoxLayout(pnlErrors);
    ev->setContentsMargins(0, 0, 0, 0);
    ListView1 = new QTreeWidget(pnlErrors);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    // Lets the tree skip measuring each row, which counts when many items fail. It holds as long
    // as all rows have the same height.
    ListView1->setUniformRowHeights(true);
    ListView1->setHeaderLabels({UIQ("progressu.listview1.filename", "Filename"),
                                UIQ("progressu.listview1.errorcode", "ErrorCode"),
                                UIQ("progressu.listview1.errordesc", "Error Desc")});
    ListView1->header()->setSectionsClickable(false);
    ListView1->header()->setStretchLastSection(true);
    ListView1->setColumnWidth(0, 250);
    ListView1->setColumnWidth(1, 75);
    ListView1->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    ev->addWidget(ListView1, 1);
    auto* bar = new QHBoxLayout();
    // Same order as the counts in ShowBatchResult: all, without errors, with errors.
    const QString captions[3] = {UIQ("progressu.statusbar1.panel0", "Total files: "),
                                 UIQ("progressu.statusbar1.panel1", "Successful:"),
                                 UIQ("progressu.statusbar1.panel2", "Errors:")};
    for (size_t i = 0; i < StatusBar1.size(); ++i) {
        StatusBar1[i] = new QLabel(captions[i], pnlErrors);
        StatusBar1[i]->setObjectName(QStringLiteral("StatusBar1Panel%1").arg(i));
        StatusBar1[i]->setMinimumWidth(150);
        bar->addWidget(StatusBar1[i]);
    }
    bar->addStretch(1);
    ev->addLayout(bar);
    // The error list and the bottom row stay hidden during the batch. The row appears with the
    // result, the list after See Errors.
    pnlErrors->setVisible(false);
    v->addWidget(pnlErrors, 1);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* row = new QHBoxLayout(Panel1);
    row->setContentsMargins(0, 0, 0, 0);
    lblAddFiles = new QLabel(UIQ("progressu.lbladdfiles", "Add files:"), Panel1);
    lblAddFiles->setObjectName(QStringLiteral("lblAddFiles"));
    cbAddFiles = new QComboBox(Panel1);
    cbAddFiles->setObjectName(QStringLiteral("cbAddFiles"));
    chkNeverAskAgain = new QCheckBox(UIQ("progressu.chkneveraskagain", "Never ask again"), Panel1);
    chkNeverAskAgain->setObjectName(QStringLiteral("chkNeverAskAgain"));
    btnOK = new QPushButton(UIQ("progressu.btnok", "OK"), Panel1);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    row->addWidget(lblAddFiles);
    row->addWidget(cbAddFiles, 1);
    row->addWidget(chkNeverAskAgain);
    row->addWidget(btnOK);
    Panel1->setVisible(false);
    v->addWidget(Panel1);

    // No counts exist yet. The entries must be there before an index can be selected.
    FillAddFiles(nullptr);
    const int stored = Config().MainAddFilesAfterBatch;
    // The combo's index is used directly as the setting's value. A stored value outside afAll to
    // afUnchanged selects nothing, and ShowBatchResult later turns that into afNone.
    cbAddFiles->setCurrentIndex(stored >= afAll && stored <= afUnchanged ? stored : -1);

    connect(btnSeeErrors, &QPushButton::clicked, this, [this] { btnSeeErrorsClick(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    // The window has no Qt parent, so this is what frees it together with the main window.
    if (window) connect(window, &QObject::destroyed, this, [this] { delete this; });
    resize(480, 260);
}

TProgress::~TProgress() {
    if (Form() == this) Form() = nullptr;
}

// Refilling loses the selection, so both callers set the index again afterwards.
void TProgress::FillAddFiles(const TBatchResultLists* counts) {
    cbAddFiles->clear();
    for (const std::string& entry : AddFilesEntries(counts)) cbAddFiles->addItem(ToQ(entry));
}

void TProgress::AddItem(const TRenInfo& item) {
    // Every item is offered to the lists, but only one for which File returns true gets a row.
    if (!Lists.File(item)) return;
    auto* row = new QTreeWidgetItem(
        QStringList{ToQ(item.Filename), QString::number(item.ErrorCode), ToQ(ItemErrorText(item))});
    row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    ListView1->addTopLevelItem(row);
}

// Call it once per instance, after the last AddItem: the totals are taken from Lists at this
// moment and appended to the labels' present texts.
void TProgress::ShowBatchResult() {
    // Set first, because the last step may close the window, and done hands over nothing until
    // this flag is set.
    resultShown_ = true;
    pnlProgress->unsetCursor();
    // 1.
    Panel1->setVisible(true);
    lblPleaseWait->setVisible(false);
    btnSeeErrors->setVisible(true);
    // 2.
    const size_t counts[3] = {Lists.AllItems.size(), Lists.ItemsWithoutErrors.size(), Lists.ItemsWithErrors.size()};
    for (size_t i = 0; i < StatusBar1.size(); ++i)
        StatusBar1[i]->setText(StatusBar1[i]->text() + QStringLiteral(" ") + QString::number(counts[i]));
    // 3.
    const int selected = cbAddFiles->currentIndex();
    FillAddFiles(&Lists);
    cbAddFiles->setCurrentIndex(selected >= afNone && selected <= afUnchanged ? selected : afNone);
    // 4.
    const size_t errors = Lists.ItemsWithErrors.size();
    lblErrorsFoundValue->setText(QString::number(errors));
    if (errors > 0) {
        SetTextColor(lblErrorsFound, ItemErrorColor);
        SetTextColor(lblErrorsFoundValue, ItemErrorColor);
    }
    // 5.
    if (errors == 0 && Config().MainAddFilesAfterBatch != afAsk) btnOKClick();
}

// The error list takes the place of the progress panel, and nothing here switches back. Panel1
// belongs to neither, so OK and the choice remain in reach.
void TProgress::btnSeeErrorsClick() {
    pnlErrors->setVisible(true);
    pnlProgress->setVisible(false);
    resize(TAppGuiHelper::ScaleForMonitor(600, 96), TAppGuiHelper::ScaleForMonitor(400, 96));
}

void TProgress::btnOKClick() {
    // Only OK stores the choice as the future setting. The close box and Escape go straight to
    // done and leave the setting alone, though the selected list is still added.
    if (chkNeverAskAgain->isChecked()) {
        Config().MainAddFilesAfterBatch = cbAddFiles->currentIndex();
        Config().Save();
    }
    done(mrOK);
}

void TProgress::done(int result) {
    // FormClose first, so that what adding the items may ask is not shown on a disabled window.
    if (window_) window_->setEnabled(true);
    QDialog::done(result);
    // FormCloseQuery: the chosen list, once per batch.
    if (!resultShown_ || added_ || !window_ || !addItems_) return;
    // Set before the call, so that a second done while addItems_ is still running cannot add the
    // same list again.
    added_ = true;
    const std::vector<std::string>* list = AddFilesList(Lists, cbAddFiles->currentIndex());
    // Without a list for the index, or with an empty one, the main window is not called at all.
    if (list && !list->empty()) addItems_(*list);
}

}  // namespace morv
