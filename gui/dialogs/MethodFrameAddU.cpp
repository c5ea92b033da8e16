/*
 * Builds the editor of the Add method and moves its values between the controls and Method: DoLoad
 * fills the controls, DoWrite stores them. Both also keep the Backwards box in step with the
 * regular expression box.
 */
#include "MethodFrameAddU.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QToolButton>

#include "GuiHelper.h"
#include "QtText.h"

namespace morv {

TMethodFrameAdd::TMethodFrameAdd(QWidget* parent) : TMethodFrameOf(parent, "method_add") {
    QFormLayout* rows = nullptr;
    QWidget* p = AddPanel("pnlAdd", &rows);
    edtAdd = NewEdit(p, "edtAdd");
    AddRow(rows, "lblAdd", UIQ("methodframeaddu.lbladd", "Add:"), WithTagButton(p, edtAdd, &btnInsertTagAdd, "btnInsertTagAdd"));
    upIndex = NewUpDown(p, "edtIndex", 0, 999);
    upIndex->setObjectName(QStringLiteral("upIndex"));
    // Points at the edit inside the up-down control. The position is read and stored as text
    // through it, which leaves room for an inserted tag.
    edtIndex = upIndex->Edit;
    AddRow(rows, "lblIndex", UIQ("methodframeaddu.lblindex", "At index:"),
           WithTagButton(p, upIndex, &btnInsertTagStartingIndex, "btnInsertTagStartingIndex"));
    chkBackwards = NewCheck(p, "chkBackwards", UIQ("methodframeaddu.chkbackwards", "Backwards"));
    rows->addRow(chkBackwards);
    chkRegularExpressions =
        NewCheck(p, "chkRegularExpressions", UIQ("methodframeaddu.chkregularexpressions", "Use regular expressions"));
    rows->addRow(chkRegularExpressions);
    BuildApplyToPanel(true, true);
    BindTagButton(btnInsertTagAdd, edtAdd, true, chkRegularExpressions);
    BindTagButton(btnInsertTagStartingIndex, edtIndex, true, chkRegularExpressions);
    InitControls();
}

void TMethodFrameAdd::DoLoad() {
    edtAdd->setText(ToQ(Method->Add));
    edtIndex->setText(ToQ(Method->Position));
    chkBackwards->setChecked(Method->Backwards);
    chkRegularExpressions->setChecked(Method->RegularExpressions);
    ShowApplyTo(Method->ApplyTo);
    // Backwards cannot be changed while regular expressions are on. Its tick is kept, though, and
    // DoWrite still stores it.
    chkBackwards->setEnabled(!chkRegularExpressions->isChecked());
}

void TMethodFrameAdd::DoWrite() {
    Method->Add = FromQ(edtAdd->text());
    Method->Position = FromQ(edtIndex->text());
    Method->Backwards = chkBackwards->isChecked();
    Method->RegularExpressions = chkRegularExpressions->isChecked();
    Method->ApplyTo = ChosenApplyTo();
    // Repeated here so that ticking the regular expression box takes effect at once and not only
    // at the next load.
    chkBackwards->setEnabled(!chkRegularExpressions->isChecked());
}

std::string TMethodFrameAdd::GetSummary() const { return FromQ(edtAdd->text()); }

}  // namespace morv
