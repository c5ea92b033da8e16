#pragma once
// Asks for the encoding, delimiter, header row and quoting of a CSV file the program
// writes, and remembers them ("csvsettings.*").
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

    // The selected entry's encoding (the first when none is selected).
    TFileEncoding GetEncoding() const;
    // The first character of the field, ";" when it is empty.
    char GetDelimiter() const;
    // The first character of the field, 0 when it is empty.
    char GetQuote() const;
    bool GetHeader() const;
    bool GetQuoteAll() const;
    TCsvFormat GetFormat() const { return {GetDelimiter(), GetQuote(), GetQuoteAll()}; }

protected:
    void showEvent(QShowEvent* event) override;
    // Every close, Cancel too, stores the choices and saves the settings.
    void done(int result) override;
};

}  // namespace morv
