/*
 * Edits a case-change method through panels of widgets. The constructor builds the widgets, DoLoad
 * copies the settings from Method into them and DoWrite copies them back, so Method must be set
 * before either runs. Enum settings travel as combo box indexes, which ties the item order in
 * DoLoad to the numbering of the enums. Both directions end in ApplyRules, which shows the extra
 * panel that the chosen location needs.
 */
#include "MethodFrameNewCaseU.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QToolButton>

#include "GuiHelper.h"
#include "QtText.h"

namespace morv {

TMethodFrameNewCase::TMethodFrameNewCase(QWidget* parent) : TMethodFrameOf(parent, "method_newcase") {
    QFormLayout* rows = nullptr;
    pnlClient = AddPanel("pnlClient", &rows);
    cbNewCase = NewCombo(pnlClient, "cbNewCase");
    AddRow(rows, "lblNewCase", UIQ("methodframenewcaseu.lblnewcase", "New case:"), cbNewCase);
    cbLocation = NewCombo(pnlClient, "cbLocation");
    AddRow(rows, "lblLocation", UIQ("methodframenewcaseu.lbllocation", "Location:"), cbLocation);
    pnlPattern = AddPanel("pnlPattern", &rows);
    edtPattern = NewEdit(pnlPattern, "edtPattern");
    AddRow(rows, "lblPattern", UIQ("methodframenewcaseu.lblpattern", "Pattern:"),
           WithTagButton(pnlPattern, edtPattern, &btnInsertTag, "btnInsertTag"));
    chkRegularExpressions = NewCheck(pnlPattern, "chkRegularExpressions",
                                     UIQ("methodframenewcaseu.chkregularexpressions", "Use regular expressions"));
    rows->addRow(chkRegularExpressions);
    pnlPosition = AddPanel("pnlPosition", &rows);
    TUpDownEdit* upPosition = NewUpDown(pnlPosition, "edtPosition", 0, 999);
    // The inner line edit is kept rather than the up-down widget, because loading and saving go
    // through its text.
    edtPosition = upPosition->Edit;
    AddRow(rows, "lblPosition", UIQ("methodframenewcaseu.lblposition", "Position:"), upPosition);
    TUpDownEdit* upCount = NewUpDown(pnlPosition, "edtCount", 0, 999);
    edtCount = upCount->Edit;
    AddRow(rows, "lblCount", UIQ("methodframenewcaseu.lblcount", "Count:"), upCount);
    BuildApplyToPanel(true, true);
    // btnInsertTag is filled through the address given to WithTagButton, so this call has to come
    // after that row is built.
    BindTagButton(btnInsertTag, edtPattern, false, chkRegularExpressions);
    InitControls();
}

void TMethodFrameNewCase::ApplyRules() {
    // Index 3 is Pattern and 4 is Position in the order DoLoad adds them. Any other index,
    // including -1 for no selection, hides both panels. Hidden fields keep their contents and are
    // still written.
    const int loc = cbLocation->currentIndex();
    pnlPattern->setVisible(loc == 3);
    pnlPosition->setVisible(loc == 4);
}

void TMethodFrameNewCase::DoLoad() {
    // Filled only while empty, so a repeated load does not list the items twice.
    if (cbNewCase->count() == 0) {
        cbNewCase->addItem(UIQ("methodframenewcaseu.newcase_lower", "Lower case"));
        cbNewCase->addItem(UIQ("methodframenewcaseu.newcase_upper", "Upper case"));
        cbNewCase->addItem(UIQ("methodframenewcaseu.newcase_inverted", "Inverted case"));
        cbNewCase->addItem(UIQ("methodframenewcaseu.newcase_title", "Title case"));
        cbNewCase->setCurrentIndex(0);
    }
    if (cbLocation->count() == 0) {
        cbLocation->addItem(UIQ("methodframenewcaseu.location_all", "All"));
        cbLocation->addItem(UIQ("methodframenewcaseu.location_firstletter", "First letter"));
        cbLocation->addItem(UIQ("methodframenewcaseu.location_firstletterword", "First letter in every word"));
        cbLocation->addItem(UIQ("methodframenewcaseu.location_pattern", "Pattern"));
        cbLocation->addItem(UIQ("methodframenewcaseu.location_position", "Position"));
        cbLocation->setCurrentIndex(0);
    }
    cbNewCase->setCurrentIndex(static_cast<int>(Method->NewCaseType));
    cbLocation->setCurrentIndex(static_cast<int>(Method->NewCaseLocation));
    edtPattern->setText(ToQ(Method->Pattern));
    chkRegularExpressions->setChecked(Method->RegularExpressions);
    edtPosition->setText(ToQ(Method->PosStart));
    edtCount->setText(ToQ(Method->PosCount));
    ShowApplyTo(Method->ApplyTo);
    // Has to follow the combo update, since the rules read the location from cbLocation and not
    // from Method.
    ApplyRules();
}

void TMethodFrameNewCase::DoWrite() {
    // A combo without a selection reports -1; the max turns that into 0, the first item.
    Method->NewCaseType = static_cast<TNewCaseType>(std::max(0, cbNewCase->currentIndex()));
    Method->NewCaseLocation = static_cast<TNewCaseLocation>(std::max(0, cbLocation->currentIndex()));
    Method->Pattern = FromQ(edtPattern->text());
    Method->RegularExpressions = chkRegularExpressions->isChecked();
    Method->PosStart = FromQ(edtPosition->text());
    Method->PosCount = FromQ(edtCount->text());
    Method->ApplyTo = ChosenApplyTo();
    ApplyRules();
}

std::string TMethodFrameNewCase::GetSummary() const {
    // Built from the widgets, not from Method, for example "Upper case, Pattern".
    return FromQ(cbNewCase->currentText()) + ", " + FromQ(cbLocation->currentText());
}

}  // namespace morv
