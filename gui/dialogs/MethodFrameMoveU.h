/*
 * Declares the editor that carries the settings of a TBatchMethodMove between that method and a
 * set of widgets: up-down fields, line edits, check boxes and tag buttons. DoLoad and DoWrite are
 * the two directions of that exchange. The widget pointers start null and are usable only once
 * assigned.
 */
#pragma once
// Editor frame of the Move method.
#include "BatchMethod_Move.h"
#include "MethodHeaderFrameU.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace morv {

class TMethodFrameMove : public TMethodFrameOf<TBatchMethodMove> {
public:
    explicit TMethodFrameMove(QWidget* parent);
    std::string GetSummary() const override;
    TUpDownEdit* upMoveFrom = nullptr;
    TUpDownEdit* upMoveCount = nullptr;
    TUpDownEdit* upMoveTo = nullptr;
    QLineEdit* edtMoveFrom = nullptr;
    QLineEdit* edtMoveCount = nullptr;
    QLineEdit* edtMoveTo = nullptr;
    QCheckBox* chkBackwards = nullptr;
    QCheckBox* chkRelative = nullptr;
    QCheckBox* chkRegularExpressions = nullptr;
    QToolButton* btnInsertTagMoveFrom = nullptr;
    QToolButton* btnInsertTagMoveCount = nullptr;
    QToolButton* btnInsertTagMoveTo = nullptr;
protected:
    void DoLoad() override;
    void DoWrite() override;

private:
    void ApplyRules();
};

}  // namespace morv
