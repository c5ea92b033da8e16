#pragma once
// "Start Renaming": the summary shown before a real batch; it checks that there is
// something to do and tells the batch start whether to go on (OK).
#include <QDialog>
#include <QPointer>
#include <functional>
#include <string>

#include "BatchRoad.h"

class QLabel;
class QPushButton;
class QTreeWidget;

namespace morv {

// What the summary asks of the window that opens it.
struct TPreRenamingSource {
    std::function<TPreRenamingInput()> Input;  // the values of the rows
    std::function<std::string()> Check;        // the first problem that stops the start, else empty
};

class TPreRenaming : public QDialog {
public:
    TPreRenaming(QWidget* owner, TPreRenamingSource source);  // FormCreate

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
    TPreRenamingSource source_;
};

}  // namespace morv
