/*
 * Edits a pattern to remove, together with its regular expression, case and apply-to settings. The
 * constructor lays out the widgets, DoLoad fills them from Method and DoWrite stores them back.
 * Both directions also refresh the note about separators, whose visibility depends on the regular
 * expression box.
 */
#include "MethodFrameRemovePatternU.h"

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

TMethodFrameRemovePattern::TMethodFrameRemovePattern(QWidget* parent)
    : TMethodFrameOf(parent, "method_removepattern") {
    QFormLayout* rows = nullptr;
    QWidget* p = AddPanel("pnlPattern", &rows);
    edtPattern = NewEdit(p, "edtPattern");
    AddRow(rows, "lblPattern", UIQ("methodframeremovepatternu.lblpattern", "Pattern:"),
           WithTagButton(p, edtPattern, &btnInsertTagPattern, "btnInsertTagPattern"));
    chkRegularExpressions = NewCheck(p, "chkRegularExpressions",
                                     UIQ("methodframeremovepatternu.chkregularexpressions", "Use regular expressions"));
    rows->addRow(chkRegularExpressions);
    chkCaseSensitive =
        NewCheck(p, "chkCaseSensitive", UIQ("methodframeremovepatternu.chkcasesensitive", "Case sensitive"));
    rows->addRow(chkCaseSensitive);
    BuildApplyToPanel(true, true);
    lblDescription = AddNote("lblDescription", UIQ("methodframeremovepatternu.lbldescription",
                                    "To remove more than one pattern use \\ or / to separate the different patterns."));
    // Both the button and the check box must exist by now, as their pointers are passed by value.
    BindTagButton(btnInsertTagPattern, edtPattern, false, chkRegularExpressions);
    InitControls();
}

void TMethodFrameRemovePattern::DoLoad() {
    edtPattern->setText(ToQ(Method->Pattern));
    chkRegularExpressions->setChecked(Method->RegularExpressions);
    chkCaseSensitive->setChecked(Method->CaseSensitive);
    ShowApplyTo(Method->ApplyTo);
    // The note describes separators for plain patterns, and in a regular expression a backslash is
    // an escape character. The check reads the box, so it has to come after the box is loaded.
    lblDescription->setVisible(!chkRegularExpressions->isChecked());
}

void TMethodFrameRemovePattern::DoWrite() {
    Method->Pattern = FromQ(edtPattern->text());
    Method->RegularExpressions = chkRegularExpressions->isChecked();
    Method->CaseSensitive = chkCaseSensitive->isChecked();
    Method->ApplyTo = ChosenApplyTo();
    // Repeated here so that the note follows the box after an edit as well.
    lblDescription->setVisible(!chkRegularExpressions->isChecked());
}

std::string TMethodFrameRemovePattern::GetSummary() const { return FromQ(edtPattern->text()); }

}  // namespace morv
