/*
 * Builds a small fixed-size window with the program's name and version, a notice and two links.
 * The constructor places everything at pixel positions, and FormShow picks the link colours when
 * the program shows the window. Closing runs through done, which clears the shared pointer from
 * Form and lets Qt delete the window later; the window must therefore be created with new, not on
 * the stack.
 */
#include "AboutU.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

#include "GuiHelper.h"
#include "LinkLabel.h"
#include "PromptService.h"
#include "QtText.h"
#include "StuffDates.h"
#include "lang.h"
#include "uConfig.h"
#include "uVersion.h"

namespace morv {

// Returned by reference so that the pointer can be both set and cleared through it.
TAbout*& TAbout::Form() {
    static TAbout* form = nullptr;
    return form;
}

TAbout::TAbout(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("About"));
    setWindowTitle(UIQ("aboutu.caption", "About"));
    setFixedSize(522, 199);

    lblProgramName = new QLabel(QStringLiteral("Morv"), this);
    lblProgramName->setObjectName(QStringLiteral("lblProgramName"));
    QFont nameFont(QStringLiteral("Tahoma"));
    nameFont.setPixelSize(14);
    nameFont.setBold(true);
    lblProgramName->setFont(nameFont);
    lblProgramName->setGeometry(24, 20, 474, 22);

    lblNotice = new QLabel(UIQ("aboutu.lblnotice", "Copyright \u00A9 Quorbel. All rights reserved."), this);
    lblNotice->setObjectName(QStringLiteral("lblNotice"));
    lblNotice->setGeometry(24, 48, 474, 18);

    lblWebsiteLink = new TLinkLabel(QStringLiteral("www.morvane.com"), this);
    lblWebsiteLink->setObjectName(QStringLiteral("lblWebsiteLink"));
    lblWebsiteLink->setGeometry(24, 72, 300, 18);
    lblWebsiteLink->OnClick = [this] { lblWebsiteLinkClick(); };

    Bevel2 = new QFrame(this);
    Bevel2->setObjectName(QStringLiteral("Bevel2"));
    Bevel2->setFrameShape(QFrame::HLine);
    Bevel2->setFrameShadow(QFrame::Sunken);
    Bevel2->setGeometry(24, 100, 474, 4);

    lblForumText = new QLabel(UIQ("aboutu.lblforumtext", "Also check out the forum"), this);
    lblForumText->setObjectName(QStringLiteral("lblForumText"));
    lblForumText->setGeometry(24, 112, 220, 18);

    lblForumLink = new TLinkLabel(QStringLiteral("www.morvane.com/forum_show"), this);
    lblForumLink->setObjectName(QStringLiteral("lblForumLink"));
    lblForumLink->setGeometry(24, 132, 300, 18);
    lblForumLink->OnClick = [this] { lblForumLinkClick(); };

    btnClose = new QPushButton(UIQ("aboutu.btnclose", "Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // Gives x = 408 and y = 155: the right edge at 498 lines up with the separator line, which
    // runs from 24 for 474 pixels.
    btnClose->setGeometry(522 - 24 - 90, 199 - 16 - 28, 90, 28);
    btnClose->setDefault(true);
    connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });

    // The fixed size above sets both minimum and maximum, so a stored size cannot stretch the
    // window.
    TAppGuiHelper::RestoreWindowSize(*this);
    std::string name = std::string("Morvane") + " " + VersionToStr(kProgramVersion);
    if (Config().IsPortable()) name += "p";
    lblProgramName->setText(QString::fromStdString(name));
    // Return closes the box; the links are reached with Tab.
    btnClose->setFocus();
}

TAbout::~TAbout() {
    TAppGuiHelper::SaveWindowSize(*this);
    // Covers a window destroyed by its owner without done. The comparison keeps the pointer when
    // it already belongs to another window.
    if (Form() == this) Form() = nullptr;
}

void TAbout::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on return from the
    // minimised state, and need no new set-up.
    if (!event->spontaneous()) FormShow();
}

void TAbout::FormShow() {
    TAppGuiHelper::AdjustButtons(*this);
    const QColor text = palette().color(QPalette::WindowText);
    for (TLinkLabel* l : {lblWebsiteLink, lblForumLink}) {
        if (TAppGuiHelper::IsDarkMode()) l->SetLinkColor(text, false);
        else l->SetLinkColor(QColor(0x00, 0x00, 0xFF), true);
    }
}

// Only the path is passed on; the text of the label is not used as address, so the two have to be
// changed together.
void TAbout::lblWebsiteLinkClick() { TAppGuiHelper::OpenWebPage("/"); }
void TAbout::lblForumLinkClick() { TAppGuiHelper::OpenWebPage("/forum_show"); }
void TAbout::btnCloseClick() { done(mrOK); }

void TAbout::done(int result) {
    QDialog::done(result);
    // Cleared now, because deleteLater waits for the event loop and until then the pointer would
    // lead to a window that is already closed.
    if (Form() == this) Form() = nullptr;
    deleteLater();
}

}  // namespace morv
