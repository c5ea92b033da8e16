/*
 * Declares the form that edits a TBatchMethodReplace. DoLoad and DoWrite override the base frame's
 * hooks for filling the widgets and storing their values. The public widget pointers start as
 * null, so none may be used before it is assigned.
 */
#pragma once
// Editor frame of the Replace method.
#include "Batchmethod_Replace.h"
#include "MethodHeaderFrameU.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace morv {

class TMethodFrameReplace : public TMethodFrameOf<TBatchMethodReplace> {
public:
    explicit TMethodFrameReplace(QWidget* parent);
    std::string GetSummary() const override;
    QLineEdit* edtReplace = nullptr;
    QLineEdit* edtReplaceWith = nullptr;
    QCheckBox* chkRegularExpressions = nullptr;
    QCheckBox* chkCaseSensitive = nullptr;
    QComboBox* cbOccurrence = nullptr;
    QLabel* lblDescription = nullptr;
    QToolButton* btnInsertTagReplace = nullptr;
    QToolButton* btnInsertTagReplaceWith = nullptr;
protected:
    void DoLoad() override;
    void DoWrite() override;
};

}  // namespace morv
