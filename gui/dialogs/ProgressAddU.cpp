/*
 * Blocks the main window while a long job runs and lets the user ask for it to stop. Control goes
 * through one shared bool: the constructor clears it, Cancel or Escape sets it, and the job has to
 * poll it and then close this window itself. Showing disables the main window, and closing enables
 * it again and schedules the deletion, so the job must end with close() and not merely hide the
 * dialog.
 */
#include "ProgressAddU.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "GuiHelper.h"
#include "QtText.h"
#include "lang.h"

namespace morv {

QPointer<TProgressAdd>& TProgressAdd::Form() {
    static QPointer<TProgressAdd> form;
    return form;
}

// The flag is kept as a plain pointer and written at every Cancel, so it must outlive the dialog.
// Null is accepted for both arguments.
TProgressAdd::TProgressAdd(QWidget* window, bool* cancel) : QDialog(nullptr), window_(window), cancel_(cancel) {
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
    if (cancel_) *cancel_ = false;
    // Freed with the window.
    if (window) connect(window, &QObject::destroyed, this, [this] { delete this; });
}

TProgressAdd::~TProgressAdd() {
    if (Form() == this) Form() = nullptr;
}

void TProgressAdd::btnCancelClick() {
    if (cancel_) *cancel_ = true;
}

void TProgressAdd::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (window_) window_->setEnabled(false);
    ProgressBar1->setValue(0);
    TAppGuiHelper::CentreOnOwner(*this);
}

void TProgressAdd::FormClose() {
    if (window_) window_->setEnabled(true);
    // The deletion is deferred, so the pointer is cleared here for Form to give null at once.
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
    // Hidden before the main window is enabled again, and no longer visible when done would ask.
    hide();
    FormClose();
}

}  // namespace morv
