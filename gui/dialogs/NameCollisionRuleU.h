#pragma once
// The compact window in which the batch's name-collision rule and its separator, pattern
// and start value are chosen. The caller fills it, shows it and reads it back.
#include <QDialog>
#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace morv {

class TNameCollisionRule;
class TNameCollisionRuleManager;

// Which of the three settings a rule uses: the separator (all but fail, ignore and new
// name), the pattern (append pattern, new name) and the start value (append number and
// character). The dialog and the main window show the fields by it.
struct TCollisionRuleFields {
    bool Separator = false;
    bool Pattern = false;
    bool Start = false;
};
TCollisionRuleFields CollisionRuleFields(const TNameCollisionRule* rule);

class TfrmNameCollisionRule : public QDialog {
public:
    explicit TfrmNameCollisionRule(QWidget* owner);
    ~TfrmNameCollisionRule() override;

    QWidget* pnlNameCollisionRule = nullptr;
    QWidget* pnlSeparator = nullptr;
    QWidget* pnlPattern = nullptr;
    QWidget* pnlStart = nullptr;
    QComboBox* mnNameCollisionRule = nullptr;
    QLineEdit* mnuNameCollisionRuleSeparator = nullptr;
    QLineEdit* mnuNameCollisionRulePattern = nullptr;
    QLineEdit* mnuNameCollisionRuleStart = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    void mnNameCollisionRuleChange();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<TNameCollisionRuleManager> manager_;
};

}  // namespace morv
