#pragma once
// The window that lists every place name the GPS lookup gave the items of the list and
// lets the user replace a name by another text on every item that carries it.
#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

namespace morv {

class TBatchList;

class TGPSValuesForm : public QDialog {
public:
    explicit TGPSValuesForm(QWidget* owner);
    ~TGPSValuesForm() override;

    TBatchList* Items = nullptr;
    QLabel* lblMessage = nullptr;
    QTableWidget* ValueListEditor1 = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    void FormShow();
    void btnOKClick();

    // Opens the window for the list; true when it ended with OK (the preview is then due).
    static bool Execute(QWidget* owner, TBatchList& items);

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace morv
