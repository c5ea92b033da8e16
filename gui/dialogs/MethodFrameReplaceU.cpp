/*
 * Edits a search and replace method: two text fields, options for regular expressions and case,
 * and a choice of occurrence. The constructor builds the widgets, DoLoad fills them from Method
 * and DoWrite stores them back. The occurrence is a plain integer that doubles as the combo index,
 * and both directions refresh the note about separators.
 */
#include "MethodFrameReplaceU.h"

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

TMethodFrameReplace::TMethodFrameReplace(QWidget* parent) : TMethodFrameOf(parent, "method_replace") {
    QFormLayout* rows = nullptr;
    QWidget* p = AddPanel("pnlReplace", &rows);
    edtReplace = NewEdit(p, "edtReplace");
    AddRow(rows, "lblReplace", UIQ("methodframereplaceu.lblreplace", "Replace:"),
           WithTagButton(p, edtReplace, &btnInsertTagReplace, "btnInsertTagReplace"));
    edtReplaceWith = NewEdit(p, "edtReplaceWith");
    AddRow(rows, "lblReplaceWith", UIQ("methodframereplaceu.lblreplacewith", "Replace with:"),
           WithTagButton(p, edtReplaceWith, &btnInsertTagReplaceWith, "btnInsertTagReplaceWith"));
    chkRegularExpressions =
        NewCheck(p, "chkRegularExpressions", UIQ("methodframereplaceu.chkregularexpressions", "Use regular expressions"));
    rows->addRow(chkRegularExpressions);
    chkCaseSensitive = NewCheck(p, "chkCaseSensitive", UIQ("methodframereplaceu.chkcasesensitive", "Case sensitive"));
    rows->addRow(chkCaseSensitive);
    cbOccurrence = NewCombo(p, "cbOccurrence");
    AddRow(rows, "lblOccurrence", UIQ("methodframereplaceu.lbloccurrence", "Occurrence:"), cbOccurrence);
    BuildApplyToPanel(true, true);
    lblDescription = AddNote("lblDescription", UIQ("methodframereplaceu.lbldescription",
                                    "To replace more than one pattern use \\ or / to separate the different patterns."));
    // Both tag buttons are tied to the same regular expression box, each with its own edit as the
    // target.
    BindTagButton(btnInsertTagReplace, edtReplace, false, chkRegularExpressions);
    BindTagButton(btnInsertTagReplaceWith, edtReplaceWith, false, chkRegularExpressions);
    InitControls();
}

void TMethodFrameReplace::DoLoad() {
    // Filled once, while still empty. Index 0 is the entry for all and indexes 1 to 9 are the
    // ordinals, so the index equals the occurrence number and 3 selects nth3.
    if (cbOccurrence->count() == 0) {
        for (const std::string& s : {lang::txtall(), lang::nth1(), lang::nth2(), lang::nth3(), lang::nth4(),
                                     lang::nth5(), lang::nth6(), lang::nth7(), lang::nth8(), lang::nth9()})
            cbOccurrence->addItem(ToQ(s));
    }
    edtReplace->setText(ToQ(Method->Replace));
    edtReplaceWith->setText(ToQ(Method->ReplaceWith));
    chkRegularExpressions->setChecked(Method->RegularExpressions);
    chkCaseSensitive->setChecked(Method->CaseSensitive);
    const int occ = Method->Occurrence;
    // A stored number outside the list falls back to 0: with ten items, 9 is kept while 10 or -1
    // selects the first entry. The next DoWrite then stores that 0.
    cbOccurrence->setCurrentIndex(occ >= 0 && occ < cbOccurrence->count() ? occ : 0);
    ShowApplyTo(Method->ApplyTo);
    // Follows the loading of the box it reads; the separators in the note concern plain patterns
    // only.
    lblDescription->setVisible(!chkRegularExpressions->isChecked());
}

void TMethodFrameReplace::DoWrite() {
    Method->Replace = FromQ(edtReplace->text());
    Method->ReplaceWith = FromQ(edtReplaceWith->text());
    Method->RegularExpressions = chkRegularExpressions->isChecked();
    Method->CaseSensitive = chkCaseSensitive->isChecked();
    // Keeps the stored number from going below 0 when the combo has no selection.
    Method->Occurrence = std::max(0, cbOccurrence->currentIndex());
    Method->ApplyTo = ChosenApplyTo();
    lblDescription->setVisible(!chkRegularExpressions->isChecked());
}

// Only the searched text is summarised, taken from the edit as it stands, so an empty field gives
// an empty summary.
std::string TMethodFrameReplace::GetSummary() const { return FromQ(edtReplace->text()); }

}  // namespace morv
