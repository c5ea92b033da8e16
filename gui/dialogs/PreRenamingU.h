#pragma once
// "Start Renaming": the summary shown before a real batch; it checks that there is
// something to do and tells the batch start whether to go on (OK).
#include <QDialog>
#include <QPointer>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace morv {

class TMorvMain;

class TPreRenaming : public QDialog {
public:
    explicit TPreRenaming(TMorvMain& owner);  // FormCreate

    QLabel* lblMessage = nullptr;
    QTreeWidget* ListView1 = nullptr;
    QWidget* Panel1 = nullptr;
    QPushButton* btnStart = nullptr;
    QPushButton* btnCancel = nullptr;

    void FormShow();  // fills the summary
    void btnStartClick();

    // The instance behind the batch start (null when none).
    static QPointer<TPreRenaming>& Form();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;  // FormClose: placement saved, the form released

private:
    TMorvMain& main_;
};

}  // namespace morv
