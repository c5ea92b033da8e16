/*
 * Builds the panel that reports the last batch and hands its items back to the main window. The
 * constructor copies the result lists, lays out the labels and links, and derives every count,
 * colour and tooltip from that copy once, so nothing here refreshes them later. Link clicks run
 * through the main window's Guarded call. The add links filter their list against the disk at
 * click time before passing it to AddItems, while the error and undo links open other windows.
 */
#include "BatchResultFrameU.h"

#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

#include "GuiHelper.h"
#include "LinkLabel.h"
#include "MainU.h"
#include "PlatformUtils.h"
#include "ProgressU.h"
#include "PromptService.h"
#include "QtText.h"
#include "UndoBatchU.h"
#include "lang.h"

namespace morv {

// Returns a reference to one shared function object, so assigning to the result replaces the
// window that the undo link opens. The first call sets it to ShowUndoBatch.
std::function<void(QWidget* owner)>& UndoWindow() {
    static std::function<void(QWidget*)> window = ShowUndoBatch;
    return window;
}

TBatchResultFrame::TBatchResultFrame(TMorvMain& main, QWidget* parent, const TBatchResultLists& lists)
    : QWidget(parent), main_(main), lists_(lists) {
    setObjectName(QStringLiteral("BatchResultFrame"));
    auto* g = new QGridLayout(this);
    g->setContentsMargins(8, 4, 4, 4);
    g->setHorizontalSpacing(16);
    auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    // Each link gets its handler as a member function pointer. The click lambda copies that
    // pointer, because the parameter is gone by the time the user clicks.
    auto link = [this](const char* name, const QString& text, void (TBatchResultFrame::*handler)()) {
        auto* l = new TLinkLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        if (TAppGuiHelper::IsDarkMode()) l->SetLinkColor(Qt::white, true);
        l->OnClick = [this, handler] { main_.Guarded([this, handler] { (this->*handler)(); }); };
        return l;
    };
    lblLastResult = label("lblLastResult", UIQ("batchresultframeu.lbllastresult", "Last result"));
    QFont bold = lblLastResult->font();
    bold.setBold(true);
    lblLastResult->setFont(bold);
    lblTotalFiles = label("lblTotalFiles", UIQ("batchresultframeu.lbltotalfiles", "Total number of items: "));
    lblTotalNumber = label("lblTotalNumber", QStringLiteral("0"));
    lblErrorsFound = label("lblErrorsFound", UIQ("batchresultframeu.lblerrorsfound", "Errors found:"));
    lblNumberErrors = label("lblNumberErrors", QStringLiteral("0"));
    linkAddAll = link("linkAddAll", UIQ("batchresultframeu.linkaddall", "Add all items"),
                      &TBatchResultFrame::linkAddAllClick);
    btnUndoBatch = link("btnUndoBatch", UIQ("batchresultframeu.btnundobatch", "Undo last batch..."),
                        &TBatchResultFrame::btnUndoBatchClick);
    linkAddSuccessfulItems = link("linkAddSuccessfulItems",
                                  UIQ("batchresultframeu.linkaddsuccessfulitems", "Add successful items"),
                                  &TBatchResultFrame::linkAddSuccessfulItemsClick);
    linkAddErrors = link("linkAddErrors", UIQ("batchresultframeu.linkadderrors", "Add items with errors"),
                         &TBatchResultFrame::linkAddErrorsClick);
    btnShowErrors = link("btnShowErrors", UIQ("batchresultframeu.btnshowerrors", "Show errors..."),
                         &TBatchResultFrame::btnShowErrorsClick);
    linkAddUnchangedItems = link("linkAddUnchangedItems",
                                 UIQ("batchresultframeu.linkaddunchangeditems", "Add unchanged items"),
                                 &TBatchResultFrame::linkAddUnchangedItemsClick);
    btnClose = new QToolButton(this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setText(QStringLiteral("X"));
    btnClose->setAutoRaise(true);
    // Closing calls its handler directly, unlike the links, whose clicks go through Guarded.
    connect(btnClose, &QToolButton::clicked, this, [this] { btnCloseClick(); });
    g->addWidget(lblLastResult, 0, 0, 1, 2);
    g->addWidget(btnClose, 0, 4, Qt::AlignRight);
    g->addWidget(lblTotalFiles, 1, 0);
    g->addWidget(lblTotalNumber, 1, 1);
    g->addWidget(linkAddAll, 1, 2);
    g->addWidget(btnUndoBatch, 1, 3);
    g->addWidget(lblErrorsFound, 2, 0);
    g->addWidget(lblNumberErrors, 2, 1);
    g->addWidget(linkAddSuccessfulItems, 2, 2);
    g->addWidget(linkAddErrors, 2, 3);
    g->addWidget(btnShowErrors, 3, 3);
    g->addWidget(linkAddUnchangedItems, 3, 2);
    g->setColumnStretch(4, 1);

    // The numbers come from the member copy, so the caller's lists may change or go once the
    // constructor is done.
    const size_t errors = lists_.ItemsWithErrors.size();
    lblTotalNumber->setText(QString::number(lists_.AllItems.size()));
    lblNumberErrors->setText(QString::number(errors));
    if (errors > 0)
        for (QLabel* l : {lblErrorsFound, lblNumberErrors}) {
            QPalette p = l->palette();
            p.setColor(QPalette::WindowText, ItemErrorColor);
            l->setPalette(p);
        }
    // With no errors there is nothing to list, so this link is hidden; the other links stay
    // visible even when their list is empty.
    btnShowErrors->setVisible(errors > 0);
    // The leading space separates the number from the translated word: 12 entries give "12"
    // followed by a space and that word.
    const std::string items = " " + lang::txtitems();
    linkAddAll->setToolTip(ToQ(std::to_string(lists_.AllItems.size()) + items));
    linkAddSuccessfulItems->setToolTip(ToQ(std::to_string(lists_.ItemsWithoutErrors.size()) + items));
    linkAddErrors->setToolTip(ToQ(std::to_string(errors) + items));
    linkAddUnchangedItems->setToolTip(ToQ(std::to_string(lists_.UnchangedItems.size()) + items));
}

namespace {

// The paths that still name a file or a folder.
std::vector<std::string> Existing(const std::vector<std::string>& paths) {
    // Order and duplicates are kept. Both disk tests are needed because the lists may name files
    // or folders, and a path that passes neither is dropped silently.
    std::vector<std::string> out;
    out.reserve(paths.size());
    for (const std::string& p : paths)
        if (TPlatformUtils::FileExists(p) || TPlatformUtils::DirectoryExists(p)) out.push_back(p);
    return out;
}

}  // namespace

// This and the next three handlers leave the stored list as it is, so a second click offers the
// same paths again, less those that have vanished since.
void TBatchResultFrame::linkAddAllClick() { main_.AddItems(Existing(lists_.AllItems), 0); }
void TBatchResultFrame::linkAddSuccessfulItemsClick() { main_.AddItems(Existing(lists_.ItemsWithoutErrors), 0); }
void TBatchResultFrame::linkAddErrorsClick() { main_.AddItems(Existing(lists_.ItemsWithErrors), 0); }
void TBatchResultFrame::linkAddUnchangedItemsClick() { main_.AddItems(Existing(lists_.UnchangedItems), 0); }

// The errors live in the progress window, not in this panel, so the link does nothing once that
// window no longer exists. The error view is requested before the modal call, so that the window
// opens with it.
void TBatchResultFrame::btnShowErrorsClick() {
    TProgress* p = TProgress::Form();
    if (!p) return;
    p->btnSeeErrorsClick();
    Prompts().ShowModal(*p);
}

// The function is tested first because calling an empty std::function throws. The main window, not
// this panel, is passed as the owner.
void TBatchResultFrame::btnUndoBatchClick() {
    if (UndoWindow()) UndoWindow()(&main_);
}

// The main window is asked to put the panel away, rather than the panel hiding itself, so the main
// window's own state can follow.
void TBatchResultFrame::btnCloseClick() { main_.ShowLastResultPanel(false); }

}  // namespace morv
