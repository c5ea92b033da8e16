#pragma once
// The encoding, delimiter, header row and quoting of a CSV file to be written; it edits and
// remembers them and hands them back.
#include <QDialog>
#include <string>

#include "CsvText.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace morv {

class TfrmCSVSettings : public QDialog {
public:
    explicit TfrmCSVSettings(QWidget* owner);

    QComboBox* cbEncoding = nullptr;
    QLineEdit* edtDelimiter = nullptr;
    QCheckBox* chkHeaderRow = nullptr;
    QLineEdit* edtQuote = nullptr;
    QCheckBox* chkQuoteAll = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    // The chosen entry's encoding (the first when none is chosen).
    TFileEncoding GetEncoding() const;
    // The first character of the delimiter, ";" when it is empty.
    std::string GetDelimiter() const;
    // The first character of the quote field, or empty.
    std::string GetQuote() const;
    bool GetHeader() const;
    bool GetQuoteAll() const;

    void btnOKClick();

protected:
    void showEvent(QShowEvent* event) override;
    // Every close stores the fields and saves the settings file.
    void done(int r) override;
};

}  // namespace morv
