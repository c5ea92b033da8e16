/*
 * Declares the form for a TBatchMethodTimestamp. It has separate panels for the date parts, the
 * pattern and the metadata field, and the private ApplyRules picks the visible one after both
 * loading and writing.
 */
#pragma once
// Editor frame of the Timestamp method.
#include "BatchMethod_Timestamp.h"
#include "MethodHeaderFrameU.h"
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace morv {

class TMethodFrameTimestamp : public TMethodFrameOf<TBatchMethodTimestamp> {
public:
    explicit TMethodFrameTimestamp(QWidget* parent);
    std::string GetSummary() const override;
    QCheckBox* chkApplyToCreated = nullptr;
    QCheckBox* chkApplyToAccessed = nullptr;
    QCheckBox* chkApplyToModified = nullptr;
    QComboBox* cbSetTo = nullptr;
    QWidget* pnlSetTo = nullptr;
    QWidget* pnlDateTimeParts = nullptr;
    QWidget* pnlPattern = nullptr;
    QWidget* pnlMetadata = nullptr;
    // Holds the help button. This is the panel made by BuildApplyToPanel; pnlApplyTo refers to the
    // check box panel instead.
    QWidget* pnlHelp = nullptr;
    QLineEdit* edtDay = nullptr;
    QLineEdit* edtMonth = nullptr;
    QLineEdit* edtYear = nullptr;
    QLineEdit* edtHour = nullptr;
    QLineEdit* edtMin = nullptr;
    QLineEdit* edtSec = nullptr;
    QLineEdit* edtPattern = nullptr;
    QComboBox* cbMetadataField = nullptr;
    // The key names the metadata drop-down offers: those holding "date" or "time".
    static std::vector<std::string> DateTimeKeyNames();
    // Rebuilds the list each time it opens, keeping the current edit text.
    void cbMetadataFieldDropDown();
protected:
    void DoLoad() override;
    void DoWrite() override;

private:
    void ApplyRules();
};

}  // namespace morv
