/*
 * Declares the form for a TBatchMethodSwap, whose DoLoad and DoWrite carry values between the
 * method and the widgets; its list summary is the separator text.
 */
#pragma once
// Editor frame of the Swap method.
#include "BatchMethod_Swap.h"
#include "MethodHeaderFrameU.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace morv {

class TMethodFrameSwap : public TMethodFrameOf<TBatchMethodSwap> {
public:
    explicit TMethodFrameSwap(QWidget* parent);
    std::string GetSummary() const override;
    QLineEdit* edtSwap = nullptr;
    QComboBox* cbOccurrence = nullptr;
protected:
    void DoLoad() override;
    void DoWrite() override;
};

}  // namespace morv
