#pragma once
// The modal window into which an editor pops out: one hosted control above OK and Cancel.
#include <QDialog>

class QPushButton;

namespace morv {

class TMethodPanelWnd : public QDialog {
public:
    explicit TMethodPanelWnd(QWidget* owner);

    QWidget* pnlClient = nullptr;
    QWidget* btnBottom = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    // Fills the client area with the control (parented here).
    void SetControl(QWidget* control);
    QWidget* Control() const { return control_; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int r) override;

private:
    QWidget* control_ = nullptr;
};

}  // namespace morv
