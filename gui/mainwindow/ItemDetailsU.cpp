/*
 * Shows the facts of one item and its metadata as name/value rows in a side panel, with copying
 * and editing of the chosen value. SetItem fills the labels and the group box, FillTable turns the
 * chosen group into FRows, and ShowRows filters FRows into the table model, so a new filter text
 * needs no new read. Values of the outside tool come from a background run: EnsureExifToolValues
 * asks for it and ToolReadDone takes its output. A ticket number tells whether the output still
 * belongs to the shown item. One run goes at a time and at most one more waits behind it.
 */
#include "ItemDetailsU.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeDatabase>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "BackgroundTasks.h"
#include "Exception.h"
#include "ExifToolUtil.h"
#include "GuiHelper.h"
#include "LinkLabel.h"
#include "PromptService.h"
#include "QtText.h"
#include "RenInfo.h"
#include "SidePanelHost.h"
#include "StuffPaths.h"
#include "Utf8.h"
#include "lang.h"
#include "uConfig.h"
#include "uTagParser.h"

namespace morv {

// The two columns of the shown rows.
class TDetailsModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    // Replaced through SetRows, because the view learns of new rows only from the model reset made
    // there.
    TDetailsRows Rows;
    // The swap sits between begin and end of the reset, so the view never pairs the old row count
    // with the new rows. The reset also makes the view forget its current cell.
    void SetRows(TDetailsRows rows) {
        beginResetModel();
        Rows = std::move(rows);
        endResetModel();
    }
    // The table is flat: the view asks with the invalid root index and gets the row count, while a
    // valid parent, meaning a cell, has no rows below it.
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(Rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 2; }
    // The tooltip gives the same text as the cell, so a value cut at the panel's edge can still be
    // read. The row is used as an index into Rows as it stands, so the index must come from the
    // rows held now.
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
        const TDetailsRow& r = Rows[static_cast<size_t>(index.row())];
        return ToQ(index.column() == 0 ? r.first : r.second);
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
        return ToQ(section == 0 ? lang::txttag() : lang::txtvalue());
    }
};

namespace {

// Keeps the trailing slash: "/a/b.txt" gives "/a/" and "/b.txt" gives "/". A path without a slash
// gives an empty string.
std::string FolderPart(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Links are blue and underlined (the text colour in the dark scheme); plain labels take
// the frame's text colour.
void SetLinkLook(TLinkLabel* label, bool link) {
    const QColor text = label->parentWidget()->palette().color(QPalette::WindowText);
    if (!link) label->SetLinkColor(text, false);
    else label->SetLinkColor(TAppGuiHelper::IsDarkMode() ? text : QColor(Qt::blue), true);
    label->setCursor(link ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

}  // namespace

// Builds the widgets from top to bottom, then connects them. Each widget has a Qt parent that
// deletes it, so the raw pointers kept as fields are not deleted by hand. The metadata part has
// the stretch factor and takes the spare height while it is visible.
TfrmItemDetails::TfrmItemDetails(QWidget* parent)
    : TSidePanelFrame(QStringLiteral("frmItemDetails"), parent), FTagParser(std::make_unique<TTagParser>()) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->setSpacing(4);
    layout->addWidget(PanelTitleBar(this, "lblFileInfoPanelTitle", UIQ("mainu.lblfileinfopaneltitle", "Item details")));

    pnlFileInfoDetails = new QWidget(this);
    pnlFileInfoDetails->setObjectName(QStringLiteral("pnlFileInfoDetails"));
    auto* info = new QVBoxLayout(pnlFileInfoDetails);
    info->setContentsMargins(8, 0, 4, 0);
    info->setSpacing(2);
    FileInfoFilename = new TLinkLabel(QStringLiteral("..."), pnlFileInfoDetails);
    FileInfoFilename->setObjectName(QStringLiteral("FileInfoFilename"));
    FileInfoDirectory = new TLinkLabel(QStringLiteral("..."), pnlFileInfoDetails);
    FileInfoDirectory->setObjectName(QStringLiteral("FileInfoDirectory"));
    FileInfoFiletype = new TLinkLabel(QStringLiteral("..."), pnlFileInfoDetails);
    FileInfoFiletype->setObjectName(QStringLiteral("FileInfoFiletype"));
    for (TLinkLabel* l : {FileInfoFilename, FileInfoDirectory, FileInfoFiletype}) {
        l->setWordWrap(true);
        l->setTextFormat(Qt::PlainText);
        info->addWidget(l);
    }
    QFont bold = FileInfoFilename->font();
    bold.setBold(true);
    FileInfoFilename->setFont(bold);
    FileInfoFilename->OnClick = [this] { FileInfoFilenameClick(); };
    FileInfoDirectory->OnClick = [this] { FileInfoDirectoryClick(); };
    FileInfoFiletype->OnClick = [this] { FileInfoFiletypeClick(); };
    // The file type takes clicks but looks like plain text. Its colour is set once here, as
    // SetLinkLook is applied only to the name and folder labels.
    FileInfoFiletype->SetLinkColor(palette().color(QPalette::WindowText), false);
    layout->addWidget(pnlFileInfoDetails);

    pnlFileInfoMetdata = new QWidget(this);
    pnlFileInfoMetdata->setObjectName(QStringLiteral("pnlFileInfoMetdata"));
    auto* meta = new QVBoxLayout(pnlFileInfoMetdata);
    meta->setContentsMargins(8, 0, 4, 0);
    auto* groupRow = new QHBoxLayout();
    auto* lblGroup = new QLabel(UIQ("itemdetailsu.lblgroup", "Group:"), pnlFileInfoMetdata);
    cbGroup = new QComboBox(pnlFileInfoMetdata);
    cbGroup->setObjectName(QStringLiteral("cbGroup"));
    groupRow->addWidget(lblGroup);
    groupRow->addWidget(cbGroup, 1);
    meta->addLayout(groupRow);
    auto* filterRow = new QHBoxLayout();
    auto* lblFilter = new QLabel(UIQ("itemdetailsu.lblfilter", "Filter:"), pnlFileInfoMetdata);
    edtFilter = new QLineEdit(pnlFileInfoMetdata);
    edtFilter->setObjectName(QStringLiteral("edtFilter"));
    edtFilter->setClearButtonEnabled(true);
    filterRow->addWidget(lblFilter);
    filterRow->addWidget(edtFilter, 1);
    meta->addLayout(filterRow);
    // Both captions get the width of the wider one, so the box and the field beside them start at
    // the same place: with hints of 40 and 36 both become 40.
    lblGroup->setMinimumWidth(std::max(lblGroup->sizeHint().width(), lblFilter->sizeHint().width()));
    lblFilter->setMinimumWidth(lblGroup->minimumWidth());

    // Holds two pages, the table and a message; ShowRows decides which one is in front.
    pnlGridOrMsg = new QStackedWidget(pnlFileInfoMetdata);
    lstMetadata = new QTableView(pnlGridOrMsg);
    lstMetadata->setObjectName(QStringLiteral("lstMetadata"));
    // The table becomes the model's owner as its Qt parent; setModel alone would not take
    // ownership.
    model_ = new TDetailsModel(lstMetadata);
    lstMetadata->setModel(model_);
    lstMetadata->setSelectionBehavior(QAbstractItemView::SelectItems);
    lstMetadata->setSelectionMode(QAbstractItemView::SingleSelection);
    lstMetadata->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstMetadata->verticalHeader()->setVisible(false);
    lstMetadata->verticalHeader()->setDefaultSectionSize(TAppGuiHelper::ScaleForMonitor(21, 96));
    // The value column takes the rest of the panel's width, so its title is in view and no
    // scroll bar comes; a long value is cut at the panel's edge.
    lstMetadata->setColumnWidth(0, 130);
    lstMetadata->horizontalHeader()->setStretchLastSection(true);
    lstMetadata->setWordWrap(false);
    lstMetadata->setContextMenuPolicy(Qt::CustomContextMenu);
    pnlMsg = new QWidget(pnlGridOrMsg);
    pnlMsg->setObjectName(QStringLiteral("pnlMsg"));
    auto* msgLayout = new QVBoxLayout(pnlMsg);
    lblMsg = new QLabel(pnlMsg);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lblMsg->setWordWrap(true);
    lblMsg->setAlignment(Qt::AlignCenter);
    msgLayout->addWidget(lblMsg);
    pnlGridOrMsg->addWidget(lstMetadata);
    pnlGridOrMsg->addWidget(pnlMsg);
    meta->addWidget(pnlGridOrMsg, 1);
    layout->addWidget(pnlFileInfoMetdata, 1);

    pnlExifTool = new QWidget(this);
    pnlExifTool->setObjectName(QStringLiteral("pnlExifTool"));
    auto* tool = new QVBoxLayout(pnlExifTool);
    tool->setContentsMargins(8, 0, 4, 0);
    lblExifToolWebsite = new TLinkLabel(UIQ("itemdetailsu.lblexiftoolwebsite", "ExifTool website"), pnlExifTool);
    lblExifToolWebsite->setObjectName(QStringLiteral("lblExifToolWebsite"));
    lblExifToolWebsite->OnClick = [this] { lblExifToolWebsiteClick(); };
    lblExifToolDescription = new QLabel(
        UIQ("itemdetailsu.lblexiftooldescription", "ExifTool is an external program with support for more file formats."),
        pnlExifTool);
    lblExifToolDescription->setWordWrap(true);
    tool->addWidget(lblExifToolWebsite);
    tool->addWidget(lblExifToolDescription);
    pnlExifTool->setVisible(false);
    layout->addWidget(pnlExifTool);
    // Takes the room while no item is shown.
    layout->addStretch(0);

    pnlTag = new QWidget(this);
    pnlTag->setObjectName(QStringLiteral("pnlTag"));
    auto* tagRow = new QHBoxLayout(pnlTag);
    tagRow->setContentsMargins(8, 0, 4, 0);
    edtTag = new QLineEdit(pnlTag);
    edtTag->setObjectName(QStringLiteral("edtTag"));
    edtTag->setReadOnly(true);
    btnCopyTag = new QPushButton(UIQ("itemdetailsu.btncopytag", "Copy"), pnlTag);
    btnCopyTag->setObjectName(QStringLiteral("btnCopyTag"));
    btnCopyTag->setEnabled(false);
    tagRow->addWidget(edtTag, 1);
    tagRow->addWidget(btnCopyTag);
    layout->addWidget(pnlTag);

    FilterTimer = new QTimer(this);
    FilterTimer->setObjectName(QStringLiteral("FilterTimer"));
    FilterTimer->setInterval(200);
    // Single shot, so one pause in typing gives one filter run; edtFilterKeyUp starts the wait
    // again with each edit.
    FilterTimer->setSingleShot(true);

    PopupList = new QMenu(this);
    PopupList->setObjectName(QStringLiteral("PopupList"));
    mniCopy = PopupList->addAction(UIQ("itemdetailsu.mnicopy", "Copy"));
    mniCopyTag = PopupList->addAction(UIQ("itemdetailsu.mnicopytag", "Copy tag"));
    mniCopyTable = PopupList->addAction(UIQ("itemdetailsu.mnicopytable", "Copy table"));
    PopupList->addSeparator();
    mniChangeValue = PopupList->addAction(UIQ("itemdetailsu.mnichangevalue", "Change Exiftool value..."));

    // Sent when the user picks an entry, not when code sets the index. The call runs inside
    // Guarded because filling the tool's group can throw, and an exception must not leave a Qt
    // slot.
    connect(cbGroup, &QComboBox::activated, this, [this](int) { Guarded(this, [this] { cbGroupSelect(); }); });
    // Follows edits by the user; a text set by code does not start the timer.
    connect(edtFilter, &QLineEdit::textEdited, this, [this] { edtFilterKeyUp(); });
    connect(FilterTimer, &QTimer::timeout, this, [this] { FilterTimerTimer(); });
    // Has to come after setModel, which gives the table a new selection model; a connection made
    // earlier would listen to the old one.
    connect(lstMetadata->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { lstMetadataSelectCell(current.isValid() ? current.row() : -1); });
    // The position is in viewport coordinates, as both indexAt and the mapping below expect. The
    // cell under the pointer becomes current first, because the menu's commands work on the
    // current cell; a click beside the rows leaves the current cell as it was. PopupListPopup runs
    // before the menu opens, so the state of the change command fits that cell.
    connect(lstMetadata, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex index = lstMetadata->indexAt(at);
        if (index.isValid()) SelectCell(index.row(), index.column());
        PopupListPopup();
        PopupList->popup(lstMetadata->viewport()->mapToGlobal(at));
    });
    connect(mniCopy, &QAction::triggered, this, [this] { mniCopyClick(); });
    connect(mniCopyTag, &QAction::triggered, this, [this] { mniCopyTagClick(); });
    connect(mniCopyTable, &QAction::triggered, this, [this] { mniCopyTableClick(); });
    connect(mniChangeValue, &QAction::triggered, this, [this] { Guarded(this, [this] { mniChangeValueClick(); }); });
    connect(btnCopyTag, &QPushButton::clicked, this, [this] { btnCopyTagClick(); });
    // Shared with the worker's task, so the guard outlives this frame when a run is still going at
    // the end.
    guard_ = std::make_shared<TQueuedCallGuard>(this);
    // Puts the panel into its empty state. It comes last because it writes to widgets made above.
    SetItem(nullptr);
}

// A read still running hands its output to no one.
TfrmItemDetails::~TfrmItemDetails() { guard_->Release(); }

const TDetailsRows& TfrmItemDetails::ShownRows() const { return model_->Rows; }

// Goes by the table's current cell, which a model reset clears, so right after SetRows the answer
// is -1 until a cell is chosen again.
int TfrmItemDetails::SelectedRow() const {
    const QModelIndex i = lstMetadata->currentIndex();
    return i.isValid() ? i.row() : -1;
}

int TfrmItemDetails::SelectedColumn() const {
    const QModelIndex i = lstMetadata->currentIndex();
    return i.isValid() ? i.column() : -1;
}

// The row counts in the filtered rows, not in FRows. Moving the current cell also refreshes the
// tag field through currentChanged.
void TfrmItemDetails::SelectCell(int row, int column) {
    lstMetadata->setCurrentIndex(model_->index(row, column));
}

// The item is only pointed to, not owned, so it must stay alive until another item or null is set
// here.
void TfrmItemDetails::SetItem(TRenInfo* item) {
    // The same item again is not refreshed.
    if (item && item == FItem) return;
    // Comes before LoadItem, which may ask for a read for the new item; done afterwards, it would
    // cancel that very read.
    ForgetToolRead();
    FItem = item;
    if (!item) ShowNoItem();
    else LoadItem();
    pnlFileInfoMetdata->setVisible(item != nullptr);
}

// The group box and Groups keep their old entries here, so FillGroups can choose the same group
// again for the next item. While FItem is null, FillTable returns before it uses them.
void TfrmItemDetails::ShowNoItem() {
    FileInfoFilename->setText(UIQ("itemdetailsu.nofileselected", "Select a file to show details"));
    FileInfoFiletype->setText(QString());
    FileInfoDirectory->setText(QString());
    SetLinkLook(FileInfoFilename, false);
    SetLinkLook(FileInfoDirectory, false);
    FRows.clear();
    model_->SetRows({});
    pnlTag->setVisible(false);
    pnlExifTool->setVisible(false);
}

void TfrmItemDetails::LoadItem() {
    FileInfoFilename->setText(ToQ(PathLastPart(FItem->Filename)));
    FileInfoDirectory->setText(ToQ(FolderPart(FItem->Filename)));
    SetLinkLook(FileInfoFilename, true);
    SetLinkLook(FileInfoDirectory, true);
    static const QMimeDatabase mimes;
    // Set before FillGroups, which reads this label's text for the heading of the metadata entry.
    FileInfoFiletype->setText(mimes.mimeTypeForFile(ToQ(FItem->Filename)).comment());
    FillGroups();
    // FillTable can throw, for instance when the check of the tool's path fails. The labels and
    // the group box are already filled by then.
    Guarded(this, [this] { FillTable(); });
}

// Keeps the user's group across items by its text, as its place can differ. If "EXIF" was chosen
// and is now entry 2, then 2 is chosen; if the new item has no such entry, the first one is. The
// old text has to be read before the box is cleared.
void TfrmItemDetails::FillGroups() {
    const QString remembered = cbGroup->currentText();
    Groups = DetailsGroups(*FItem, FromQ(FileInfoFiletype->text()));
    // Clearing and adding entries would otherwise report index changes while the box and Groups do
    // not match yet. The table is filled by LoadItem afterwards, not by a signal.
    cbGroup->blockSignals(true);
    cbGroup->clear();
    int chosen = 0;
    for (size_t i = 0; i < Groups.size(); ++i) {
        cbGroup->addItem(ToQ(Groups[i].Text));
        if (!remembered.isEmpty() && ToQ(Groups[i].Text) == remembered && chosen == 0) chosen = static_cast<int>(i);
    }
    cbGroup->setCurrentIndex(Groups.empty() ? -1 : chosen);
    cbGroup->blockSignals(false);
}

// The box's index is used directly as an index into Groups, so both must keep the same order and
// length; FillGroups fills them together. An empty box has index -1 and gives false.
bool TfrmItemDetails::InExifToolGroup() const {
    const int i = cbGroup->currentIndex();
    return i >= 0 && static_cast<size_t>(i) < Groups.size() && Groups[static_cast<size_t>(i)].Kind == TDetailsGroupKind::dgExifTool;
}

void TfrmItemDetails::cbGroupSelect() { FillTable(); }

// True lets FillTable go on to GroupRows; false means the rows come later through ToolReadDone.
// The path check, the capabilities and the file list are dealt with here, before the worker
// starts, so a failure there reaches the caller at once as an exception.
bool TfrmItemDetails::EnsureExifToolValues() {
    if (FItem->ExifToolLoaded) return true;
    // A read for this item is already running or waiting. Leaving the tool's group and coming back
    // must not ask for a second one.
    if (readTicket_) return false;
    TToolRead read;
    try {
        read.Tool.CheckToolPath();
        read.Tool.EnsureCapabilities();
        TRenInfoList readList;
        read.Files = read.Tool.PrepareRead(TRenInfoList{FItem}, readList);
    } catch (const std::exception& e) {
        throw Exception(std::string("ExifTool: ") + e.what());
    }
    // Nothing for the tool to read: the item is marked so already.
    if (read.Files.empty()) return true;
    // Numbering starts at 1, since 0 stands for no read. A later read never gets the number of an
    // earlier one, which is what lets ToolReadDone tell them apart.
    read.Ticket = readTicket_ = nextTicket_++;
    // Kept to notice a rename while the tool runs: the output would then name a file the item no
    // longer has.
    readFilename_ = FItem->ShortFilename();
    // Only the newest read waits. If the user goes from item A over B to C in the tool's group
    // while A is being read, C takes the place of B, and B is never read.
    if (toolRunning_) waitingRead_ = std::move(read);
    else StartToolRead(std::move(read));
    return false;
}

// Must be called only while no run is going, as the flag set here stands for a single run. It is
// cleared by ToolReadDone, or below when the task cannot start.
void TfrmItemDetails::StartToolRead(TToolRead read) {
    toolRunning_ = true;
    // The worker gets the paths and its own tool object, never the item.
    auto task = [guard = guard_, frame = this, read = std::move(read)]() mutable {
        std::string text, error;
        try {
            text = read.Tool.RunRead(read.Files);
        } catch (const std::exception& e) {
            error = e.what();
            // ToolReadDone takes an empty error for success, so a failure without a message still
            // needs some text.
            if (error.empty()) error = "?";
        }
        // The frame pointer is only passed along by the worker and is used inside the posted call
        // alone. Text and error go by value, since the worker's own strings are gone by then.
        guard->Post([frame, ticket = read.Ticket, text = std::move(text), error = std::move(error)] {
            frame->ToolReadDone(ticket, text, error);
        });
    };
    // If the task does not start, ToolReadDone will never come. Without this clean-up the flag
    // would stay set and later reads would wait for ever.
    try {
        StartBackgroundTask(std::move(task));
    } catch (...) {
        toolRunning_ = false;
        ForgetToolRead();
        throw;
    }
}

// Ends one run in a fixed order: store the output, start the waiting read, then bring the table up
// to date. A dropped run still has to pass through here, because it is what lets the waiting read
// start.
void TfrmItemDetails::ToolReadDone(uint64_t ticket, const std::string& text, const std::string& error) {
    // Cleared first, so that the waiting read or the FillTable call below can start a new run.
    toolRunning_ = false;
    // SetItem has changed readTicket_ if the run belongs to a former item. When run 3 ends while
    // readTicket_ is 4, its output is dropped and the waiting read 4 starts.
    const bool shown = ticket != 0 && ticket == readTicket_;
    if (shown) {
        // Back to no read before FillTable is called: if the item is still not loaded, as after a
        // rename, EnsureExifToolValues can then ask again instead of taking the read for a running
        // one.
        readTicket_ = 0;
        // Values a batch read meanwhile stay; an item renamed meanwhile is read again under
        // its new name. A run that raised leaves the item unread, to be read when asked again.
        if (error.empty() && FItem && !FItem->ExifToolLoaded && FItem->ShortFilename() == readFilename_)
            TExifToolUtil::FinishRead(text, {FItem});
    }
    if (waitingRead_) {
        // Moving out of an optional does not empty it, hence the reset in the next step.
        TToolRead next = std::move(*waitingRead_);
        waitingRead_.reset();
        // A waiting read whose ticket is no longer current is thrown away instead of being run.
        if (next.Ticket == readTicket_) StartToolRead(std::move(next));
    }
    if (!shown) return;
    Guarded(this, [&] {
        if (error.empty()) {
            // The user may have gone to another group meanwhile. The values are then kept in the
            // item, and the table stays as it is.
            if (InExifToolGroup()) FillTable();
            return;
        }
        // Not FillTable: it would start the read again at once.
        if (InExifToolGroup()) ShowRows();
        // The worker handed its failure over as text; it becomes an exception again here, after
        // the table has been brought up to date.
        throw Exception("ExifTool: " + error);
    });
}

// toolRunning_ is left alone, because the worker may still be busy and a second run must not start
// beside it; ToolReadDone clears it.
void TfrmItemDetails::ForgetToolRead() {
    // The shown item changes: a run still going is not waited for, and its output dropped.
    readTicket_ = 0;
    readFilename_.clear();
    waitingRead_.reset();
}

// Makes FRows anew for the chosen group. Filtering is left to ShowRows, so this is needed only
// when the group or the item's values change.
void TfrmItemDetails::FillTable() {
    ++LoadCount;
    const bool exifGroup = InExifToolGroup();
    pnlExifTool->setVisible(exifGroup);
    lblExifToolWebsite->SetLinkColor(TAppGuiHelper::IsDarkMode() ? palette().color(QPalette::WindowText) : QColor(Qt::blue),
                                     true);
    // Emptied before the steps that can return early or throw, so no rows of the former group
    // remain.
    FRows.clear();
    // The destructor shows the rows on each way out: the early returns, the normal end and an
    // exception. Leaving early therefore shows the message page, not an old table.
    struct TShowAtEnd {
        TfrmItemDetails& f;
        ~TShowAtEnd() { f.ShowRows(); }
    } atEnd{*this};
    const int i = cbGroup->currentIndex();
    if (!FItem || i < 0 || static_cast<size_t>(i) >= Groups.size()) return;
    // The rows come when the tool's read ends.
    if (exifGroup && !EnsureExifToolValues()) return;
    FRows = GroupRows(*FItem, Groups[static_cast<size_t>(i)], *FTagParser);
}

// Needs FRows to be final, and reads the filter field each time. With no rows at all the message
// says whether reading is turned off for this kind of item or there is just no data.
void TfrmItemDetails::ShowRows() {
    model_->SetRows(FRows.empty() ? TDetailsRows() : FilterRows(FRows, FromQ(edtFilter->text())));
    if (FRows.empty()) {
        const TConfig& cfg = Config();
        const bool off = FItem && ((FItem->IsImage && cfg.ImageDontAnalyze) || (FItem->IsVideo && cfg.VideoDontAnalyze) ||
                                   (FItem->IsAudio && cfg.MusicDontAnalyze) ||
                                   (FItem->IsDocument && cfg.DocumentDontAnalyze));
        // Nothing is said while the tool still reads.
        if (ExifToolReading() && InExifToolGroup()) lblMsg->clear();
        else lblMsg->setText(ToQ(off ? lang::txtmetadataoff() : lang::txtnodata()));
    }
    // Goes by FRows, not by the filtered rows: a filter without a hit leaves an empty table in
    // view, as the "no data" message would be wrong for a group that has rows.
    const bool grid = !FRows.empty();
    pnlGridOrMsg->setCurrentWidget(grid ? static_cast<QWidget*>(lstMetadata) : pnlMsg);
    pnlTag->setVisible(grid);
    // The model reset drops the current cell without a currentChanged signal, so the tag field has
    // to be brought up to date by hand. No row is current at this point, so the tag is emptied.
    lstMetadataSelectCell(SelectedRow());
}

// Each edit starts the 200 ms anew: edits at 0, 100 and 200 ms lead to one filter run at 400 ms.
void TfrmItemDetails::edtFilterKeyUp() {
    FilterTimer->stop();
    FilterTimer->start();
}

// Runs the filter over the FRows already held; no reader or tool is asked, and LoadCount stays the
// same.
void TfrmItemDetails::FilterTimerTimer() {
    FilterTimer->stop();
    ShowRows();
}

// The row counts in the filtered rows. A row outside them, -1 included, empties the tag field and
// turns the copy button off.
void TfrmItemDetails::lstMetadataSelectCell(int row) {
    std::string tag;
    const TDetailsRows& rows = model_->Rows;
    if (row >= 0 && static_cast<size_t>(row) < rows.size())
        tag = RowTagText(InExifToolGroup(), rows[static_cast<size_t>(row)].first, rows[static_cast<size_t>(row)].second);
    edtTag->setText(ToQ(tag));
    btnCopyTag->setEnabled(!tag.empty());
}

// Changing a value is offered only in the tool's group and only for a field the tool lists as
// writable. Names are compared in lower case, so "Artist" matches "artist".
void TfrmItemDetails::PopupListPopup() {
    bool writable = false;
    const int row = SelectedRow();
    if (InExifToolGroup() && row >= 0) {
        const std::string name = AsciiLowerCase(model_->Rows[static_cast<size_t>(row)].first);
        TExifToolUtil tool;
        for (const std::string& field : tool.GetWritableFields())
            if (AsciiLowerCase(field) == name) writable = true;
    }
    mniChangeValue->setEnabled(writable);
}

void TfrmItemDetails::mniCopyClick() {
    const int row = SelectedRow();
    const int col = SelectedColumn();
    if (row < 0 || col < 0) return;
    const TDetailsRow& r = model_->Rows[static_cast<size_t>(row)];
    QGuiApplication::clipboard()->setText(ToQ(TrimControls(col == 0 ? r.first : r.second)));
}

void TfrmItemDetails::btnCopyTagClick() {
    if (!edtTag->text().isEmpty()) QGuiApplication::clipboard()->setText(edtTag->text());
}

void TfrmItemDetails::mniCopyTagClick() {
    btnCopyTagClick();
    lstMetadata->setFocus();
}

// Copies all rows of the group, also those hidden by the filter, whereas the other copy commands
// work on the shown rows.
void TfrmItemDetails::mniCopyTableClick() { QGuiApplication::clipboard()->setText(ToQ(RowsTableText(FRows))); }

// Writes a new value through the tool and then reads the item's values back. Success is judged by
// the value read back; the result of WriteTag only picks the error text.
void TfrmItemDetails::mniChangeValueClick() {
    const int row = SelectedRow();
    if (!FItem || row < 0) return;
    // Copies, not references, because the model's rows are replaced when the table is filled
    // again.
    const std::string name = model_->Rows[static_cast<size_t>(row)].first;
    const std::string value = model_->Rows[static_cast<size_t>(row)].second;
    if (name.empty() || value.empty()) return;
    std::string caption = FromQ(PlainMenuText(mniChangeValue->text()));
    // Removes all dots, so the menu text "Change Exiftool value..." gives the title "Change
    // Exiftool value".
    caption.erase(std::remove(caption.begin(), caption.end(), '.'), caption.end());
    std::string text = value;
    // The same string carries the old value in and the entry out. An unchanged entry ends here, so
    // the file is not written for nothing.
    if (!Prompts().InputBox(this, caption, name + ":", text) || text == value) return;
    TExifToolUtil tool;
    const bool written = tool.WriteTag(FItem->Filename, name, text);
    FItem->ReloadExifToolData();
    if (FItem->ExifToolValue(name) == text) {
        // Noted before the table is filled again, so the user can be put back at the same place
        // afterwards.
        const int top = lstMetadata->verticalScrollBar()->value();
        FItem->RecreateMetaReader();
        FItem->ReadFileInfo();
        FillTable();
        // Fewer rows may be shown now, for example when the new value no longer matches the
        // filter, so the old row is checked first. Column 1 is the value.
        if (row < model_->rowCount()) SelectCell(row, 1);
        lstMetadata->verticalScrollBar()->setValue(top);
    } else {
        Prompts().MessageBox(this, AppTitle(), written ? lang::err_fieldwriteerror() : lang::err_fieldwritefailed(),
                             TMsgDlgType::mtError, mbOK);
    }
}

void TfrmItemDetails::FileInfoFilenameClick() {
    if (FItem) Prompts().OpenUrl(FItem->Filename);
}

void TfrmItemDetails::FileInfoDirectoryClick() {
    const std::string folder = FromQ(FileInfoDirectory->text());
    // No link for the root folder.
    if (FItem && !folder.empty() && folder != "/") Prompts().OpenUrl(folder);
}

// A click on the type opens the item's folder, not the file itself.
void TfrmItemDetails::FileInfoFiletypeClick() {
    if (FItem) Prompts().OpenUrl(FolderPart(FItem->Filename));
}

void TfrmItemDetails::lblExifToolWebsiteClick() { Prompts().OpenUrl(kExifToolWebsite); }

}  // namespace morv
