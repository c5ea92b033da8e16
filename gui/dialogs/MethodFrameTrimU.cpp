/*
 * Edits the characters to trim, where to trim them and two matching options. DoLoad fills the
 * widgets from the method and DoWrite stores them back, both using the combo index as the
 * TTrimLocation value.
 */
#include "MethodFrameTrimU.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QToolButton>

#include "GuiHelper.h"
#include "QtText.h"

namespace morv {

TMethodFrameTrim::TMethodFrameTrim(QWidget* parent) : TMethodFrameOf(parent, "method_trim") {
    QFormLayout* rows = nullptr;
    QWidget* p = AddPanel("pnlTrim", &rows);
    edtTrim = NewEdit(p, "edtTrim");
    AddRow(rows, "lblTrim", UIQ("methodframetrimu.lbltrim", "Trim characters:"), edtTrim);
    chkCaseSensitive = NewCheck(p, "chkCaseSensitive", UIQ("methodframetrimu.chkcasesensitive", "Case sensitive"));
    rows->addRow(chkCaseSensitive);
    cbLocation = NewCombo(p, "cbLocation");
    AddRow(rows, "lblLocation", UIQ("methodframetrimu.lbllocation", "Location:"), cbLocation);
    chkInverseMatch = NewCheck(p, "chkInverseMatch", UIQ("methodframetrimu.chkinversematch", "Inverse match"));
    rows->addRow(chkInverseMatch);
    BuildApplyToPanel(true, true);
    InitControls();
}

void TMethodFrameTrim::DoLoad() {
    // The order is part of the contract: each position must equal the TTrimLocation value it
    // stands for, because the index is cast directly in both directions.
    const QStringList locations = {UIQ("methodframetrimu.location_startend", "Start and end"),
                                   UIQ("methodframetrimu.location_start", "Start"),
                                   UIQ("methodframetrimu.location_end", "End"),
                                   UIQ("methodframetrimu.location_all", "All")};
    QStringList now;
    for (int i = 0; i < cbLocation->count(); ++i) now << cbLocation->itemText(i);
    // Refills when the captions differ, which covers both the empty combo of the first load and
    // captions that have changed since.
    if (now != locations) {
        cbLocation->clear();
        cbLocation->addItems(locations);
        cbLocation->setCurrentIndex(0);
    }
    edtTrim->setText(ToQ(Method->Characters));
    chkCaseSensitive->setChecked(Method->CaseSensitive);
    // Has to follow the refill, which resets the selection to row 0.
    cbLocation->setCurrentIndex(static_cast<int>(Method->Location));
    chkInverseMatch->setChecked(Method->InverseMatch);
    ShowApplyTo(Method->ApplyTo);
}

void TMethodFrameTrim::DoWrite() {
    Method->Characters = FromQ(edtTrim->text());
    Method->CaseSensitive = chkCaseSensitive->isChecked();
    // No selection is index -1, which the clamp turns into value 0, the first location.
    Method->Location = static_cast<TTrimLocation>(std::max(0, cbLocation->currentIndex()));
    Method->InverseMatch = chkInverseMatch->isChecked();
    Method->ApplyTo = ChosenApplyTo();
}

// An empty summary gives the header no text from this frame.
std::string TMethodFrameTrim::GetSummary() const { return {}; }

}  // namespace morv
