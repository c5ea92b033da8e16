/*
 * Edits the settings of a move inside a name: where from, how many, where to, and the options that
 * go with them. The constructor builds the rows, DoLoad copies Method into the widgets and DoWrite
 * copies them back; both end in ApplyRules, which matches the enabled state of two options to the
 * regular expression check. The three positions travel as text, not as numbers.
 */
#include "MethodFrameMoveU.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QToolButton>

#include "GuiHelper.h"
#include "QtText.h"

namespace morv {

TMethodFrameMove::TMethodFrameMove(QWidget* parent) : TMethodFrameOf(parent, "method_move") {
    QFormLayout* rows = nullptr;
    QWidget* p = AddPanel("pnlMove", &rows);
    // The pointers are taken by reference because the lambda fills the class's own fields: up
    // first, then edit from up->Edit, and tag through WithTagButton.
    auto field = [&](TUpDownEdit*& up, QLineEdit*& edit, QToolButton*& tag, const char* editName, const char* upName,
                     const char* tagName, const char* label, const char* uiName, const char* caption) {
        up = NewUpDown(p, editName, 0, 999);
        up->setObjectName(QString::fromLatin1(upName));
        edit = up->Edit;
        AddRow(rows, label, UIQ(uiName, caption), WithTagButton(p, up, &tag, tagName));
    };
    field(upMoveFrom, edtMoveFrom, btnInsertTagMoveFrom, "edtMoveFrom", "upMoveFrom", "btnInsertTagMoveFrom",
          "lblMoveFrom", "methodframemoveu.lblmovefrom", "Move from:");
    field(upMoveCount, edtMoveCount, btnInsertTagMoveCount, "edtMoveCount", "upMoveCount", "btnInsertTagMoveCount",
          "lblMoveCount", "methodframemoveu.lblmovecount", "Move count:");
    field(upMoveTo, edtMoveTo, btnInsertTagMoveTo, "edtMoveTo", "upMoveTo", "btnInsertTagMoveTo", "lblMoveTo",
          "methodframemoveu.lblmoveto", "Move to:");
    chkBackwards = NewCheck(p, "chkBackwards", UIQ("methodframemoveu.chkbackwards", "Backwards"));
    rows->addRow(chkBackwards);
    chkRelative = NewCheck(p, "chkRelative", UIQ("methodframemoveu.chkrelative", "Move relative"));
    rows->addRow(chkRelative);
    chkRegularExpressions =
        NewCheck(p, "chkRegularExpressions", UIQ("methodframemoveu.chkregularexpressions", "Use regular expressions"));
    rows->addRow(chkRegularExpressions);
    BuildApplyToPanel(true, true);
    // Binding waits until here because the buttons, the edits and chkRegularExpressions must exist
    // before they are passed on.
    BindTagButton(btnInsertTagMoveFrom, edtMoveFrom, true, chkRegularExpressions);
    BindTagButton(btnInsertTagMoveCount, edtMoveCount, true, chkRegularExpressions);
    BindTagButton(btnInsertTagMoveTo, edtMoveTo, true, chkRegularExpressions);
    InitControls();
}

// Backwards and Relative can be changed just in plain mode. They are disabled, not unchecked: a
// checked Relative stays checked with regular expressions on, is still written by DoWrite, and is
// usable again once they are off.
void TMethodFrameMove::ApplyRules() {
    const bool plain = !chkRegularExpressions->isChecked();
    chkBackwards->setEnabled(plain);
    chkRelative->setEnabled(plain);
}

void TMethodFrameMove::DoLoad() {
    edtMoveFrom->setText(ToQ(Method->MoveFrom));
    edtMoveCount->setText(ToQ(Method->MoveCount));
    edtMoveTo->setText(ToQ(Method->MoveTo));
    chkBackwards->setChecked(Method->Backwards);
    chkRelative->setChecked(Method->Relative);
    chkRegularExpressions->setChecked(Method->RegularExpressions);
    ShowApplyTo(Method->ApplyTo);
    // Comes after the checks are set, since it reads chkRegularExpressions.
    ApplyRules();
}

void TMethodFrameMove::DoWrite() {
    Method->MoveFrom = FromQ(edtMoveFrom->text());
    Method->MoveCount = FromQ(edtMoveCount->text());
    Method->MoveTo = FromQ(edtMoveTo->text());
    Method->Backwards = chkBackwards->isChecked();
    Method->Relative = chkRelative->isChecked();
    Method->RegularExpressions = chkRegularExpressions->isChecked();
    Method->ApplyTo = ChosenApplyTo();
    ApplyRules();
}

std::string TMethodFrameMove::GetSummary() const {
    // Read from the edits, not from Method, so it shows what is typed at the moment; from 3 and to
    // 10 give "3, 10". The count is left out.
    return FromQ(edtMoveFrom->text()) + ", " + FromQ(edtMoveTo->text());
}

}  // namespace morv
