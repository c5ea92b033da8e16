/*
 * Edits a removal method whose type decides which inputs matter. The constructor builds one panel
 * per group of inputs, and ApplyRules shows the groups that belong to the current type. DoLoad
 * fills the widgets from Method, DoWrite stores them back, and both finish with ApplyRules. The
 * type and location travel as combo box indexes, so the item order, the enum numbering and the
 * numbers used in ApplyRules and GetSummary must stay in step.
 */
#include "MethodFrameRemoveU.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <initializer_list>

#include "GuiHelper.h"
#include "QtText.h"

namespace morv {

namespace {
// Linear search, which suits the short literal lists used in ApplyRules. An empty set gives false.
bool OneOf(int v, std::initializer_list<int> set) {
    for (int s : set)
        if (s == v) return true;
    return false;
}
}  // namespace

TMethodFrameRemove::TMethodFrameRemove(QWidget* parent) : TMethodFrameOf(parent, "method_remove") {
    // Each AddPanel call points rows at the form of the new panel, so the AddRow and addRow calls
    // that follow must stay below their own AddPanel.
    QFormLayout* rows = nullptr;
    pnlRemove = AddPanel("pnlRemove", &rows);
    cbRemoveType = NewCombo(pnlRemove, "cbRemoveType");
    // Leaves room for the ten types to show without scrolling.
    cbRemoveType->setMaxVisibleItems(12);
    AddRow(rows, "lblRemoveType", UIQ("methodframeremoveu.lblremovetype", "Remove type:"), cbRemoveType);

    pnlPosition = AddPanel("pnlPosition", &rows);
    TUpDownEdit* upCount = NewUpDown(pnlPosition, "edtRemoveCount", 0, 999);
    edtRemoveCount = upCount->Edit;
    AddRow(rows, "lblRemoveCount", UIQ("methodframeremoveu.lblremovecount", "Count:"),
           WithTagButton(pnlPosition, upCount, &btnInsertTagRemoveCount, "btnInsertTagRemoveCount"));
    TUpDownEdit* upStart = NewUpDown(pnlPosition, "edtStartingAt", 0, 999);
    edtStartingAt = upStart->Edit;
    AddRow(rows, "lblStartingAt", UIQ("methodframeremoveu.lblstartingat", "Starting at:"),
           WithTagButton(pnlPosition, upStart, &btnInsertTagStartingAt, "btnInsertTagStartingAt"));
    chkBackwards = NewCheck(pnlPosition, "chkBackwards", UIQ("methodframeremoveu.chkbackwards", "Backwards"));
    rows->addRow(chkBackwards);

    pnlPattern = AddPanel("pnlPattern", &rows);
    edtPattern = NewEdit(pnlPattern, "edtPattern");
    AddRow(rows, "lblPattern", UIQ("methodframeremoveu.lblpattern", "Pattern:"),
           WithTagButton(pnlPattern, edtPattern, &btnInsertTagPattern, "btnInsertTagPattern"));

    pnlCharList = AddPanel("pnlCharList", &rows);
    edtCharList = NewEdit(pnlCharList, "edtCharList");
    AddRow(rows, "lblCharList", UIQ("methodframeremoveu.lblcharlist", "Character list:"), edtCharList);

    pnlCharExceptions = AddPanel("pnlCharExceptions", &rows);
    edtCharExceptions = NewEdit(pnlCharExceptions, "edtCharExceptions");
    AddRow(rows, "lblCharExceptions", UIQ("methodframeremoveu.lblcharexceptions", "Except:"), edtCharExceptions);

    pnlLocation = AddPanel("pnlLocation", &rows);
    cbLocation = NewCombo(pnlLocation, "cbLocation");
    AddRow(rows, "lblLocation", UIQ("methodframeremoveu.lbllocation", "Location:"), cbLocation);

    // A panel apart from the pattern field, because these options also show for types that have no
    // pattern field, namely 0 and 7.
    pnlPatternOptions = AddPanel("pnlPatternOptions", &rows);
    chkRegularExpressions = NewCheck(pnlPatternOptions, "chkRegularExpressions",
                                     UIQ("methodframeremoveu.chkregularexpressions", "Use regular expressions"));
    rows->addRow(chkRegularExpressions);
    chkCaseSensitive =
        NewCheck(pnlPatternOptions, "chkCaseSensitive", UIQ("methodframeremoveu.chkcasesensitive", "Case sensitive"));
    rows->addRow(chkCaseSensitive);

    BuildApplyToPanel(true, true);
    pnlMsg = AddNote("pnlMsg", UIQ("methodframeremoveu.lblmsg",
                               "To remove more than one pattern use \\ or / to separate the different patterns."));
    // The tag buttons are bound after all panels are built, since chkRegularExpressions is created
    // in the last of them and would still be null earlier.
    BindTagButton(btnInsertTagRemoveCount, edtRemoveCount, true, chkRegularExpressions);
    BindTagButton(btnInsertTagStartingAt, edtStartingAt, true, chkRegularExpressions);
    BindTagButton(btnInsertTagPattern, edtPattern, true, chkRegularExpressions);
    InitControls();
}

// Derives visibility from the type alone. Type 1 (Pattern) shows the pattern, location, options
// and note; type 8 (Numbers) shows the exceptions and location; types 2, 5 and 6 show none of the
// optional panels.
void TMethodFrameRemove::ApplyRules() {
    // Read from Method and not from the combo, so DoWrite has to store the new type before it
    // calls this.
    const int t = static_cast<int>(Method->RemoveType);
    pnlPosition->setVisible(t == 0);
    pnlPattern->setVisible(t == 1);
    pnlCharList->setVisible(t == 7);
    pnlPatternOptions->setVisible(OneOf(t, {0, 1, 7}));
    // Types 3, 4, 8 and 9 are word, non-word, numbers and not numbers, the classes that accept an
    // exception list.
    pnlCharExceptions->setVisible(OneOf(t, {3, 4, 8, 9}));
    pnlLocation->setVisible(OneOf(t, {1, 3, 4, 8, 9}));
    pnlMsg->setVisible(t == 1);
    // For type 7 the options panel is visible but this box is disabled, which leaves only the case
    // option usable. Disabling does not clear the check mark.
    chkRegularExpressions->setEnabled(OneOf(t, {0, 1}));
    // Also after loading, so a loaded method shows the same state as after a change.
    chkBackwards->setEnabled(!chkRegularExpressions->isChecked());
}

void TMethodFrameRemove::DoLoad() {
    // The list is filled on the first load only; later loads just select an item.
    if (cbRemoveType->count() == 0) {
        // The position in this table is the number of the type. Inserting or reordering an entry
        // shifts the meaning of the numbers tested in ApplyRules and GetSummary.
        const std::pair<const char*, const char*> types[] = {
            {UIN("methodframeremoveu.removetype_position", "Position")},
            {UIN("methodframeremoveu.removetype_pattern", "Pattern")},
            {UIN("methodframeremoveu.removetype_diacritics", "Accents and special marks")},
            {UIN("methodframeremoveu.removetype_word", "Word characters")},
            {UIN("methodframeremoveu.removetype_nonword", "Non-word characters")},
            {UIN("methodframeremoveu.removetype_uppercase", "Upper case")},
            {UIN("methodframeremoveu.removetype_lowercase", "Lower case")},
            {UIN("methodframeremoveu.removetype_charlist", "Character list")},
            {UIN("methodframeremoveu.removetype_numbers", "Numbers")},
            {UIN("methodframeremoveu.removetype_notnumbers", "Not numbers")}};
        for (const auto& [name, english] : types) cbRemoveType->addItem(UIQ(name, english));
        cbRemoveType->setCurrentIndex(0);
    }
    // Same first-load rule as for the types, with the order anywhere, start, end matching the
    // stored location values.
    if (cbLocation->count() == 0) {
        cbLocation->addItem(UIQ("methodframeremoveu.location_anywhere", "Anywhere"));
        cbLocation->addItem(UIQ("methodframeremoveu.location_start", "Start"));
        cbLocation->addItem(UIQ("methodframeremoveu.location_end", "End"));
        cbLocation->setCurrentIndex(0);
    }
    cbRemoveType->setCurrentIndex(static_cast<int>(Method->RemoveType));
    edtRemoveCount->setText(ToQ(Method->Count));
    edtStartingAt->setText(ToQ(Method->Start));
    chkBackwards->setChecked(Method->Backwards);
    edtPattern->setText(ToQ(Method->Pattern));
    edtCharList->setText(ToQ(Method->CharList));
    edtCharExceptions->setText(ToQ(Method->CharExceptions));
    cbLocation->setCurrentIndex(static_cast<int>(Method->Location));
    chkRegularExpressions->setChecked(Method->RegularExpressions);
    chkCaseSensitive->setChecked(Method->CaseSensitive);
    ShowApplyTo(Method->ApplyTo);
    // Comes last because the state of chkBackwards depends on the regular expression box loaded
    // above.
    ApplyRules();
}

void TMethodFrameRemove::DoWrite() {
    // No selection gives -1, which is stored as 0 (Position).
    Method->RemoveType = static_cast<TRemoveType>(std::max(0, cbRemoveType->currentIndex()));
    // Fields of hidden panels are written too, so a pattern typed for one type is still there
    // after switching to another type and back.
    Method->Count = FromQ(edtRemoveCount->text());
    Method->Start = FromQ(edtStartingAt->text());
    Method->Backwards = chkBackwards->isChecked();
    Method->Pattern = FromQ(edtPattern->text());
    Method->CharList = FromQ(edtCharList->text());
    Method->CharExceptions = FromQ(edtCharExceptions->text());
    // Here the fallback for no selection is 0, Anywhere.
    Method->Location = static_cast<TRemoveLocation>(std::max(0, cbLocation->currentIndex()));
    Method->RegularExpressions = chkRegularExpressions->isChecked();
    Method->CaseSensitive = chkCaseSensitive->isChecked();
    Method->ApplyTo = ChosenApplyTo();
    ApplyRules();
}

std::string TMethodFrameRemove::GetSummary() const {
    // Summarises the inputs that matter for the type shown in the combo, which may be newer than
    // the type held in Method.
    switch (cbRemoveType->currentIndex()) {
        // The start comes first: starting at 1 with a count of 3 reads "1, 3".
        case 0: return FromQ(edtStartingAt->text()) + ", " + FromQ(edtRemoveCount->text());
        case 1: return FromQ(edtPattern->text());
        case 7: return FromQ(edtCharList->text());
        // The remaining types are described by their own name. An index of -1 also ends here and
        // gives an empty text.
        default: return FromQ(cbRemoveType->currentText());
    }
}

}  // namespace morv
