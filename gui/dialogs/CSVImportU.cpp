/*
 * Reads a CSV file of original and, optionally, new file names, previews each row with a status
 * and lets single rows be ticked for import. A change of file or encoding reloads Lines, while
 * other options only parse them again; both paths run through a timer and end in Parse, which
 * hands new rows to the model. The model owns the rows and their ticks, reports each tick back
 * through OnCheckChanged, and asks the form for the status text. After OK the caller collects the
 * ticked rows as two parallel lists from GetOriginalFilenames and GetNewFilenames.
 */
#include "CSVImportU.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include "AddDirU.h"
#include "DeferTimer.h"
#include "FormRows.h"
#include "GuiHelper.h"
#include "JsonUtil.h"
#include "PlatformUtils.h"
#include "PromptService.h"
#include "QtText.h"
#include "lang.h"
#include "uConfig.h"

namespace morv {

namespace {

// Prefixes the key of this dialog's texts: "caption" is looked up as "csvimportu.caption", with
// the English text passed along beside it.
QString T(const char* control, const char* english) { return UIQ(std::string("csvimportu.") + control, english); }

constexpr int kDeferMs = 250;

}  // namespace

// The preview rows: original, new name and status; a row can be checked when it has an
// original name and its line was valid.
class TCsvImportModel : public QAbstractTableModel {
public:
    // The form is both the QObject parent and the source of the status texts, so the model depends
    // on the form's members for as long as a view queries it.
    TCsvImportModel(TfrmCSVImport& form) : QAbstractTableModel(&form), form_(form) {}

    std::vector<TCsvImportRow> Rows;
    std::function<void()> OnCheckChanged;

    // Replaces all the rows at once, including their ticks: after a new parse the ticks are those
    // the parser set, and changes made by hand are gone.
    void SetRows(std::vector<TCsvImportRow> rows) {
        beginResetModel();
        Rows = std::move(rows);
        endResetModel();
    }
    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(Rows.size());
    }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 3; }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
        switch (section) {
            case 0: return T("lstcsv.original", "Original filename");
            case 1: return T("lstcsv.new", "New filename");
            default: return T("lstcsv.status", "Status");
        }
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // Only the first column carries a check box, and only a checkable row lets the user change
        // it.
        if (index.column() == 0 && Checkable(Rows[static_cast<std::size_t>(index.row())]))
            f |= Qt::ItemIsUserCheckable;
        return f;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        const TCsvImportRow& r = Rows[static_cast<std::size_t>(index.row())];
        switch (role) {
            case Qt::DisplayRole:
                if (index.column() == 0) return ToQ(r.OriginalName);
                if (index.column() == 1) return ToQ(r.NewName);
                return ToQ(form_.StatusText(r));
            // A state is returned for every row, so a row that cannot be checked still shows its
            // box but refuses the click.
            case Qt::CheckStateRole:
                if (index.column() == 0) return r.Checked ? Qt::Checked : Qt::Unchecked;
                return {};
            // Order matters: an unticked row is grey in all its columns, even when its file was
            // not found. The error colour is left for the status cell of a ticked row, where the
            // missing file affects the import.
            case Qt::ForegroundRole:
                if (!r.Checked || r.OriginalName.empty()) return QColor(Qt::gray);
                if (index.column() == 2 && r.Status == TCsvImportStatus::NotFound) return ItemErrorColor;
                return {};
            default: return {};
        }
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (role != Qt::CheckStateRole || index.column() != 0) return false;
        TCsvImportRow& r = Rows[static_cast<std::size_t>(index.row())];
        // flags() only restrains the view; this test also holds for direct calls, so an invalid
        // line or an empty name cannot be ticked this way.
        if (!Checkable(r)) return false;
        r.Checked = value.toInt() == Qt::Checked;
        // The tick is in column 0, but it changes the grey colouring of the whole row, so columns
        // 0 to 2 are all reported as changed.
        emit dataChanged(this->index(index.row(), 0), this->index(index.row(), 2));
        if (OnCheckChanged) OnCheckChanged();
        return true;
    }

private:
    // The single rule behind both flags() and setData(), so what the view offers and what the
    // model accepts cannot drift apart. A file that was not found remains checkable.
    static bool Checkable(const TCsvImportRow& r) {
        return r.Status != TCsvImportStatus::Invalid && !r.OriginalName.empty();
    }
    TfrmCSVImport& form_;
};

TfrmCSVImport::TfrmCSVImport(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmCSVImport"));
    setWindowTitle(T("caption", "CSV Import"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    TAppGuiHelper::SetHelpKeyword(*this, "csvimport");
    auto* layout = new QVBoxLayout(this);
    BuildFileRows(*layout);
    BuildList(*layout);
    AddButtonRow(*this, *layout,
                 {{&btnOK, nullptr, T("btnok", "&Import"), true}, {&btnCancel, nullptr, T("btncancel", "Cancel")}});
    // Stays off until a parse or a tick leaves at least one checked row; see UpdateOK.
    btnOK->setEnabled(false);
    LoadFileTimer = new TDeferTimer(this, kDeferMs, [this] { LoadFileTimerTimer(); });
    ParseFileTimer = new TDeferTimer(this, kDeferMs, [this] { ParseFileTimerTimer(); });

    // FormCreate
    resize(640, 520);
    TAppGuiHelper::RestoreWindowSize(*this);
    // Filled before LoadSettings selects an entry by index. The order has to match
    // FileEncodingFromIndex, and the range check in LoadSettings counts on exactly these four
    // entries.
    for (const char* e : {"UTF-8", "UTF-16", "ANSI", "ASCII"}) cbEncoding->addItem(QString::fromLatin1(e));
    LoadSettings();
    // Comes after LoadSettings so that filling the controls does not start a parse.
    ConnectControls();
}

void TfrmCSVImport::LoadSettings() {
    const TConfig& cfg = Config();
    edtBaseFolder->setText(ToQ(cfg.CsvImportBaseFolder));
    // The stored text goes through the same function that Parse uses, so the field shows the
    // separator that will really be applied.
    edtColumnSeparator->setText(ToQ(CsvSeparator(cfg.CsvImportSeparator)));
    chkFirstLineHeader->setChecked(cfg.CsvImportHeader);
    udOrginalFilenameColumn->setValue(cfg.CsvImportColumnOriginal);
    udNewFilenameColumn->setValue(cfg.CsvImportColumnNew);
    // Anything outside 0 to 3 in the stored settings selects the first encoding.
    cbEncoding->setCurrentIndex(cfg.CsvImportEncoding >= 0 && cfg.CsvImportEncoding < 4 ? cfg.CsvImportEncoding : 0);
}

void TfrmCSVImport::ConnectControls() {
    // File name and encoding decide what the lines contain, so they start the load timer. The
    // controls connected to the parse timer only change how those lines are interpreted; the base
    // folder is among them because it is one of the parser's options.
    connect(edtFilename, &QLineEdit::textChanged, this, [this] { LoadFileTimer->Restart(); });
    connect(cbEncoding, &QComboBox::currentIndexChanged, this, [this] { LoadFileTimer->Restart(); });
    for (QLineEdit* e : {edtColumnSeparator, edtBaseFolder})
        connect(e, &QLineEdit::textChanged, this, [this] { ParseFileTimer->Restart(); });
    for (QSpinBox* s : {udOrginalFilenameColumn, udNewFilenameColumn})
        connect(s, &QSpinBox::valueChanged, this, [this] { ParseFileTimer->Restart(); });
    connect(chkFirstLineHeader, &QCheckBox::toggled, this, [this] { ParseFileTimer->Restart(); });
    connect(btnFilename, &QPushButton::clicked, this, [this] { btnFilenameClick(); });
    connect(btnBaseFolder, &QPushButton::clicked, this, [this] { btnBaseFolderClick(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { done(mrOK); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

void TfrmCSVImport::BuildFileRows(QBoxLayout& layout) {
    auto* grid = new QGridLayout;
    edtFilename = new QLineEdit(this);
    btnFilename = NewBrowseButton(*this);
    edtColumnSeparator = new QLineEdit(this);
    edtColumnSeparator->setMaxLength(1);
    edtColumnSeparator->setMaximumWidth(40);
    udOrginalFilenameColumn = new QSpinBox(this);
    udOrginalFilenameColumn->setRange(1, 2048);
    udNewFilenameColumn = new QSpinBox(this);
    // The column numbers shown to the user start at 1. This one can also be 0, because the new
    // name is optional; the original name always needs a column.
    udNewFilenameColumn->setRange(0, 2048);
    edtBaseFolder = new QLineEdit(this);
    btnBaseFolder = NewBrowseButton(*this);
    chkFirstLineHeader = new QCheckBox(T("chkfirstlineheader", "First line is header"), this);
    cbEncoding = new QComboBox(this);
    // Label (none: the field alone), field, its column span, the button after it.
    struct TRow {
        QString Caption;
        QWidget* Field;
        int Span;
        QWidget* Button;
    };
    // The table drives the layout loop below, so a new field needs one entry here and no position
    // numbers.
    const TRow rows[] = {
        {T("lblfilename", "Filename:"), edtFilename, 2, btnFilename},
        {T("lblcolumnseparator", "Delimiter:"), edtColumnSeparator, 1, nullptr},
        {T("lbloriginalfilenamecolumn", "Column for original filename:"), udOrginalFilenameColumn, 1, nullptr},
        {T("lblnewfilenamecolumn", "Column for new filename: (optional)"), udNewFilenameColumn, 1, nullptr},
        {T("lblbasefolder", "Base folder for original files:"), edtBaseFolder, 2, btnBaseFolder},
        {QString(), chkFirstLineHeader, 2, nullptr},
        {T("lblencoding", "File encoding:"), cbEncoding, 1, nullptr},
    };
    int row = 0;
    for (const TRow& r : rows) {
        // A default-constructed QString is null, which marks a row without a label; the check box
        // has its own caption.
        if (!r.Caption.isNull()) grid->addWidget(new QLabel(r.Caption, this), row, 0);
        // Fields start in column 1. A span of 2 covers columns 1 and 2, so the file name field
        // ends just before its browse button in column 3.
        grid->addWidget(r.Field, row, 1, 1, r.Span);
        if (r.Button) grid->addWidget(r.Button, row, 3);
        ++row;
    }
    // Only column 2 takes the spare width, so the two path fields grow with the window while the
    // fields with a span of 1 do not.
    grid->setColumnStretch(2, 1);
    layout.addLayout(grid);
}

void TfrmCSVImport::BuildList(QBoxLayout& layout) {
    lstCSV = new QTreeView(this);
    lstCSV->setRootIsDecorated(false);
    lstCSV->setUniformRowHeights(true);
    lstCSV->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstCSV->setEditTriggers(QAbstractItemView::NoEditTriggers);
    model_ = new TCsvImportModel(*this);
    // Ticking a row by hand does not go through Parse, so the model has to trigger the check of
    // the OK button itself.
    model_->OnCheckChanged = [this] { UpdateOK(); };
    lstCSV->setModel(model_);
    lstCSV->header()->resizeSection(0, 220);
    lstCSV->header()->resizeSection(1, 180);
    layout.addWidget(lstCSV, 1);
}

// Runs after OK and Cancel alike, so the options are remembered in both cases. The save is wrapped
// because an exception must not leave a destructor. The separator, header and encoding settings
// are shared with TfrmCSVImportData.
TfrmCSVImport::~TfrmCSVImport() {
    TConfig& cfg = Config();
    cfg.CsvImportBaseFolder = FromQ(edtBaseFolder->text());
    cfg.CsvImportSeparator = FromQ(edtColumnSeparator->text());
    cfg.CsvImportHeader = chkFirstLineHeader->isChecked();
    cfg.CsvImportColumnOriginal = udOrginalFilenameColumn->value();
    cfg.CsvImportColumnNew = udNewFilenameColumn->value();
    cfg.CsvImportEncoding = cbEncoding->currentIndex();
    try {
        cfg.Save();
    } catch (const std::exception& e) {
        TAppGuiHelper::ShowError(e.what());
    }
    // The view asks the model (which reads this form's texts) while the dialog base hides
    // it, after this form's members are gone: it lets go of the model first.
    lstCSV->setModel(nullptr);
}

void TfrmCSVImport::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A dialog can be shown more than once, but the set-up in FormShow is wanted only the first
    // time.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TfrmCSVImport::closeEvent(QCloseEvent* event) {
    TAppGuiHelper::SaveWindowSize(*this);
    QDialog::closeEvent(event);
}

void TfrmCSVImport::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        TAppGuiHelper::ShowContextHelp(this, focusWidget());
        return;
    }
    QDialog::keyPressEvent(event);
}

// The two status texts are fetched once and kept, because StatusText is called for each visible
// row whenever the list is painted.
void TfrmCSVImport::FormShow() {
    StatusFound = lang::Text(lang::Id::err_100);
    StatusNotFound = lang::Text(lang::Id::err_107);
    TAppGuiHelper::AdjustButtons(*this);
    TAppGuiHelper::ArrangeDialogButtons(btnOK, btnCancel);
}

std::string TfrmCSVImport::StatusText(const TCsvImportRow& row) const {
    switch (row.Status) {
        case TCsvImportStatus::Found: return StatusFound;
        case TCsvImportStatus::NotFound: return StatusNotFound;
        case TCsvImportStatus::Invalid: {
            return FormatCounts(UIText("csvimportu.txtinvalidline", "Line %d is not valid in the chosen encoding"),
                                {row.Line});
        }
        case TCsvImportStatus::None: break;
    }
    return {};
}

void TfrmCSVImport::btnFilenameClick() {
    TFileDialogRequest r;
    r.FileName = FromQ(edtFilename->text());
    r.DefaultExt = ".csv";
    r.Filter = "*.csv|*.csv|*.*|*.*";
    const std::vector<std::string> chosen = Prompts().OpenFiles(this, r);
    // Cancelling returns an empty list and leaves the field alone. A new name reaches the load
    // timer through textChanged, exactly as if it had been typed.
    if (!chosen.empty()) edtFilename->setText(ToQ(chosen.front()));
}

void TfrmCSVImport::btnBaseFolderClick() {
    const std::string folder = TAddDir::SelectExistingFolder(FromQ(edtBaseFolder->text()), this);
    // An empty result means no folder was picked, so the current base folder is kept.
    if (!folder.empty()) edtBaseFolder->setText(ToQ(folder));
}

// Lines is emptied before anything is read, so an empty or missing path gives an empty preview
// instead of the rows of the previous file.
void TfrmCSVImport::LoadFileTimerTimer() {
    LoadFileTimer->stop();
    Lines.clear();
    const std::string path = FromQ(edtFilename->text());
    if (!path.empty() && TPlatformUtils::FileExists(path)) {
        try {
            Lines = DecodeCsvLines(LoadTextFile(path), FileEncodingFromIndex(cbEncoding->currentIndex()));
        } catch (const std::exception&) {
            Lines.clear();  // an unreadable file previews as empty, like a missing one
        }
    }
    // Called whether or not the load succeeded, so the list and the OK button always match the
    // present content of Lines.
    Parse();
}

void TfrmCSVImport::ParseFileTimerTimer() {
    ParseFileTimer->stop();
    Parse();
}

// Collects the present state of the controls into one options value and replaces the preview with
// the parser's result. It reads nothing from disk for the CSV itself, so the parse timer can use
// it without a reload.
void TfrmCSVImport::Parse() {
    TCsvImportOptions o;
    o.Separator = CsvSeparator(FromQ(edtColumnSeparator->text()));
    o.OriginalColumn = udOrginalFilenameColumn->value();
    o.NewColumn = udNewFilenameColumn->value();
    o.Header = chkFirstLineHeader->isChecked();
    o.BaseFolder = FromQ(edtBaseFolder->text());
    o.IsFolders = IsFolders;
    model_->SetRows(ParseCsvImportRows(Lines, o));
    // SetRows does not call OnCheckChanged, so the button has to be brought up to date here.
    UpdateOK();
}

// One ticked row is enough to import, so the search stops at the first; an empty list disables the
// button.
void TfrmCSVImport::UpdateOK() {
    bool any = false;
    for (const TCsvImportRow& r : model_->Rows)
        if (r.Checked) {
            any = true;
            break;
        }
    btnOK->setEnabled(any);
}

const std::vector<TCsvImportRow>& TfrmCSVImport::Rows() const { return model_->Rows; }

// Rebuilds the list from the rows ticked now, each name completed with the base folder currently
// in the field. The reference points to a member, so its content changes with the next call; copy
// it if it has to last.
const std::vector<std::string>& TfrmCSVImport::GetOriginalFilenames() {
    OriginalNames.clear();
    const std::string base = FromQ(edtBaseFolder->text());
    for (const TCsvImportRow& r : model_->Rows)
        if (r.Checked) OriginalNames.push_back(CsvImportFullPath(r.OriginalName, base));
    return OriginalNames;
}

// Uses the same rows, filter and order as GetOriginalFilenames, so entry i of both lists belongs
// to the same row: with rows 0 and 2 ticked, entry 1 is row 2 in each. A new name is added even
// when it is empty, since skipping it would shift the pairs. The ticks must not change between the
// two calls.
const std::vector<std::string>& TfrmCSVImport::GetNewFilenames() {
    NewNames.clear();
    for (const TCsvImportRow& r : model_->Rows)
        if (r.Checked) NewNames.push_back(r.NewName);
    return NewNames;
}

}  // namespace morv
