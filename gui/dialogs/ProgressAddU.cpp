#include "ProgressAddU.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "GuiHelper.h"
#include "MainU.h"
#include "QtText.h"
#include "lang.h"

namespace morv {

QPointer<TProgressAdd>& TProgressAdd::Form() {
    static QPointer<TProgressAdd> form;
    return form;
}

TProgressAdd::TProgressAdd() : QDialog(nullptr) {
    setObjectName(QStringLiteral("ProgressAdd"));
    setWindowTitle(UIQ("progressaddu.caption", "Please Wait"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* v = new QVBoxLayout(this);
    lblAddingFiles = new QLabel(ToQ(lang::txtaddingfiles()), this);
    lblAddingFiles->setObjectName(QStringLiteral("lblAddingFiles"));
    lblAddingFiles->setAlignment(Qt::AlignCenter);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setMinimumWidth(320);
    btnCancel = new QPushButton(UIQ("progressaddu.btncancel", "Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setDefault(true);
    v->addWidget(lblAddingFiles);
    v->addWidget(ProgressBar1);
    v->addWidget(btnCancel, 0, Qt::AlignHCenter);
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    if (TMorvMain* main = TMorvMain::Instance()) {
        main->CancelAdding = false;
        // Freed with the main window.
        connect(main, &QObject::destroyed, this, [this] { delete this; });
    }
}

TProgressAdd::~TProgressAdd() {
    if (Form() == this) Form() = nullptr;
}

void TProgressAdd::btnCancelClick() {
    if (TMorvMain* main = TMorvMain::Instance()) main->CancelAdding = true;
}

void TProgressAdd::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (TMorvMain* main = TMorvMain::Instance()) main->setEnabled(false);
    ProgressBar1->setValue(0);
    TAppGuiHelper::CentreOnOwner(*this);
}

void TProgressAdd::FormClose() {
    if (TMorvMain* main = TMorvMain::Instance()) main->setEnabled(true);
    if (Form() == this) Form() = nullptr;
    deleteLater();
}

void TProgressAdd::done(int result) {
    // Escape cancels like the button; the caller closes the window.
    if (result == QDialog::Rejected && isVisible()) {
        btnCancelClick();
        return;
    }
    QDialog::done(result);
}

void TProgressAdd::closeEvent(QCloseEvent* event) {
    event->accept();
    hide();
    FormClose();
}

}  // namespace morv
