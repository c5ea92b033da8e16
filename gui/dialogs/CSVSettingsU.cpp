/*
 * Fills a modal form from the stored CSV settings, lets the user edit it, and writes the fields
 * back when it closes. The constructor builds the controls first and then loads them from
 * Config(); the getters read the live controls, so they give the chosen values after the dialog
 * has closed too. Both buttons end in done, which saves before the base class closes the dialog,
 * so Cancel changes the result code but keeps the edits.
 */
#include "CSVSettingsU.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "GuiHelper.h"
#include "PromptService.h"
#include "QtText.h"
#include "uConfig.h"

namespace morv {

namespace {

// A QString counts UTF-16 units, so a character above U+FFFF takes two: for U+1F600 the first unit
// is a high surrogate and left(2) keeps the pair whole, while a plain quote gives left(1). The
// empty test must come first because at(0) needs a character.
std::string FirstCharacter(const QString& text) {
    if (text.isEmpty()) return {};
    return FromQ(text.left(text.at(0).isHighSurrogate() ? 2 : 1));
}

}  // namespace

TfrmCSVSettings::TfrmCSVSettings(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmCSVSettings"));
    setWindowTitle(UIQ("csvsettingsu.caption", "CSV Settings"));
    auto* layout = new QVBoxLayout(this);
    auto* rows = new QFormLayout;
    cbEncoding = new QComboBox(this);
    cbEncoding->setObjectName(QStringLiteral("cbEncoding"));
    rows->addRow(UIQ("csvsettingsu.lblencoding", "Encoding:"), cbEncoding);
    edtDelimiter = new QLineEdit(this);
    edtDelimiter->setObjectName(QStringLiteral("edtDelimiter"));
    edtDelimiter->setMaxLength(1);
    rows->addRow(UIQ("csvsettingsu.lbldelimiter", "Delimiter:"), edtDelimiter);
    chkHeaderRow = new QCheckBox(UIQ("csvsettingsu.chkheaderrow", "Header row"), this);
    chkHeaderRow->setObjectName(QStringLiteral("chkHeaderRow"));
    rows->addRow(QString(), chkHeaderRow);
    edtQuote = new QLineEdit(this);
    edtQuote->setObjectName(QStringLiteral("edtQuote"));
    edtQuote->setMaxLength(1);
    rows->addRow(UIQ("csvsettingsu.lblquote", "Quotation character:"), edtQuote);
    chkQuoteAll = new QCheckBox(UIQ("csvsettingsu.chkquoteall", "Quote all cells"), this);
    chkQuoteAll->setObjectName(QStringLiteral("chkQuoteAll"));
    rows->addRow(QString(), chkQuoteAll);
    layout->addLayout(rows);
    TAppGuiHelper::AddOkCancelRow(*this, *layout, "csvsettingsu", btnOK, btnCancel);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });

    // FormCreate
    for (const char* e : {"UTF-8", "UTF-16", "ANSI", "ASCII"}) cbEncoding->addItem(QString::fromLatin1(e));
    const TConfig& cfg = Config();
    const int enc = cfg.CsvSettingsEncoding;
    // The stored index can lie outside the list: with four entries, 7 or -1 selects entry 0. The
    // index is what gets saved, so reordering the entries would change the meaning of stored
    // settings.
    cbEncoding->setCurrentIndex(enc >= 0 && enc < cbEncoding->count() ? enc : 0);
    edtDelimiter->setText(ToQ(cfg.CsvSettingsSeparator));
    chkHeaderRow->setChecked(cfg.CsvSettingsHeader);
    edtQuote->setText(ToQ(cfg.CsvSettingsQuote));
    chkQuoteAll->setChecked(cfg.CsvSettingsQuoteAll);
}

TFileEncoding TfrmCSVSettings::GetEncoding() const {
    // A combo box without a selection reports -1, which is raised to 0 before the conversion.
    return FileEncodingFromIndex(std::max(0, cbEncoding->currentIndex()));
}

std::string TfrmCSVSettings::GetDelimiter() const { return CsvSeparator(FromQ(edtDelimiter->text())); }

std::string TfrmCSVSettings::GetQuote() const { return FirstCharacter(edtQuote->text()); }

bool TfrmCSVSettings::GetHeader() const { return chkHeaderRow->isChecked(); }

bool TfrmCSVSettings::GetQuoteAll() const { return chkQuoteAll->isChecked(); }

void TfrmCSVSettings::btnOKClick() { done(mrOK); }

void TfrmCSVSettings::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    TAppGuiHelper::AdjustButtons(*this);
    TAppGuiHelper::ArrangeDialogButtons(btnOK, btnCancel);
}

void TfrmCSVSettings::done(int r) {
    TConfig& cfg = Config();
    cfg.CsvSettingsEncoding = cbEncoding->currentIndex();
    // The raw field text is stored, not the result of GetDelimiter, so an emptied field comes back
    // empty the next time.
    cfg.CsvSettingsSeparator = FromQ(edtDelimiter->text());
    cfg.CsvSettingsHeader = chkHeaderRow->isChecked();
    cfg.CsvSettingsQuote = FromQ(edtQuote->text());
    cfg.CsvSettingsQuoteAll = chkQuoteAll->isChecked();
    cfg.Save();
    QDialog::done(r);
}

}  // namespace morv
