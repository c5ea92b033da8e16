#pragma once
// The columns dialog: which columns the item list shows, in which order and how wide.
// Edits a column list in place, only on OK.
#include <QDialog>
#include <memory>
#include <string>

class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;

namespace morv {

class TColumn;
class TColumnList;

class TCustomizeCols : public QDialog {
public:
    explicit TCustomizeCols(QWidget* owner);
    ~TCustomizeCols() override;

    TColumnList* Columns = nullptr;  // not owned
    bool ForFiles = true;

    QLabel* lblAvailable = nullptr;
    QListWidget* lstUnselected = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnRemove = nullptr;
    QPushButton* btnRemoveAll = nullptr;
    QPushButton* btnDefault = nullptr;
    QLabel* lblSelected = nullptr;
    QListWidget* lstColumns = nullptr;
    QPushButton* btnUp = nullptr;
    QPushButton* btnDown = nullptr;
    QPushButton* btnTop = nullptr;
    QPushButton* btnBottom = nullptr;
    QLabel* lblColumnWidth = nullptr;
    QLineEdit* edtColumnWidth = nullptr;
    QMenu* EmptyPopup = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    void FormShow();
    // Row of the list whose column has the type (and the field, any case, when given); -1.
    static int FindColumnIndex(QListWidget& list, int type, const std::string& field);
    static TColumn& ColumnOf(QListWidgetItem& row);
    void MoveSelected(QListWidget& from, QListWidget& to);
    void RemoveAll();
    void SetDefault();
    void MoveButtonClick(QPushButton* button);
    void WidthKeyUp();
    void UpdateButtons();
    void btnOKClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
    void LayOutControls(QGridLayout& grid);
    void ConnectControls();
    void AddRow(QListWidget& list, std::unique_ptr<TColumn> column);
    static void MoveRow(QListWidget& from, int row, QListWidget& to);
    void FreeRows();
    bool shown_ = false;
};

}  // namespace morv
