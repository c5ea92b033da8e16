#include "MethodFrameNewNameU.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "GuiHelper.h"
#include "QtText.h"

namespace morv {

TMethodFrameNewName::TMethodFrameNewName(QWidget* parent) : TMethodFrameOf(parent, "method_newname") {
    QFormLayout* rows = nullptr;
    QWidget* pnlNewName = AddPanel("pnlNewName", &rows);
    edtNewName = NewEdit(pnlNewName, "edtNewName");
    AddRow(rows, "lblNewName", UIQ("methodframenewnameu.lblnewname", "New name:"),
           WithTagButton(pnlNewName, edtNewName, &btnPatterns, "btnPatterns"));
    // The tag picker goes here.
    pnlTags = new QWidget(this);
    pnlTags->setObjectName(QStringLiteral("pnlTags"));
    Panels->addWidget(pnlTags, 1);
    BuildApplyToPanel(true, true);
    InitControls();
}

void TMethodFrameNewName::DoLoad() {
    edtNewName->setText(ToQ(Method->Mask));
    ShowApplyTo(Method->ApplyTo);
}

void TMethodFrameNewName::DoWrite() {
    Method->Mask = FromQ(edtNewName->text());
    Method->ApplyTo = ChosenApplyTo();
}

std::string TMethodFrameNewName::GetSummary() const { return FromQ(edtNewName->text()); }

}  // namespace morv
