#pragma once
// The question asked when a loaded method list holds an active Script method: load it
// active, inactive or not at all, and maybe remember the answer.
#include <QDialog>
#include <string>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace morv {

class TfrmLoadScript : public QDialog {
public:
    explicit TfrmLoadScript(QWidget* owner);

    QLabel* lblDescription = nullptr;
    QRadioButton* rbInactive = nullptr;
    QRadioButton* rbActive = nullptr;
    QRadioButton* rbSkip = nullptr;
    QCheckBox* chkDontAskAgain = nullptr;
    QPushButton* btnOK = nullptr;

    void ControlChanged();
    // 1 load the Script method active, 2 skip it, 0 load it inactive.
    int Answer() const;
    // Asks unless "script.load.ask" is false; then (or when not shown) the chosen answer,
    // 0 when the dialog was closed without OK.
    static int AskLoadScript(QWidget* owner);

protected:
    void showEvent(QShowEvent* event) override;
    // Stores the chosen state; only OK stores "Don't ask again".
    void done(int r) override;
};

}  // namespace morv
