/*
 * Declares the form for a TBatchMethodTrim; DoLoad and DoWrite move its values between the method
 * and the widgets, while GetSummary returns an empty text.
 */
#pragma once
// Editor frame of the Trim method.
#include "BatchMethod_Trim.h"
#include "MethodHeaderFrameU.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace morv {

class TMethodFrameTrim : public TMethodFrameOf<TBatchMethodTrim> {
public:
    explicit TMethodFrameTrim(QWidget* parent);
    std::string GetSummary() const override;
    QLineEdit* edtTrim = nullptr;
    QCheckBox* chkCaseSensitive = nullptr;
    QComboBox* cbLocation = nullptr;
    QCheckBox* chkInverseMatch = nullptr;
protected:
    void DoLoad() override;
    void DoWrite() override;
};

}  // namespace morv
