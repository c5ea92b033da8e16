/*
 * Declares the editor of a case-change method, whose DoLoad and DoWrite exchange values between
 * Method and the widgets held here.
 */
#pragma once
// Editor frame of the New Case method.
#include "BatchMethod_NewCase.h"
#include "MethodHeaderFrameU.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace morv {

class TMethodFrameNewCase : public TMethodFrameOf<TBatchMethodNewCase> {
public:
    explicit TMethodFrameNewCase(QWidget* parent);
    std::string GetSummary() const override;
    QComboBox* cbNewCase = nullptr;
    QComboBox* cbLocation = nullptr;
    QWidget* pnlClient = nullptr;
    QWidget* pnlPattern = nullptr;
    QWidget* pnlPosition = nullptr;
    QLineEdit* edtPattern = nullptr;
    QCheckBox* chkRegularExpressions = nullptr;
    QLineEdit* edtPosition = nullptr;
    QLineEdit* edtCount = nullptr;
    QToolButton* btnInsertTag = nullptr;
protected:
    void DoLoad() override;
    void DoWrite() override;

private:
    // Sets panel visibility from the current item of cbLocation, so it must run again after each
    // load or change of that combo.
    void ApplyRules();
};

}  // namespace morv
