/*
 * Asks how a Script method is to be loaded and returns the choice as a number: 0 inactive, 1
 * active, 2 skip. AskLoadScript builds the dialog, whose constructor selects the choice stored in
 * the configuration, shows it if asking is switched on, and then reads Answer. With asking
 * switched off the dialog is built but not shown, so the stored choice is the answer. When a shown
 * dialog ends, done writes the choice back.
 */
#include "LoadScriptU.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "FormRows.h"
#include "GuiHelper.h"
#include "PromptService.h"
#include "QtText.h"
#include "uConfig.h"

namespace morv {

TfrmLoadScript::TfrmLoadScript(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmLoadScript"));
    setWindowTitle(UIQ("loadscriptu.caption", "Load script"));
    auto* layout = new QVBoxLayout(this);
    lblDescription = new QLabel(this);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    lblDescription->setWordWrap(true);
    lblDescription->setTextFormat(Qt::PlainText);
    layout->addWidget(lblDescription);
    AddToggles<QRadioButton>(*this, *layout,
                             {{&rbInactive, "rbInactive", UIQ("loadscriptu.rbinactive", "Inactive")},
                              {&rbActive, "rbActive", UIQ("loadscriptu.rbactive", "Active")},
                              {&rbSkip, "rbSkip", UIQ("loadscriptu.rbskip", "Skip")}});
    rbInactive->setChecked(true);
    auto* bottom = new QHBoxLayout;
    chkDontAskAgain = new QCheckBox(UIQ("loadscriptu.chkdontaskagain", "Don't ask again"), this);
    chkDontAskAgain->setObjectName(QStringLiteral("chkDontAskAgain"));
    btnOK = new QPushButton(UIQ("loadscriptu.btnok", "OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    bottom->addWidget(chkDontAskAgain);
    bottom->addStretch(1);
    bottom->addWidget(btnOK);
    layout->addLayout(bottom);
    lblDescription->setMinimumWidth(420);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    TAppGuiHelper::RestoreWindowSize(*this);
    // Stored text other than "active" or "skip" selects Inactive.
    const std::string& state = Config().ScriptLoadState;
    (state == "active" ? rbActive : state == "skip" ? rbSkip : rbInactive)->setChecked(true);
    lblDescription->setText(
        UIQ("loadscriptu.loadscriptdescription",
            "This method list contains an active Script method. Only load scripts from trusted sources.\n\n"
            "How do you want to load the Script method?"));
    // Called directly because the signals are connected below; a stored Skip thus disables the
    // check box from the start.
    ControlChanged();
    for (QRadioButton* rb : {rbInactive, rbActive, rbSkip})
        connect(rb, &QRadioButton::toggled, this, [this] { ControlChanged(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { done(mrOK); });
}

void TfrmLoadScript::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    TAppGuiHelper::AdjustButtons(*this);
    TAppGuiHelper::ArrangeDialogButton(btnOK);
}

void TfrmLoadScript::ControlChanged() {
    chkDontAskAgain->setEnabled(!rbSkip->isChecked());
    // Disabling alone is not enough, because done reads the tick even from a disabled box and
    // would then stop the question from being asked.
    if (rbSkip->isChecked()) chkDontAskAgain->setChecked(false);
}

int TfrmLoadScript::Answer() const {
    if (rbActive->isChecked()) return 1;
    if (rbSkip->isChecked()) return 2;
    return 0;
}

void TfrmLoadScript::done(int r) {
    TAppGuiHelper::SaveWindowSize(*this);
    TConfig& cfg = Config();
    // The choice is stored for every result, while the setting that controls asking changes with
    // mrOK alone.
    cfg.ScriptLoadState = rbActive->isChecked() ? "active" : rbSkip->isChecked() ? "skip" : "inactive";
    if (r == mrOK) cfg.ScriptLoadAsk = !chkDontAskAgain->isChecked();
    cfg.Save();
    QDialog::done(r == mrOK ? mrOK : mrCancel);
}

int TfrmLoadScript::AskLoadScript(QWidget* owner) {
    TfrmLoadScript dialog(owner);
    // When asking is off, the && stops before ShowModal and control goes on to Answer. A dialog
    // closed without OK gives 0, inactive, whichever button was selected.
    if (Config().ScriptLoadAsk && Prompts().ShowModal(dialog) != mrOK) return 0;
    return dialog.Answer();
}

}  // namespace morv
