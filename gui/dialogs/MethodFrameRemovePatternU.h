/*
 * Declares the editor of a pattern removal method. DoLoad and DoWrite move its settings between
 * Method and the widgets held here.
 */
#pragma once
// Editor frame of the Remove Pattern method.
#include "Batchmethod_RemovePattern.h"
#include "MethodHeaderFrameU.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace morv {

class TMethodFrameRemovePattern : public TMethodFrameOf<TBatchMethodRemovePattern> {
public:
    explicit TMethodFrameRemovePattern(QWidget* parent);
    std::string GetSummary() const override;
    QLineEdit* edtPattern = nullptr;
    QCheckBox* chkRegularExpressions = nullptr;
    QCheckBox* chkCaseSensitive = nullptr;
    // Kept as a member because its visibility changes on each load and write.
    QLabel* lblDescription = nullptr;
    QToolButton* btnInsertTagPattern = nullptr;
protected:
    void DoLoad() override;
    void DoWrite() override;
};

}  // namespace morv
