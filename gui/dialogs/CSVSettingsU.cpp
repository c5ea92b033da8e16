#include "CSVSettingsU.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "GuiHelper.h"
#include "PromptService.h"
#include "QtText.h"
#include "uConfig.h"

namespace morv {

namespace {

char FirstByte(const QLineEdit* edit) {
    const std::string text = FromQ(edit->text());
    return text.empty() ? '\0' : text[0];
}

}  // namespace

TfrmCSVSettings::TfrmCSVSettings(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmCSVSettings"));
    setWindowTitle(UIQ("csvsettingsu.caption", "CSV Settings"));
    auto* v = new QVBoxLayout(this);
    auto* form = new QFormLayout();
    cbEncoding = new QComboBox(this);
    cbEncoding->setObjectName(QStringLiteral("cbEncoding"));
    for (const char* name : {"UTF-8", "UTF-16", "ANSI", "ASCII"}) cbEncoding->addItem(QString::fromLatin1(name));
    form->addRow(UIQ("csvsettingsu.lblencoding", "Encoding:"), cbEncoding);
    edtDelimiter = new QLineEdit(this);
    edtDelimiter->setObjectName(QStringLiteral("edtDelimiter"));
    edtDelimiter->setMaxLength(1);
    form->addRow(UIQ("csvsettingsu.lbldelimiter", "Delimiter:"), edtDelimiter);
    chkHeaderRow = new QCheckBox(UIQ("csvsettingsu.chkheaderrow", "Header row"), this);
    chkHeaderRow->setObjectName(QStringLiteral("chkHeaderRow"));
    form->addRow(QString(), chkHeaderRow);
    edtQuote = new QLineEdit(this);
    edtQuote->setObjectName(QStringLiteral("edtQuote"));
    edtQuote->setMaxLength(1);
    form->addRow(UIQ("csvsettingsu.lblquote", "Quotation character:"), edtQuote);
    chkQuoteAll = new QCheckBox(UIQ("csvsettingsu.chkquoteall", "Quote all cells"), this);
    chkQuoteAll->setObjectName(QStringLiteral("chkQuoteAll"));
    form->addRow(QString(), chkQuoteAll);
    v->addLayout(form);
    TAppGuiHelper::AddOkCancelRow(*this, *v, "csvsettingsu", btnOK, btnCancel);
    connect(btnOK, &QPushButton::clicked, this, [this] { done(mrOK); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });

    const TConfig& c = Config();
    cbEncoding->setCurrentIndex(c.CsvSettingsEncoding >= 0 && c.CsvSettingsEncoding < 4 ? c.CsvSettingsEncoding : 0);
    edtDelimiter->setText(ToQ(c.CsvSettingsSeparator));
    chkHeaderRow->setChecked(c.CsvSettingsHeader);
    edtQuote->setText(ToQ(c.CsvSettingsQuote));
    chkQuoteAll->setChecked(c.CsvSettingsQuoteAll);
}

void TfrmCSVSettings::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) TAppGuiHelper::AdjustButtons(*this);
}

void TfrmCSVSettings::done(int result) {
    TConfig& c = Config();
    c.CsvSettingsEncoding = cbEncoding->currentIndex();
    c.CsvSettingsSeparator = FromQ(edtDelimiter->text());
    c.CsvSettingsHeader = chkHeaderRow->isChecked();
    c.CsvSettingsQuote = FromQ(edtQuote->text());
    c.CsvSettingsQuoteAll = chkQuoteAll->isChecked();
    try {
        c.Save();
    } catch (const std::exception& e) {
        TAppGuiHelper::ShowError(e.what());
    }
    QDialog::done(result);
}

TFileEncoding TfrmCSVSettings::GetEncoding() const {
    return FileEncodingFromIndex(cbEncoding->currentIndex() < 0 ? 0 : cbEncoding->currentIndex());
}

char TfrmCSVSettings::GetDelimiter() const {
    const char d = FirstByte(edtDelimiter);
    return d ? d : ';';
}

char TfrmCSVSettings::GetQuote() const { return FirstByte(edtQuote); }
bool TfrmCSVSettings::GetHeader() const { return chkHeaderRow->isChecked(); }
bool TfrmCSVSettings::GetQuoteAll() const { return chkQuoteAll->isChecked(); }

}  // namespace morv
