/*
 * Declares the editor frame that shows a TBatchMethodAdd and writes the user's changes back to it
 * through DoLoad and DoWrite.
 */
#pragma once
// Editor frame of the Add method.
#include "BatchMethod_Add.h"
#include "MethodHeaderFrameU.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace morv {

class TMethodFrameAdd : public TMethodFrameOf<TBatchMethodAdd> {
public:
    explicit TMethodFrameAdd(QWidget* parent);
    std::string GetSummary() const override;
    QLineEdit* edtAdd = nullptr;
    TUpDownEdit* upIndex = nullptr;
    // The edit inside upIndex, not a separate control; it is set once upIndex has been created.
    QLineEdit* edtIndex = nullptr;
    QCheckBox* chkBackwards = nullptr;
    QCheckBox* chkRegularExpressions = nullptr;
    QToolButton* btnInsertTagAdd = nullptr;
    QToolButton* btnInsertTagStartingIndex = nullptr;
protected:
    void DoLoad() override;
    void DoWrite() override;
};

}  // namespace morv
