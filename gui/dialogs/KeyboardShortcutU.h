#pragma once
// The dialog that edits one keyboard shortcut of a command: the key and its modifiers,
// with buttons to clear it or to go back to the command's default.
#include <QDialog>
#include <cstdint>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace morv {

class TfrmKeyboardShortcut : public QDialog {
public:
    explicit TfrmKeyboardShortcut(QWidget* owner);

    QLabel* lblDescription = nullptr;
    QCheckBox* chkCtrl = nullptr;
    QCheckBox* chkAlt = nullptr;
    QCheckBox* chkOption = nullptr;
    QCheckBox* chkCommand = nullptr;
    QCheckBox* chkShift = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* edtKey = nullptr;
    QPushButton* btnClear = nullptr;
    QPushButton* btnDefault = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    uint16_t Shortcut = 0;
    uint16_t DefaultShortcut = 0;
    void SetDescription(const std::string& text);
    // The code and the controls that show it.
    void SetShortcut(uint16_t code);
    // A key pressed in the key edit: true when it was used.
    bool edtKeyKeyDown(int qtKey, int modifiers);
    void ShiftCheckBoxClick();

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    uint16_t CheckedModifiers() const;
    bool setting_ = false;
};

}  // namespace morv
