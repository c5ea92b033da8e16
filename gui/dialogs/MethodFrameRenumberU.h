/*
 * Declares the editor of a renumbering method. Its integer settings are edited as text and
 * converted when DoWrite runs.
 */
#pragma once
// Editor frame of the Renumber method.
#include "BatchMethod_Renumber.h"
#include "MethodHeaderFrameU.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace morv {

class TMethodFrameRenumber : public TMethodFrameOf<TBatchMethodRenumber> {
public:
    explicit TMethodFrameRenumber(QWidget* parent);
    std::string GetSummary() const override;
    QWidget* pnlNumber = nullptr;
    QWidget* pnlAbsoluteNumber = nullptr;
    QWidget* pnlRelativeNumber = nullptr;
    QWidget* pnlPadding = nullptr;
    QLineEdit* edtNumberPosition = nullptr;
    QComboBox* cbChangeTo = nullptr;
    QLineEdit* edtNewNumber = nullptr;
    QLineEdit* edtSkip = nullptr;
    QLineEdit* edtNumberDifference = nullptr;
    QCheckBox* chkNegative = nullptr;
    QComboBox* cbPadding = nullptr;
    // Hidden along with the length field unless manual padding is chosen.
    QLabel* lblLength = nullptr;
    QLineEdit* edtLength = nullptr;
protected:
    void DoLoad() override;
    void DoWrite() override;

private:
    // Shows the panels that fit the two combos and may also move the relative panel within the
    // layout.
    void ApplyRules();
};

}  // namespace morv
