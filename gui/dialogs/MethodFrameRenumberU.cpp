/*
 * Edits a renumbering method that either sets an absolute number or shifts the existing one.
 * DoLoad turns the integer settings into text, and DoWrite parses them back through ReadInt.
 * ApplyRules, called at the end of both, reads the combo boxes to decide which number panel and
 * which padding inputs are visible. GetSummary works from the values stored in Method instead of
 * the widgets.
 */
#include "MethodFrameRenumberU.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "GuiHelper.h"
#include "QtText.h"

namespace morv {

namespace {
// A text that is not an integer leaves the field as it was.
void ReadInt(const QLineEdit& edit, std::int32_t& field) {
    // Parsed into a local first, so field is touched only after a successful conversion.
    int v = 0;
    if (TryStrToInt32(FromQ(edit.text()), v)) field = v;
}
}  // namespace

TMethodFrameRenumber::TMethodFrameRenumber(QWidget* parent) : TMethodFrameOf(parent, "method_renumber") {
    QFormLayout* rows = nullptr;
    pnlNumber = AddPanel("pnlNumber", &rows);
    TUpDownEdit* upPos = NewUpDown(pnlNumber, "edtNumberPosition", 0, 999);
    edtNumberPosition = upPos->Edit;
    AddRow(rows, "lblNumberPosition", UIQ("methodframerenumberu.lblnumberposition", "Number position:"), upPos);
    cbChangeTo = NewCombo(pnlNumber, "cbChangeTo");
    AddRow(rows, "lblChangeTo", UIQ("methodframerenumberu.lblchangeto", "Change to:"), cbChangeTo);
    pnlAbsoluteNumber = AddPanel("pnlAbsoluteNumber", &rows);
    // The lowest 32-bit value is written as a subtraction because 2147483648 does not fit in an
    // int, and a plain minus sign applies only after the literal has been read.
    TUpDownEdit* upNew = NewUpDown(pnlAbsoluteNumber, "edtNewNumber", -2147483647 - 1, 2147483647);
    edtNewNumber = upNew->Edit;
    AddRow(rows, "lblNewNumber", UIQ("methodframerenumberu.lblnewnumber", "New number:"), upNew);
    TUpDownEdit* upSkip = NewUpDown(pnlAbsoluteNumber, "edtSkip", 0, 2147483647);
    edtSkip = upSkip->Edit;
    AddRow(rows, "lblSkip", UIQ("methodframerenumberu.lblskip", "Skip:"), upSkip);
    pnlRelativeNumber = AddPanel("pnlRelativeNumber", &rows);
    TUpDownEdit* upDiff = NewUpDown(pnlRelativeNumber, "edtNumberDifference", -2147483647 - 1, 2147483647);
    edtNumberDifference = upDiff->Edit;
    AddRow(rows, "lblNumberDifference", UIQ("methodframerenumberu.lblnumberdifference", "Number difference:"), upDiff);
    chkNegative = NewCheck(pnlRelativeNumber, "chkNegative",
                           UIQ("methodframerenumberu.chknegative", "Handle negative numbers"));
    rows->addRow(chkNegative);
    pnlPadding = AddPanel("pnlPadding", &rows);
    cbPadding = NewCombo(pnlPadding, "cbPadding");
    AddRow(rows, "lblPadding", UIQ("methodframerenumberu.lblpadding", "Zero padding:"), cbPadding);
    TUpDownEdit* upLength = NewUpDown(pnlPadding, "edtLength", 0, 999);
    // ApplyRules looks the widget up by this exact name, so the two strings must stay equal.
    upLength->setObjectName(QStringLiteral("upLength"));
    edtLength = upLength->Edit;
    // The label is kept so that it can be hidden together with its field.
    lblLength = AddRow(rows, "lblLength", UIQ("methodframerenumberu.lbllength", "Number length:"), upLength);
    BuildApplyToPanel(true, true);
    InitControls();
}

void TMethodFrameRenumber::ApplyRules() {
    const int change = cbChangeTo->currentIndex();
    pnlAbsoluteNumber->setVisible(change == 0);
    pnlRelativeNumber->setVisible(change == 1);
    // The relative panel sits directly below the number panel.
    const int at = Panels->indexOf(pnlRelativeNumber);
    const int want = Panels->indexOf(pnlNumber) + 1;
    if (change == 1 && at != want) {
        // Taking the panel out of the layout does not delete it or change its parent. As it sits
        // after the number panel, removing it leaves want valid.
        Panels->removeWidget(pnlRelativeNumber);
        Panels->insertWidget(want, pnlRelativeNumber);
    }
    // Index 1 is Manual, the only padding mode that uses a length.
    const bool manual = cbPadding->currentIndex() == 1;
    lblLength->setVisible(manual);
    // The up-down widget has no member of its own, so it is searched for among all descendants of
    // the frame.
    if (QWidget* up = findChild<QWidget*>(QStringLiteral("upLength"))) up->setVisible(manual);
}

void TMethodFrameRenumber::DoLoad() {
    // Both combos get their items on the first load only, in the order of the enum values that are
    // cast to indexes below.
    if (cbChangeTo->count() == 0) {
        cbChangeTo->addItem(UIQ("methodframerenumberu.change_absolute", "Absolute number"));
        cbChangeTo->addItem(UIQ("methodframerenumberu.change_relative", "Relative to existing number"));
        cbChangeTo->setCurrentIndex(0);
    }
    if (cbPadding->count() == 0) {
        cbPadding->addItem(UIQ("methodframerenumberu.padding_auto", "Automatic"));
        cbPadding->addItem(UIQ("methodframerenumberu.padding_manual", "Manual"));
        cbPadding->addItem(UIQ("methodframerenumberu.padding_none", "No padding"));
        cbPadding->setCurrentIndex(0);
    }
    edtNumberPosition->setText(QString::number(Method->NumberPosition));
    cbChangeTo->setCurrentIndex(static_cast<int>(Method->Change));
    edtNewNumber->setText(QString::number(Method->NewNumber));
    edtSkip->setText(QString::number(Method->Skip));
    edtNumberDifference->setText(QString::number(Method->NumberDifference));
    chkNegative->setChecked(Method->NegativeNumbers);
    cbPadding->setCurrentIndex(static_cast<int>(Method->ZeroPad));
    edtLength->setText(QString::number(Method->NumberLength));
    ShowApplyTo(Method->ApplyTo);
    // Needs both combos to be set already, since their indexes drive the rules.
    ApplyRules();
}

void TMethodFrameRenumber::DoWrite() {
    // Each integer is read separately, so one unreadable field does not stop the others from being
    // stored.
    ReadInt(*edtNumberPosition, Method->NumberPosition);
    Method->Change = static_cast<TRenumberChange>(std::max(0, cbChangeTo->currentIndex()));
    ReadInt(*edtNewNumber, Method->NewNumber);
    ReadInt(*edtSkip, Method->Skip);
    ReadInt(*edtNumberDifference, Method->NumberDifference);
    Method->NegativeNumbers = chkNegative->isChecked();
    Method->ZeroPad = static_cast<TRenumberZeroPad>(std::max(0, cbPadding->currentIndex()));
    ReadInt(*edtLength, Method->NumberLength);
    Method->ApplyTo = ChosenApplyTo();
    ApplyRules();
}

std::string TMethodFrameRenumber::GetSummary() const {
    // A frame without a method has nothing to summarise.
    if (!Method) return {};
    if (Method->Change == TRenumberChange::relative)
        return (Method->NumberDifference >= 0 ? "+" : "") + std::to_string(Method->NumberDifference);
    return std::to_string(Method->NewNumber);
}

}  // namespace morv
