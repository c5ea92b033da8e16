/*
 * Hosts one borrowed editor control in a dialog and ends with mrOK or mrCancel. The caller hands
 * the control over through SetControl; each way of closing that goes through done stores the
 * window size first.
 */
#include "MethodPanelU.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "GuiHelper.h"
#include "PromptService.h"
#include "QtText.h"
#include "uConfig.h"

namespace morv {

TMethodPanelWnd::TMethodPanelWnd(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("MethodPanelWnd"));
    resize(807, 597);
    auto* v = new QVBoxLayout(this);
    pnlClient = new QWidget(this);
    pnlClient->setObjectName(QStringLiteral("pnlClient"));
    auto* client = new QVBoxLayout(pnlClient);
    client->setContentsMargins(0, 0, 0, 0);
    v->addWidget(pnlClient, 1);
    btnBottom = new QWidget(this);
    btnBottom->setObjectName(QStringLiteral("btnBottom"));
    auto* row = new QHBoxLayout(btnBottom);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    btnOK = new QPushButton(UIQ("methodpanelu.btnok", "OK"), btnBottom);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(UIQ("methodpanelu.btncancel", "Cancel"), btnBottom);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    row->addWidget(btnOK);
    row->addWidget(btnCancel);
    v->addWidget(btnBottom);
    connect(btnOK, &QPushButton::clicked, this, [this] { done(mrOK); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    // Has to follow the resize above, which would otherwise overwrite the restored size.
    TAppGuiHelper::RestoreWindowSize(*this);
}

// Changing the parent hides a widget, hence the show at the end. The dialog now owns the control
// and destroys it too, unless it is given another parent first. An earlier control is not taken
// out, so call this once per window.
void TMethodPanelWnd::SetControl(QWidget* control) {
    control_ = control;
    control->setParent(pnlClient);
    pnlClient->layout()->addWidget(control);
    control->show();
}

void TMethodPanelWnd::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    TAppGuiHelper::AdjustButtons(*this);
}

// Escape and the close box arrive here as well, through QDialog::reject, so the size is saved on
// cancel too.
void TMethodPanelWnd::done(int r) {
    TAppGuiHelper::SaveWindowSize(*this);
    Config().Save();
    QDialog::done(r);
}

}  // namespace morv
