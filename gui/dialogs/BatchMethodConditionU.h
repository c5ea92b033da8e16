#pragma once
// The condition of a method, or a free-standing condition of the item-list commands.
#include <QDialog>
#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace morv {

class TBatchMethod;
class TBatchMethodCondition;

class TfrmBatchMethodCondition : public QDialog {
public:
    explicit TfrmBatchMethodCondition(QWidget* owner);

    // A method's own condition, with its active switch; on OK every method title is
    // rebuilt (through TitlesChanged). True on OK.
    static bool EditMethodCondition(TBatchMethod& method);
    // A free-standing condition (always on, needs a pattern) under the given caption.
    static bool EditCondition(TBatchMethodCondition& condition, const std::string& caption);
    static bool ExecuteCondition(TBatchMethodCondition& condition, const std::string& caption, bool freeStanding);
    // Pressed and bold while the method's condition is active.
    static void UpdateConditionButton(QToolButton& button, const TBatchMethod& method);
    // Rebuilds every method title; set by the main window.
    static std::function<void()>& TitlesChanged();

    QLabel* lblInfo = nullptr;
    QCheckBox* chkActive = nullptr;
    QLabel* lblField = nullptr;
    QComboBox* cbField = nullptr;
    QLabel* lblMatch = nullptr;
    QComboBox* cbMatch = nullptr;
    QLabel* lblPattern = nullptr;
    QLineEdit* edtPattern = nullptr;
    QCheckBox* chkNotMatching = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    void UpdateEnabled();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int r) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool freeStanding_ = false;
};

}  // namespace morv
