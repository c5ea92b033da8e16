/*
 * Declares the editor of a name mask, which pairs a line edit with an embedded TInsertTag picker.
 */
#pragma once
// Editor frame of the New Name method.
#include "BatchMethod_NewName.h"
#include "MethodHeaderFrameU.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace morv {

class TInsertTag;

class TMethodFrameNewName : public TMethodFrameOf<TBatchMethodNewName> {
public:
    explicit TMethodFrameNewName(QWidget* parent);
    std::string GetSummary() const override;
    // Runs the base step first, then refreshes the picker's colours if the picker already exists.
    void InitControls() override;
    QLineEdit* edtNewName = nullptr;
    QToolButton* btnPatterns = nullptr;
    QWidget* pnlTags = nullptr;
    TInsertTag* InsertTag = nullptr;
protected:
    void DoLoad() override;
    void DoWrite() override;
};

}  // namespace morv
