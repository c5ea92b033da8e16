#pragma once
// "Batch write metadata": writes one outside-tool field into the checked items' files,
// with a per-file preview of the new values.
#include <QDialog>
#include <cstddef>
#include <functional>
#include <string>

#include "MetaDataBatch.h"

class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTableWidget;
class QTimer;

namespace morv {

class TMetaDataBatchForm : public QDialog {
public:
    // items: the main window's items (not owned).
    TMetaDataBatchForm(QWidget* owner, const TRenInfoList& items);  // FormCreate
    ~TMetaDataBatchForm() override;                                 // FormDestroy

    QLabel* lblDesc = nullptr;
    QLabel* lblMetadataField = nullptr;
    QComboBox* cbMetaDataField = nullptr;
    QPushButton* mniAction = nullptr;
    QPushButton* btnClose = nullptr;
    QPushButton* btnCancelBatch = nullptr;
    QPushButton* btnStart = nullptr;
    QTableWidget* lstItems = nullptr;
    QMenu* pmAction = nullptr;
    QMenu* pmRowAction = nullptr;
    QTimer* UpdateNewValuesTimer = nullptr;

    TMetaDataBatch Batch;

    void cbMetaDataFieldSelect();
    void btnStartClick();
    void btnCancelBatchClick() { cancel_ = true; }
    void NewValueChanged();
    void UpdateNewValuesTimerTimer();
    void lstItemsButtonClick(int column, int row);
    void CopyValue(int mode);  // 0 all, 1 all above, 2 all below
    void ChangeValueCase(TNewCaseType caseType);

    // Edits a row's new value (the text-field value editor; replaceable for tests); false
    // when cancelled.
    using TValueEditor = std::function<bool(QWidget* owner, std::string& value)>;
    static TValueEditor& ValueEditor();

protected:
    void showEvent(QShowEvent* event) override;  // FormShow
    void keyPressEvent(QKeyEvent* event) override;
    // Ignored while the batch runs: the window closes only between batches.
    void done(int result) override;

private:
    void BuildFieldControls();
    void BuildItemGrid();
    void BuildMenus();
    void LayOutControls();
    void ConnectControls();
    void FillGrid();
    void RepaintRows();
    int CurrentRow() const;
    const TRenInfoList& items_;
    bool cancel_ = false;
    bool shown_ = false;
    bool filling_ = false;
    bool running_ = false;
};

// Whether the writer may open with that many items; for an empty list or more than
// TMetaDataBatch::kMaxItems it shows the error and answers false.
bool MetaDataBatchAccepts(size_t count);
// The main window's "Metadata" command: refuses an empty list and more than 10000 items,
// else shows the writer.
void ShowMetaDataBatchWriter(QWidget* owner, const TRenInfoList& items);

}  // namespace morv
