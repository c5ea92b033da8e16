/*
 * Loads a CSV file, shows it as a table and on OK hands its rows to the items. Work runs in two
 * stages, each started through its own timer: the file name or encoding leads to
 * LoadFileTimerTimer, which fills Lines, while the separator or header box leads to
 * ParseFileTimerTimer, which reuses those lines. Both end in Parse, which rebuilds data_, the
 * preview, the OK button and the status text. The preview model holds only a pointer to data_, so
 * it is detached while the table is rewritten.
 */
#include "CSVImportDataU.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <sys/stat.h>

#include "DeferTimer.h"
#include "FormRows.h"
#include "GuiHelper.h"
#include "MorvApplication.h"
#include "PromptService.h"
#include "QtText.h"
#include "lang.h"
#include "uConfig.h"

namespace morv {

// ---- TCsvDataModel ------------------------------------------------------------------

void TCsvDataModel::Reset(const TCsvData* data) {
    // The pointer changes between the begin and end calls so that attached views drop their old
    // indexes. A null pointer is allowed and makes the table empty, which Parse uses while it
    // rebuilds the data.
    beginResetModel();
    data_ = data;
    endResetModel();
}

// The table is flat: a valid parent means the view is asking for the children of a row, and there
// are none.
int TCsvDataModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !data_ ? 0 : static_cast<int>(data_->Rows.size());
}

int TCsvDataModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || !data_ ? 0 : static_cast<int>(data_->Columns.size());
}

QVariant TCsvDataModel::data(const QModelIndex& index, int role) const {
    if (!data_ || !index.isValid() || role != Qt::DisplayRole) return {};
    const auto& row = data_->Rows[static_cast<size_t>(index.row())];
    const auto c = static_cast<size_t>(index.column());
    // Rows may be shorter than the column count. With three columns and a row of two fields, the
    // third cell is shown empty instead of reading past the end of the row.
    return c < row.size() ? ToQ(row[c]) : QString();
}

QVariant TCsvDataModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (!data_ || orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    if (section < 0 || static_cast<size_t>(section) >= data_->Columns.size()) return {};
    return ToQ(data_->Columns[static_cast<size_t>(section)]);
}

// ---- TfrmCSVImportData --------------------------------------------------------------

TfrmCSVImportData::TfrmCSVImportData(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmCSVImportData"));
    setWindowTitle(UIQ("csvimportdatau.caption", "CSV Import Data"));
    TAppGuiHelper::SetHelpKeyword(*this, "csvdataimport");
    resize(640, 480);
    auto* layout = new QVBoxLayout(this);
    BuildFileRows(*layout);
    BuildPreview(*layout);
    AddButtonRow(*this, *layout,
                 {{&btnOK, "btnOK", UIQ("csvimportdatau.btnok", "&Import"), true},
                  {&btnCancel, "btnCancel", UIQ("csvimportdatau.btncancel", "Cancel")}});
    btnOK->setEnabled(false);

    // The handlers stop their timer themselves, so one burst of edits leads to one load or parse.
    LoadFileTimer = new TDeferTimer(this, 250, [this] { LoadFileTimerTimer(); });
    ParseFileTimer = new TDeferTimer(this, 250, [this] { ParseFileTimerTimer(); });

    // FormCreate
    TAppGuiHelper::RestoreWindowSize(*this);
    // The entries must exist before LoadSettings, which checks the stored index against their
    // count. Their order matters as well, because the index is what is saved and what
    // FileEncodingFromIndex receives.
    for (const char* e : {"UTF-8", "UTF-16", "ANSI", "ASCII"}) cbEncoding->addItem(QString::fromLatin1(e));
    LoadSettings();
    // Connected last, so that filling in the settings does not start the timers.
    ConnectControls();
}

void TfrmCSVImportData::LoadSettings() {
    const TConfig& cfg = Config();
    edtColumnSeparator->setText(ToQ(cfg.CsvImportSeparator));
    chkFirstLineHeader->setChecked(cfg.CsvImportHeader);
    const int enc = cfg.CsvImportEncoding;
    // A stored index outside the list falls back to the first entry: with four encodings, 3 is
    // kept while 4 or -1 becomes 0.
    cbEncoding->setCurrentIndex(enc >= 0 && enc < cbEncoding->count() ? enc : 0);
}

void TfrmCSVImportData::ConnectControls() {
    connect(btnFilename, &QPushButton::clicked, this, [this] { btnFilenameClick(); });
    connect(edtFilename, &QLineEdit::textChanged, this, [this] { edtFilenameChange(); });
    // A new encoding changes how the bytes are decoded, so the file has to be read again, just as
    // for a new name. The separator and the header box below only need the lines already in
    // memory.
    connect(cbEncoding, &QComboBox::currentIndexChanged, this, [this] { edtFilenameChange(); });
    connect(edtColumnSeparator, &QLineEdit::textChanged, this, [this] { ControlChange(); });
    connect(chkFirstLineHeader, &QCheckBox::toggled, this, [this] { ControlChange(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

void TfrmCSVImportData::BuildFileRows(QBoxLayout& layout) {
    auto* rows = new QFormLayout;
    edtFilename = new QLineEdit(this);
    edtFilename->setObjectName(QStringLiteral("edtFilename"));
    btnFilename = NewBrowseButton(*this, "btnFilename");
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(edtFilename, 1);
    fileRow->addWidget(btnFilename);
    rows->addRow(UIQ("csvimportdatau.lblfilename", "Filename:"), fileRow);
    edtColumnSeparator = new QLineEdit(QStringLiteral(";"), this);
    edtColumnSeparator->setObjectName(QStringLiteral("edtColumnSeparator"));
    // At most one character can be typed, but the field can also be empty; Parse passes the text
    // through CsvSeparator before using it.
    edtColumnSeparator->setMaxLength(1);
    edtColumnSeparator->setMaximumWidth(60);
    rows->addRow(UIQ("csvimportdatau.lblcolumnseparator", "Column separator:"), edtColumnSeparator);
    chkFirstLineHeader = new QCheckBox(UIQ("csvimportdatau.chkfirstlineheader", "First line is header"), this);
    chkFirstLineHeader->setObjectName(QStringLiteral("chkFirstLineHeader"));
    rows->addRow(QString(), chkFirstLineHeader);
    cbEncoding = new QComboBox(this);
    cbEncoding->setObjectName(QStringLiteral("cbEncoding"));
    rows->addRow(UIQ("csvimportdatau.lblencoding", "File encoding:"), cbEncoding);
    layout.addLayout(rows);
}

void TfrmCSVImportData::BuildPreview(QBoxLayout& layout) {
    lblDesc = new QLabel(UIQ("csvimportdatau.lbldesc", "After import the values will be available through the <Csv:X> tag"),
                         this);
    lblDesc->setObjectName(QStringLiteral("lblDesc"));
    // The text contains a tag in angle brackets, which automatic format detection could take for
    // markup and hide.
    lblDesc->setTextFormat(Qt::PlainText);
    layout.addWidget(lblDesc);
    lstCSV = new QTreeView(this);
    lstCSV->setObjectName(QStringLiteral("lstCSV"));
    lstCSV->setRootIsDecorated(false);
    // Lets the view measure one row and reuse its height, which keeps large tables quick to show.
    lstCSV->setUniformRowHeights(true);
    lstCSV->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstCSV->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstCSV->header()->setDefaultSectionSize(170);
    lstCSV->header()->setStretchLastSection(false);
    model_ = new TCsvDataModel(lstCSV);
    lstCSV->setModel(model_);
    layout.addWidget(lstCSV, 1);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    // The status can contain a path or an exception text, which must appear literally and not be
    // read as markup.
    lblStatus->setTextFormat(Qt::PlainText);
    lblStatus->setWordWrap(true);
    layout.addWidget(lblStatus);
}

// These three settings are also the ones TfrmCSVImport reads and writes, so a choice made in
// either dialog is the starting value of the other.
TfrmCSVImportData::~TfrmCSVImportData() {
    TConfig& cfg = Config();
    cfg.CsvImportSeparator = FromQ(edtColumnSeparator->text());
    cfg.CsvImportHeader = chkFirstLineHeader->isChecked();
    cfg.CsvImportEncoding = cbEncoding->currentIndex();
    try {
        cfg.Save();
    } catch (...) {
        // A settings file that cannot be written must not end the dialog's owner.
    }
}

void TfrmCSVImportData::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    TAppGuiHelper::AdjustButtons(*this);
    TAppGuiHelper::ArrangeDialogButtons(btnOK, btnCancel);
}

// Also reached by Escape and by closing the window, since QDialog routes both through reject, so
// the size is stored on those paths as well.
void TfrmCSVImportData::done(int r) {
    TAppGuiHelper::SaveWindowSize(*this);
    QDialog::done(r);
}

void TfrmCSVImportData::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        TAppGuiHelper::ShowContextHelp(this, focusWidget());
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmCSVImportData::btnFilenameClick() {
    TFileDialogRequest r;
    r.Filter = "*.csv|*.csv|*.*|*.*";
    r.DefaultExt = ".csv";
    r.FileName = FromQ(edtFilename->text());
    const std::vector<std::string> chosen = Prompts().OpenFiles(this, r);
    // Only the first chosen file counts. Setting the text triggers edtFilenameChange, so the load
    // takes the same delayed path as typing; choosing the name already in the field emits no
    // change and loads nothing.
    if (!chosen.empty()) edtFilename->setText(ToQ(chosen.front()));
}

void TfrmCSVImportData::edtFilenameChange() { LoadFileTimer->Restart(); }

void TfrmCSVImportData::ControlChange() { ParseFileTimer->Restart(); }

// Lines and the note are cleared first, so every failure below leaves an empty table and, where
// there is one, the new reason. Load problems go to the status label rather than a message box,
// which would interrupt someone still typing a path.
void TfrmCSVImportData::LoadFileTimerTimer() {
    LoadFileTimer->stop();
    Lines.clear();
    loadNote_.clear();
    const std::string path = FromQ(edtFilename->text());
    struct stat st {};
    if (!path.empty()) {
        // A folder passes the existence test of stat but cannot be read as a file, so it gets the
        // same message as a missing one.
        if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
            loadNote_ = lang::msg_error_filenotfound() + ": " + path;
        } else {
            try {
                bool replaced = false;
                Lines = LoadCsvLines(path, FileEncodingFromIndex(cbEncoding->currentIndex()), &replaced);
                // Invalid bytes do not reject the file: the lines stay in use, and the note only
                // warns that the encoding may be the wrong choice.
                if (replaced)
                    loadNote_ = UIText("csvimportdatau.badbytes",
                                       "Some bytes are not valid in the chosen encoding; they are shown as \xEF\xBF\xBD.");
            } catch (const std::exception& e) {
                loadNote_ = e.what();
            }
        }
    }
    // Reached on every path, also for an empty name, so the preview and the OK button never keep
    // the state of an earlier file.
    Parse();
}

void TfrmCSVImportData::ParseFileTimerTimer() {
    ParseFileTimer->stop();
    Parse();
}

void TfrmCSVImportData::Parse() {
    std::string error;
    // The view must not read data_ while ParseCsvData rewrites it, so the model shows an empty
    // table until the new one is complete.
    model_->Reset(nullptr);
    try {
        ParseCsvData(Lines, CsvSeparator(FromQ(edtColumnSeparator->text())), chkFirstLineHeader->isChecked(), data_);
    } catch (const ECsvTooManyColumns& e) {
        // The text is kept until the end of the method, so the preview, button and status are up
        // to date before the message box opens.
        error = e.what();
    }
    model_->Reset(&data_);
    // Import needs at least one row and one column; a file with only a header line gives no rows
    // and leaves the button off.
    btnOK->setEnabled(!data_.Rows.empty() && !data_.Columns.empty());
    // Without lines only the load note is shown. With 12 rows the text is "Rows: 12", and a note,
    // if present, follows after a full stop.
    std::string status = loadNote_;
    if (!Lines.empty()) {
        const std::string rows = UIText("csvimportdatau.rows", "Rows") + ": " + std::to_string(data_.Rows.size());
        status = status.empty() ? rows : rows + ". " + status;
    }
    lblStatus->setText(ToQ(status));
    if (!error.empty()) TMorvApplication::ShowErrorBox(error);
}

// Items may be empty, in which case nothing is assigned and the caller can still read the result
// through Table().
void TfrmCSVImportData::btnOKClick() {
    AssignCsvValues(data_, Items);
    done(mrOK);
}

void TfrmCSVImportData::AssignCsvValues(const TCsvData& data, const TRenInfoList& items) {
    // The shorter side sets the limit: 5 rows and 3 items give n = 3, so rows 0 to 2 are used; no
    // rows or no items make the loop do nothing.
    const size_t n = std::min(data.Rows.size(), items.size());
    for (size_t i = 0; i < n; ++i) items[i]->SetCsvValues(data.Rows[i]);
}

}  // namespace morv
