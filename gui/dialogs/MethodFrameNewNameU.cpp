/*
 * Edits a name mask as a single line of text, with a tag picker in a panel of its own that targets
 * the same edit. DoLoad and DoWrite carry the mask, the apply-to choice and the picker's active
 * page, so the page is remembered with the method.
 */
#include "MethodFrameNewNameU.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "GuiHelper.h"
#include "InsertTagU.h"
#include "QtText.h"

namespace morv {

TMethodFrameNewName::TMethodFrameNewName(QWidget* parent) : TMethodFrameOf(parent, "method_newname") {
    QFormLayout* rows = nullptr;
    QWidget* pnlNewName = AddPanel("pnlNewName", &rows);
    edtNewName = NewEdit(pnlNewName, "edtNewName");
    AddRow(rows, "lblNewName", UIQ("methodframenewnameu.lblnewname", "New name:"),
           WithTagButton(pnlNewName, edtNewName, &btnPatterns, "btnPatterns"));
    pnlTags = new QWidget(this);
    pnlTags->setObjectName(QStringLiteral("pnlTags"));
    pnlTags->setMinimumHeight(300);
    auto* tags = new QVBoxLayout(pnlTags);
    tags->setContentsMargins(0, 0, 0, 0);
    InsertTag = new TInsertTag(this);
    tags->addWidget(InsertTag);
    InsertTag->TargetEdit = edtNewName;
    Panels->addWidget(pnlTags, 1);
    BuildApplyToPanel(true, true);
    BindTagButton(btnPatterns, edtNewName, false, nullptr);
    // Called from a constructor, this runs the override of this class, even for an object of a
    // derived class.
    InitControls();
}

void TMethodFrameNewName::InitControls() {
    TMethodFrame::InitControls();
    if (InsertTag) InsertTag->UpdateColors();
}

void TMethodFrameNewName::DoLoad() {
    edtNewName->setText(ToQ(Method->Mask));
    ShowApplyTo(Method->ApplyTo);
    const int page = Method->TagPage;
    // A stored page outside the range is ignored and the picker stays where it is: with 4 pages, 3
    // is accepted and 4 is not.
    if (page >= 0 && page < InsertTag->PageCount() && InsertTag->ActivePageIndex() != page)
        InsertTag->SetActivePageIndex(page);
}

void TMethodFrameNewName::DoWrite() {
    Method->Mask = FromQ(edtNewName->text());
    Method->ApplyTo = ChosenApplyTo();
    Method->TagPage = InsertTag->ActivePageIndex();
}

std::string TMethodFrameNewName::GetSummary() const { return FromQ(edtNewName->text()); }

}  // namespace morv
