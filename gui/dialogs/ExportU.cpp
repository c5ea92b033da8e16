/*
 * Collects the settings for exporting a list of items as text, CSV, JSON or HTML and hands them to
 * TExportList, which writes the file. The constructor builds one panel per format and loads the
 * stored settings; the first show adds what depends on the caller's Items, ActiveColumns and
 * ItemsAreFiles. FormatIndex ties the parts together: FormatChange sets it from the radio buttons,
 * and the visible panels, the file extension, the stored format name and the branch in WriteFile
 * follow from it. ControlChange decides whether OK is enabled. OK saves the settings first and
 * then writes the file.
 */
#include "ExportU.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "BatchList.h"
#include "CsvText.h"
#include "FormRows.h"
#include "GuiHelper.h"
#include "MorvApplication.h"
#include "PromptService.h"
#include "QtText.h"
#include "Utf8.h"
#include "column.h"
#include "lang.h"
#include "uConfig.h"

namespace morv {

namespace {

QString T(const char* control, const char* english) { return UIQ(std::string("exportu.") + control, english); }

// One ASCII character, the way the separator and quote fields take it.
void OneAsciiCharacter(QLineEdit& edit) {
    // The length limit and the pattern work together: one character from space to tilde, or none
    // at all, since the pattern also accepts an empty field.
    edit.setMaxLength(1);
    edit.setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[\\x20-\\x7E]?")), &edit));
}

// Applies the same range as the edit's validator to stored text, because setText does not run the
// validator. A stored text that starts with a control or non-ASCII byte gives an empty field.
QString FirstAscii(const std::string& text) {
    if (text.empty() || static_cast<unsigned char>(text[0]) < 0x20 || static_cast<unsigned char>(text[0]) > 0x7E)
        return {};
    return QString(QChar(text[0]));
}

// The visible text is what the configuration stores, and the item data holds the enum value that
// EncodingOf reads back. An unknown or differently cased stored name selects utf-8, the first
// entry.
void FillEncodings(QComboBox& combo, const std::string& stored) {
    combo.addItem(QStringLiteral("utf-8"), static_cast<int>(TFileEncoding::feUtf8));
    combo.addItem(QStringLiteral("utf-16"), static_cast<int>(TFileEncoding::feUtf16LE));
    combo.addItem(QStringLiteral("us-ascii"), static_cast<int>(TFileEncoding::feAscii));
    const int at = combo.findText(ToQ(stored), Qt::MatchExactly | Qt::MatchCaseSensitive);
    combo.setCurrentIndex(at >= 0 ? at : 0);
}

// Needs a combo filled by FillEncodings, as it casts the current item's data without a check.
TFileEncoding EncodingOf(const QComboBox& combo) {
    return static_cast<TFileEncoding>(combo.currentData().toInt());
}

// Keeps these column types out of both the custom field list and the text field combo.
bool HiddenFromFields(const TColumn& c) {
    return c.ColumnType == ctNone1 || c.ColumnType == ctNone2 || c.ColumnType == ctIndex;
}

// Adding a widget to the layout makes the new row its parent. Radio buttons with the same parent
// exclude each other by default, so those placed in one row form their own group.
QWidget* Row(QWidget* parent, std::initializer_list<QWidget*> widgets) {
    auto* row = new QWidget(parent);
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : widgets) l->addWidget(w);
    l->addStretch(1);
    return row;
}

}  // namespace

// Quotes only names that contain the separator or a quote, and doubles the quotes inside. The
// names Size, a;b and it's become Size;'a;b';'it''s'.
std::string TfrmExport::JoinFieldNames(const std::vector<std::string>& names) {
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i) out += ';';
        const std::string& n = names[i];
        if (n.find_first_of(";'") == std::string::npos) {
            out += n;
            continue;
        }
        out += '\'';
        for (char c : n) {
            if (c == '\'') out += '\'';
            out += c;
        }
        out += '\'';
    }
    return out;
}

// Uses the same separator and quote character as JoinFieldNames; the two must be changed together
// or stored names will no longer be read back.
std::vector<std::string> TfrmExport::SplitFieldNames(const std::string& text) {
    return SplitDelimitedLine(text, ";", '\'');
}

// The signals are connected last, so filling the controls does not run the handlers halfway
// through. LoadSettings ends with FormatChange, which brings the panels and the OK button in line
// once.
TfrmExport::TfrmExport(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmExport"));
    setWindowTitle(T("caption", "Export"));
    auto* layout = new QVBoxLayout(this);

    BuildFormatPanel(*layout);
    BuildTxtPanel(*layout);
    BuildCsvPanel(*layout);
    BuildJsonPanel(*layout);
    BuildHtmlPanel(*layout);
    BuildFieldsPanel(*layout);
    AddButtonRow(*this, *layout,
                 {{&btnOK, nullptr, T("btnok", "OK"), true}, {&btnCancel, nullptr, T("btncancel", "Cancel")}});

    // FormCreate
    LoadCustomFields();
    resize(520, 460);
    TAppGuiHelper::RestoreWindowSize(*this);
    LoadSettings();
    ConnectControls();
}

void TfrmExport::BuildFormatPanel(QBoxLayout& layout) {
    pnlFormat = new QWidget(this);
    auto* format = new QGridLayout(pnlFormat);
    format->setContentsMargins(0, 0, 0, 0);
    rbFormatTxt = new QRadioButton(T("rbformattxt", "Text"), pnlFormat);
    rbFormatCsv = new QRadioButton(T("rbformatcsv", "CSV"), pnlFormat);
    rbFormatJson = new QRadioButton(T("rbformatjson", "JSON"), pnlFormat);
    rbFormatHtml = new QRadioButton(T("rbformathtml", "HTML"), pnlFormat);
    // The group makes the four formats exclusive, independent of which widget is their parent.
    auto* formats = new QButtonGroup(this);
    for (QRadioButton* rb : {rbFormatTxt, rbFormatCsv, rbFormatJson, rbFormatHtml}) formats->addButton(rb);
    format->addWidget(new QLabel(T("lblformat", "Format:"), pnlFormat), 0, 0);
    format->addWidget(Row(pnlFormat, {rbFormatTxt, rbFormatCsv, rbFormatJson, rbFormatHtml}), 0, 1);
    edtFilename = new QLineEdit(pnlFormat);
    btnFilename = NewBrowseButton(*pnlFormat);
    auto* file = new QHBoxLayout;
    file->addWidget(edtFilename, 1);
    file->addWidget(btnFilename);
    format->addWidget(new QLabel(T("lblfilename", "Filename:"), pnlFormat), 1, 0);
    format->addLayout(file, 1, 1);
    layout.addWidget(pnlFormat);
}

void TfrmExport::BuildTxtPanel(QBoxLayout& layout) {
    pnlTxtFormat = new QWidget(this);
    auto* txt = new QGridLayout(pnlTxtFormat);
    txt->setContentsMargins(0, 0, 0, 0);
    cbTxtEncoding = new QComboBox(pnlTxtFormat);
    cbTxtField = new QComboBox(pnlTxtFormat);
    txt->addWidget(new QLabel(T("lbltxtencoding", "File encoding:"), pnlTxtFormat), 0, 0);
    txt->addWidget(cbTxtEncoding, 0, 1);
    txt->addWidget(new QLabel(T("lbltxtfield", "Export field:"), pnlTxtFormat), 1, 0);
    txt->addWidget(cbTxtField, 1, 1);
    txt->setColumnStretch(2, 1);
    layout.addWidget(pnlTxtFormat);
}

void TfrmExport::BuildCsvPanel(QBoxLayout& layout) {
    pnlCsvFormat = new QWidget(this);
    auto* csv = new QGridLayout(pnlCsvFormat);
    csv->setContentsMargins(0, 0, 0, 0);
    edtCsvColumnSeparator = new QLineEdit(pnlCsvFormat);
    OneAsciiCharacter(*edtCsvColumnSeparator);
    edtCsvColumnSeparator->setMaximumWidth(40);
    chkCsvHeader = new QCheckBox(T("chkcsvheader", "Add header row"), pnlCsvFormat);
    cbCsvEncoding = new QComboBox(pnlCsvFormat);
    edtCsvQuote = new QLineEdit(pnlCsvFormat);
    OneAsciiCharacter(*edtCsvQuote);
    edtCsvQuote->setMaximumWidth(40);
    chkCsvQuoteAll = new QCheckBox(T("chkcsvquoteall", "Quote all cells"), pnlCsvFormat);
    csv->addWidget(new QLabel(T("lblcsvcolumnseparator", "Column separator:"), pnlCsvFormat), 0, 0);
    csv->addWidget(edtCsvColumnSeparator, 0, 1);
    csv->addWidget(chkCsvHeader, 0, 2);
    csv->addWidget(new QLabel(T("lblcsvencoding", "File encoding:"), pnlCsvFormat), 1, 0);
    csv->addWidget(cbCsvEncoding, 1, 1, 1, 2);
    csv->addWidget(new QLabel(T("lblcsvquote", "Quotation character:"), pnlCsvFormat), 2, 0);
    csv->addWidget(edtCsvQuote, 2, 1);
    csv->addWidget(chkCsvQuoteAll, 2, 2);
    csv->setColumnStretch(3, 1);
    layout.addWidget(pnlCsvFormat);
}

void TfrmExport::BuildJsonPanel(QBoxLayout& layout) {
    pnlJsonFormat = new QWidget(this);
    auto* json = new QGridLayout(pnlJsonFormat);
    json->setContentsMargins(0, 0, 0, 0);
    edtJsonIndentation = new QLineEdit(pnlJsonFormat);
    // Two digits at most, so the indentation lies between 0 and 99. An empty field is allowed and
    // is handled in SaveSettings.
    edtJsonIndentation->setMaxLength(2);
    edtJsonIndentation->setMaximumWidth(40);
    edtJsonIndentation->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,2}")), edtJsonIndentation));
    chkJsonCompact = new QCheckBox(T("chkjsoncompact", "Compact"), pnlJsonFormat);
    json->addWidget(new QLabel(T("lbljsonindentation", "Indentation:"), pnlJsonFormat), 0, 0);
    json->addWidget(edtJsonIndentation, 0, 1);
    json->addWidget(chkJsonCompact, 0, 2);
    json->setColumnStretch(3, 1);
    layout.addWidget(pnlJsonFormat);
}

void TfrmExport::BuildHtmlPanel(QBoxLayout& layout) {
    pnlHtmlFormat = new QWidget(this);
    auto* html = new QGridLayout(pnlHtmlFormat);
    html->setContentsMargins(0, 0, 0, 0);
    chkHtmlIncludeImages = new QCheckBox(T("chkhtmlincludeimages", "Include image preview (if available)"), pnlHtmlFormat);
    rbHtmlDataLayoutTable = new QRadioButton(T("rbhtmldatalayouttable", "Table"), pnlHtmlFormat);
    rbHtmlDataLayoutDetails = new QRadioButton(T("rbhtmldatalayoutdetails", "Details"), pnlHtmlFormat);
    html->addWidget(chkHtmlIncludeImages, 0, 0, 1, 2);
    html->addWidget(new QLabel(T("lblhtmldatalayout", "Data layout:"), pnlHtmlFormat), 1, 0);
    html->addWidget(Row(pnlHtmlFormat, {rbHtmlDataLayoutTable, rbHtmlDataLayoutDetails}), 1, 1);
    layout.addWidget(pnlHtmlFormat);
}

void TfrmExport::BuildFieldsPanel(QBoxLayout& layout) {
    pnlFields = new QWidget(this);
    auto* fields = new QVBoxLayout(pnlFields);
    fields->setContentsMargins(0, 0, 0, 0);
    rbColumnsActive = new QRadioButton(T("rbcolumnsactive", "Active columns"), pnlFields);
    rbColumnsCustom = new QRadioButton(T("rbcolumnscustom", "Custom"), pnlFields);
    // Both buttons end up in the same row widget, which makes them exclusive without a button
    // group.
    fields->addWidget(Row(pnlFields, {new QLabel(T("lblexportfields", "Export fields:"), pnlFields), rbColumnsActive,
                                      rbColumnsCustom}));
    lstCustomFields = new QListWidget(pnlFields);
    // Makes the list emit customContextMenuRequested, which ConnectControls answers by opening
    // pmCustomFields.
    lstCustomFields->setContextMenuPolicy(Qt::CustomContextMenu);
    fields->addWidget(lstCustomFields, 1);
    pmCustomFields = new QMenu(lstCustomFields);
    miCustomFieldsSelectAll = pmCustomFields->addAction(T("micustomfieldsselectall", "Select all"));
    miCustomFieldsSelectNone = pmCustomFields->addAction(T("micustomfieldsselectnone", "Select none"));
    layout.addWidget(pnlFields, 1);
}

// Stored text that matches no known value falls back to a default: text for the format, the table
// for the HTML layout and the active columns for the fields.
void TfrmExport::LoadSettings() {
    const TConfig& cfg = Config();
    FillEncodings(*cbTxtEncoding, cfg.ExportTxtEncoding);
    FillEncodings(*cbCsvEncoding, cfg.ExportCsvEncoding);
    edtCsvColumnSeparator->setText(FirstAscii(cfg.ExportCsvSeparator));
    chkCsvHeader->setChecked(cfg.ExportCsvHeader);
    edtCsvQuote->setText(FirstAscii(cfg.ExportCsvQuote));
    chkCsvQuoteAll->setChecked(cfg.ExportCsvQuoteAll);
    edtJsonIndentation->setText(QString::number(cfg.ExportJsonIndentation));
    chkJsonCompact->setChecked(cfg.ExportJsonCompact);
    (cfg.ExportHtmlDataLayout == "details" ? rbHtmlDataLayoutDetails : rbHtmlDataLayoutTable)->setChecked(true);
    chkHtmlIncludeImages->setChecked(cfg.ExportHtmlIncludeImages);
    (cfg.ExportFields == "custom" ? rbColumnsCustom : rbColumnsActive)->setChecked(true);
    QRadioButton* chosen = rbFormatTxt;
    if (cfg.ExportFormat == "json") chosen = rbFormatJson;
    else if (cfg.ExportFormat == "csv") chosen = rbFormatCsv;
    else if (cfg.ExportFormat == "html") chosen = rbFormatHtml;
    chosen->setChecked(true);
    // The signals are not connected yet at this point, so the panels have to be updated by hand.
    FormatChange();
}

void TfrmExport::ConnectControls() {
    // A change of format fires toggled twice, once for the button going off and once for the one
    // going on. Only the second runs FormatChange.
    for (QRadioButton* rb : {rbFormatTxt, rbFormatCsv, rbFormatJson, rbFormatHtml})
        connect(rb, &QRadioButton::toggled, this, [this](bool on) {
            if (on) FormatChange();
        });
    connect(edtFilename, &QLineEdit::textChanged, this, [this] { ControlChange(); });
    // One of the pair is enough: they exclude each other, so this button toggles whichever of the
    // two is clicked.
    connect(rbColumnsActive, &QRadioButton::toggled, this, [this] { ControlChange(); });
    // Fires when a check mark changes, which can decide whether OK is allowed.
    connect(lstCustomFields, &QListWidget::itemChanged, this, [this] { ControlChange(); });
    // The position arrives in viewport coordinates, so it is mapped through the viewport and not
    // through the list itself.
    connect(lstCustomFields, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pmCustomFields->popup(lstCustomFields->viewport()->mapToGlobal(at)); });
    connect(miCustomFieldsSelectAll, &QAction::triggered, this, [this] { miCustomFieldsSelectAllClick(); });
    connect(miCustomFieldsSelectNone, &QAction::triggered, this, [this] { miCustomFieldsSelectNoneClick(); });
    connect(btnFilename, &QPushButton::clicked, this, [this] { btnFilenameClick(); });
    connect(btnOK, &QPushButton::clicked, this, [this] {
        // Exceptions must not escape into Qt's event loop. If writing fails, done() in btnOKClick
        // is not reached, so the dialog stays open and the user can try again.
        try {
            btnOKClick();
        } catch (const std::exception& e) {
            if (auto* app = TMorvApplication::Instance()) app->HandleException(e.what());
            else TMorvApplication::ShowErrorBox(e.what());
        }
    });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

// Defined here, where column.h makes TColumn complete, as deleting the owned copies in
// customColumns_ requires.
TfrmExport::~TfrmExport() = default;

// Rebuilds the list and the columns behind it from the configuration, so check marks not yet saved
// are lost. The constructor runs it first, and FormShow repeats it if ItemsAreFiles has changed
// since.
void TfrmExport::LoadCustomFields() {
    const std::vector<std::string> stored = SplitFieldNames(Config().ExportFieldsNames);
    // Compares captions without regard to case, beyond ASCII too.
    auto storedHas = [&](const std::string& caption) {
        for (const std::string& s : stored)
            if (Utf8LowerCase(s) == Utf8LowerCase(caption)) return true;
        return false;
    };
    // Remembers which kind of items the list was built for, so that FormShow can tell whether it
    // is out of date.
    loadedForFiles_ = ItemsAreFiles;
    customColumns_.clear();
    TColumnList all = TColumnList::CreateAllColumns(!ItemsAreFiles);
    for (int i = 0; i < all.Count(); ++i)
        if (!HiddenFromFields(all[i])) customColumns_.push_back(TColumn::CreateCopy(all[i]));
    // One entry stands for metadata as a whole: its field is empty and its caption is set by hand.
    auto meta = TColumn::CreateWithType(ctMetaData, "");
    meta->Caption = lang::txtmetadata();
    customColumns_.push_back(std::move(meta));
    lstCustomFields->clear();
    for (std::size_t i = 0; i < customColumns_.size(); ++i) {
        auto* item = new QListWidgetItem(ToQ(customColumns_[i]->Caption), lstCustomFields);
        // The row holds an index into customColumns_, not a pointer. The two must be rebuilt
        // together, or CustomColumn would return the wrong column.
        item->setData(Qt::UserRole, static_cast<int>(i));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // With no stored names each field starts out checked; otherwise only those named in the
        // configuration are.
        item->setCheckState(stored.empty() || storedHas(customColumns_[i]->Caption) ? Qt::Checked : Qt::Unchecked);
    }
}

// Gives null for a row that does not exist. The column stays owned by customColumns_, so the
// pointer is good only until the next LoadCustomFields.
const TColumn* TfrmExport::CustomColumn(int row) const {
    const QListWidgetItem* item = lstCustomFields->item(row);
    if (!item) return nullptr;
    return customColumns_.at(static_cast<std::size_t>(item->data(Qt::UserRole).toInt())).get();
}

void TfrmExport::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A dialog can be shown more than once, but the setup from the caller's data runs on the first
    // show only.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TfrmExport::closeEvent(QCloseEvent* event) {
    TAppGuiHelper::SaveWindowSize(*this);
    QDialog::closeEvent(event);
}

// Does the work that needs ItemsAreFiles and ActiveColumns, which the caller sets after
// construction.
void TfrmExport::FormShow() {
    TAppGuiHelper::AdjustButtons(*this);
    TAppGuiHelper::ArrangeDialogButtons(btnOK, btnCancel);
    // The folder items were not known when the dialog was made: the field list follows.
    if (ItemsAreFiles != loadedForFiles_) LoadCustomFields();
    cbTxtField->clear();
    if (ActiveColumns) {
        for (int i = 0; i < ActiveColumns->Count(); ++i) {
            const TColumn& c = (*ActiveColumns)[i];
            if (HiddenFromFields(c)) continue;
            // The item data is the index in ActiveColumns, since skipped columns make the two
            // counts differ. If column 0 is hidden, combo row 0 carries index 1.
            cbTxtField->addItem(ToQ(c.Caption), i);
        }
    }
    // The stored field is looked up by its exact caption. Without a match the first entry is
    // taken, or -1 when the combo is empty.
    const int at = cbTxtField->findText(ToQ(Config().ExportTxtField), Qt::MatchExactly | Qt::MatchCaseSensitive);
    cbTxtField->setCurrentIndex(at >= 0 ? at : (cbTxtField->count() ? 0 : -1));
    ControlChange();
    // A typed file name goes into the file field.
    edtFilename->setFocus();
}

// The order must match the numbers given in FormatChange, as well as kFormats in SaveSettings and
// the cases in WriteFile.
std::string TfrmExport::FormatExtension() const {
    static const char* const kExt[] = {"txt", "csv", "json", "html"};
    return kExt[FormatIndex];
}

// Takes the format from the radio buttons and updates all that depends on it. A file name already
// typed keeps its extension; only the defaults for the file dialog change.
void TfrmExport::FormatChange() {
    if (rbFormatTxt->isChecked()) FormatIndex = 0;
    else if (rbFormatCsv->isChecked()) FormatIndex = 1;
    else if (rbFormatJson->isChecked()) FormatIndex = 2;
    else if (rbFormatHtml->isChecked()) FormatIndex = 3;
    const std::string ext = FormatExtension();
    dialogDefaultExt_ = "." + ext;
    // The filter consists of pairs of label and pattern. For CSV it reads *.csv|*.csv|*.*|*.*, so
    // all files can be picked as well.
    dialogFilter_ = "*." + ext + "|*." + ext + "|*.*|*.*";
    pnlTxtFormat->setVisible(FormatIndex == 0);
    pnlCsvFormat->setVisible(FormatIndex == 1);
    pnlJsonFormat->setVisible(FormatIndex == 2);
    pnlHtmlFormat->setVisible(FormatIndex == 3);
    // Text export writes a single field chosen in its own panel, so the field list does not apply
    // to it.
    pnlFields->setVisible(FormatIndex != 0);
    ControlChange();
}

// The one place that decides whether OK is enabled; it needs a file name and a format. It only
// reads the controls and can be called at any time once they are built.
void TfrmExport::ControlChange() {
    lstCustomFields->setVisible(rbColumnsCustom->isChecked());
    bool ok = !edtFilename->text().isEmpty() &&
              (rbFormatTxt->isChecked() || rbFormatCsv->isChecked() || rbFormatJson->isChecked() ||
               rbFormatHtml->isChecked());
    // Custom fields with none checked would export nothing.
    if (ok && FormatIndex != 0 && rbColumnsCustom->isChecked()) {
        bool any = false;
        // Stops at the first checked row, as one is enough.
        for (int i = 0; i < lstCustomFields->count() && !any; ++i)
            any = lstCustomFields->item(i)->checkState() == Qt::Checked;
        ok = any;
    }
    btnOK->setEnabled(ok);
}

void TfrmExport::btnFilenameClick() {
    TFileDialogRequest r;
    r.FileName = FromQ(edtFilename->text());
    r.DefaultExt = dialogDefaultExt_;
    r.Filter = dialogFilter_;
    r.OverwritePrompt = true;
    const std::string chosen = Prompts().SaveFile(this, r);
    // An empty result means no file was chosen, and the name typed before is kept.
    if (chosen.empty()) return;
    edtFilename->setText(ToQ(chosen));
    ControlChange();
}

void TfrmExport::miCustomFieldsSelectAllClick() {
    // Each row that changes emits itemChanged, so ControlChange runs and the OK button follows
    // without a call here.
    for (int i = 0; i < lstCustomFields->count(); ++i) lstCustomFields->item(i)->setCheckState(Qt::Checked);
}

void TfrmExport::miCustomFieldsSelectNoneClick() {
    // Clearing the last check mark makes ControlChange disable OK if custom fields are in use.
    for (int i = 0; i < lstCustomFields->count(); ++i) lstCustomFields->item(i)->setCheckState(Qt::Unchecked);
}

// Returns borrowed pointers in output order. They point into ActiveColumns or customColumns_, so
// neither may change until the export is done.
TExportColumns TfrmExport::ExportColumns() const {
    TExportColumns columns;
    if (rbColumnsActive->isChecked()) {
        if (ActiveColumns)
            for (int i = 0; i < ActiveColumns->Count(); ++i) columns.push_back(&(*ActiveColumns)[i]);
        return columns;
    }
    for (int i = 0; i < lstCustomFields->count(); ++i)
        if (lstCustomFields->item(i)->checkState() == Qt::Checked) columns.push_back(CustomColumn(i));
    return columns;
}

// SaveSettings has to come before WriteFile, which reads the JSON indentation back from the
// configuration. It also means the choices are kept when writing throws.
void TfrmExport::btnOKClick() {
    if (!btnOK->isEnabled()) return;
    // done() hides the dialog without a close event, so closeEvent does not save the size on this
    // path.
    TAppGuiHelper::SaveWindowSize(*this);
    SaveSettings();
    if (!Items) return;
    WriteFile();
    done(mrOK);
}

// Stores the same words that LoadSettings compares with; a new format or layout needs a change in
// both.
void TfrmExport::SaveSettings() {
    static const char* const kFormats[] = {"txt", "csv", "json", "html"};
    TConfig& cfg = Config();
    cfg.ExportFormat = kFormats[FormatIndex];
    cfg.ExportFields = rbColumnsCustom->isChecked() ? "custom" : "active";
    // The captions are saved even while the active columns are chosen, so the custom selection is
    // still there when the user switches back.
    std::vector<std::string> checked;
    for (int i = 0; i < lstCustomFields->count(); ++i)
        if (lstCustomFields->item(i)->checkState() == Qt::Checked) checked.push_back(FromQ(lstCustomFields->item(i)->text()));
    cfg.ExportFieldsNames = JoinFieldNames(checked);
    cfg.ExportTxtEncoding = FromQ(cbTxtEncoding->currentText());
    // Saves the caption, not the index, because the position of a column depends on the columns
    // active at the time.
    cfg.ExportTxtField = FromQ(cbTxtField->currentText());
    cfg.ExportCsvEncoding = FromQ(cbCsvEncoding->currentText());
    cfg.ExportCsvSeparator = FromQ(edtCsvColumnSeparator->text());
    cfg.ExportCsvHeader = chkCsvHeader->isChecked();
    cfg.ExportCsvQuote = FromQ(edtCsvQuote->text());
    cfg.ExportCsvQuoteAll = chkCsvQuoteAll->isChecked();
    bool number = false;
    const int indentation = edtJsonIndentation->text().toInt(&number);
    // An empty field does not convert to a number and is stored as 2. A typed 0 is a valid number
    // and is kept.
    cfg.ExportJsonIndentation = number ? indentation : 2;
    cfg.ExportJsonCompact = chkJsonCompact->isChecked();
    cfg.ExportHtmlDataLayout = rbHtmlDataLayoutDetails->isChecked() ? "details" : "table";
    cfg.ExportHtmlIncludeImages = chkHtmlIncludeImages->isChecked();
    cfg.Save();
}

// Items must not be null here; btnOKClick checks that before the call. Each branch fills the
// options of its format from the controls, and an exception from the exporter passes on to the OK
// handler.
void TfrmExport::WriteFile() {
    TExportList exporter(*Items);
    const std::string fileName = FromQ(edtFilename->text());
    switch (FormatIndex) {
        case 0: {
            TExportListTxtOptions o;
            // The column is set only if the combo has a selection. currentData is the index in
            // ActiveColumns stored by FormShow, not the combo row.
            if (ActiveColumns && cbTxtField->currentIndex() >= 0)
                o.Column = &(*ActiveColumns)[cbTxtField->currentData().toInt()];
            o.Encoding = EncodingOf(*cbTxtEncoding);
            exporter.ExportTxt(fileName, o);
            break;
        }
        case 1: {
            TExportListCsvOptions o;
            const std::string sep = FromQ(edtCsvColumnSeparator->text());
            const std::string quote = FromQ(edtCsvQuote->text());
            // An empty separator field means a semicolon, and an empty quote field is passed on as
            // a null character.
            o.Delimiter = sep.empty() ? ';' : sep[0];
            o.QuoteChar = quote.empty() ? '\0' : quote[0];
            o.QuoteAll = chkCsvQuoteAll->isChecked();
            o.Header = chkCsvHeader->isChecked();
            o.Encoding = EncodingOf(*cbCsvEncoding);
            o.Columns = ExportColumns();
            exporter.ExportCsv(fileName, o);
            break;
        }
        case 2: {
            TExportListJsonOptions o;
            o.Compact = chkJsonCompact->isChecked();
            // Comes from the configuration rather than the edit, so the fallback of 2 for an empty
            // field applies here too.
            o.Indentation = Config().ExportJsonIndentation;
            o.Columns = ExportColumns();
            exporter.ExportJson(fileName, o);
            break;
        }
        // FormatIndex 3, HTML, is the remaining value, as FormatChange sets only 0 to 3.
        default: {
            TExportListHtmlOptions o;
            // The layout is passed as a number: 1 for details and 0 for the table.
            o.DataLayout = rbHtmlDataLayoutDetails->isChecked() ? 1 : 0;
            o.IncludeImages = chkHtmlIncludeImages->isChecked();
            o.Columns = ExportColumns();
            exporter.ExportHtml(fileName, o);
            break;
        }
    }
}

}  // namespace morv
