/*
 * Declares the editor of a removal method, with a panel pointer for each group of inputs that can
 * be shown or hidden. DoLoad and DoWrite exchange the values with Method.
 */
#pragma once
// Editor frame of the Remove method.
#include "BatchMethod_Remove.h"
#include "MethodHeaderFrameU.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace morv {

class TMethodFrameRemove : public TMethodFrameOf<TBatchMethodRemove> {
public:
    explicit TMethodFrameRemove(QWidget* parent);
    std::string GetSummary() const override;
    QComboBox* cbRemoveType = nullptr;
    QWidget* pnlRemove = nullptr;
    QWidget* pnlPosition = nullptr;
    QWidget* pnlPattern = nullptr;
    QWidget* pnlCharList = nullptr;
    QWidget* pnlCharExceptions = nullptr;
    QWidget* pnlLocation = nullptr;
    QWidget* pnlPatternOptions = nullptr;
    // Holds the note from AddNote; after construction only its visibility is changed.
    QWidget* pnlMsg = nullptr;
    // This and edtStartingAt are the line edits inside up-down widgets, which are not kept
    // themselves.
    QLineEdit* edtRemoveCount = nullptr;
    QLineEdit* edtStartingAt = nullptr;
    QCheckBox* chkBackwards = nullptr;
    QLineEdit* edtPattern = nullptr;
    QLineEdit* edtCharList = nullptr;
    QLineEdit* edtCharExceptions = nullptr;
    QComboBox* cbLocation = nullptr;
    QCheckBox* chkRegularExpressions = nullptr;
    QCheckBox* chkCaseSensitive = nullptr;
    QToolButton* btnInsertTagRemoveCount = nullptr;
    QToolButton* btnInsertTagStartingAt = nullptr;
    QToolButton* btnInsertTagPattern = nullptr;
protected:
    void DoLoad() override;
    void DoWrite() override;

private:
    // Shows, hides and enables inputs according to the type stored in Method, so Method must be
    // current when it runs.
    void ApplyRules();
};

}  // namespace morv
