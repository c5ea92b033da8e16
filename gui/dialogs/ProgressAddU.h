#pragma once
// A small waiting window with a bar and Cancel, while files are added to the list or the
// runner analyses many items. It disables the main window while it is shown.
#include <QDialog>
#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;

namespace morv {

class TProgressAdd : public QDialog {
public:
    // FormCreate: clears the caller's cancel flag, which Cancel sets; `window` is disabled
    // while this is shown and frees it. No parent, so that it stays usable while the
    // window is disabled.
    TProgressAdd(QWidget* window, bool* cancel);
    ~TProgressAdd() override;

    QLabel* lblAddingFiles = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* btnCancel = nullptr;

    void btnCancelClick();
    // The open instance (null when none).
    static QPointer<TProgressAdd>& Form();

protected:
    void showEvent(QShowEvent* event) override;  // FormShow
    void done(int result) override;
    void closeEvent(QCloseEvent* event) override;  // FormClose

private:
    void FormClose();
    QPointer<QWidget> window_;
    bool* cancel_;
};

}  // namespace morv
