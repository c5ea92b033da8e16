#pragma once
// What scripts logged in the last run, read only, filtered by item.
#include <QDialog>
#include <string>
#include <vector>

#include "RenInfo.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QsciScintilla;

namespace morv {

class TDeferTimer;
class TUpDownEdit;

class TfrmJSConsole : public QDialog {
public:
    explicit TfrmJSConsole(QWidget* owner);

    QLabel* lblFilter = nullptr;
    QComboBox* cbFilter = nullptr;
    QLabel* lblMatch = nullptr;
    QLineEdit* edtMatch = nullptr;
    QLineEdit* edtMatchNumber = nullptr;
    TUpDownEdit* udMatchNumber = nullptr;
    QLabel* lblDesc = nullptr;
    QsciScintilla* Editor = nullptr;
    TDeferTimer* timerChange = nullptr;
    // The items whose logs are shown (not owned).
    TRenInfoList Items;

    void cbFilterChange();
    void activateTimer();

    // What the console shows for a filter choice (0 everything, 1 item number, 2 file name
    // match, 3 file name regular expression) over the run's log and error and the items'
    // own logs; `desc` gets the text of the label beside the match control.
    static std::string FilterText(int choice, const std::string& numberText, const std::string& matchText,
                                  const TRenInfoList& items, const std::vector<std::string>& log,
                                  const std::string& error, std::string& desc);

protected:
    void showEvent(QShowEvent* event) override;
    void done(int r) override;
};

}  // namespace morv
