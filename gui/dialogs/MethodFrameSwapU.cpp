/*
 * Edits a separator, an occurrence from 1 to 9 and an apply-to choice. DoLoad copies them from the
 * method into the widgets, and DoWrite copies them back.
 */
#include "MethodFrameSwapU.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QToolButton>

#include "GuiHelper.h"
#include "QtText.h"

namespace morv {

TMethodFrameSwap::TMethodFrameSwap(QWidget* parent) : TMethodFrameOf(parent, "method_swap") {
    QFormLayout* rows = nullptr;
    QWidget* p = AddPanel("pnlSwap", &rows);
    edtSwap = NewEdit(p, "edtSwap");
    AddRow(rows, "lblSwap", UIQ("methodframeswapu.lblswap", "Separator:"), edtSwap);
    cbOccurrence = NewCombo(p, "cbOccurrence");
    AddRow(rows, "lblOccurrence", UIQ("methodframeswapu.lbloccurrence", "Occurrence:"), cbOccurrence);
    BuildApplyToPanel(true, true);
    InitControls();
}

void TMethodFrameSwap::DoLoad() {
    // The captions are added on the first load and kept for later ones.
    if (cbOccurrence->count() == 0)
        for (const std::string& s : {lang::nth1(), lang::nth2(), lang::nth3(), lang::nth4(), lang::nth5(),
                                     lang::nth6(), lang::nth7(), lang::nth8(), lang::nth9()})
            cbOccurrence->addItem(ToQ(s));
    edtSwap->setText(ToQ(Method->Separator));
    // Occurrence counts from 1 and the combo from 0, so 3 selects index 2. A stored 12 has no
    // entry and shows the first.
    const int shown = Method->Occurrence - 1;
    cbOccurrence->setCurrentIndex(shown >= 0 && shown < cbOccurrence->count() ? shown : 0);
    ShowApplyTo(Method->ApplyTo);
}

void TMethodFrameSwap::DoWrite() {
    Method->Separator = FromQ(edtSwap->text());
    // With nothing selected the index is -1, which is stored as occurrence 1.
    Method->Occurrence = std::max(0, cbOccurrence->currentIndex()) + 1;
    Method->ApplyTo = ChosenApplyTo();
}

std::string TMethodFrameSwap::GetSummary() const { return FromQ(edtSwap->text()); }

}  // namespace morv
