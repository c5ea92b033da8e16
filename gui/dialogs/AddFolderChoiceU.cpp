/*
 * Runs the choice between two groups of options, each led by a radio button, and remembers it in
 * the shared configuration. The constructor builds the controls, fills them from Config() and only
 * then connects the signals; the destructor writes them back and saves, whichever way the dialog
 * was closed. Enabling flows one way: the files radio button drives AddRadioOptionClick, which
 * ends in edtRegExChange for the box that also depends on the regular expression. btnOKClick is
 * the gate that keeps the dialog open while the folder choice has nothing ticked.
 */
#include "AddFolderChoiceU.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "FormRows.h"
#include "GuiHelper.h"
#include "PromptService.h"
#include "QtText.h"
#include "lang.h"
#include "uConfig.h"

namespace morv {

namespace {

// Makes a control caption readable inside a message by dropping the mnemonic markers: "Add &root
// folders" becomes "Add root folders". Every ampersand goes, so a doubled one that stands for a
// literal character disappears too.
std::string WithoutAmpersands(const QString& caption) {
    std::string s = caption.toStdString();
    s.erase(std::remove(s.begin(), s.end(), '&'), s.end());
    return s;
}

}  // namespace

TfrmAddFolderChoice::TfrmAddFolderChoice(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmAddFolderChoice"));
    setWindowTitle(UIQ("addfolderchoiceu.caption", "Add folder"));
    auto* layout = new QVBoxLayout(this);
    rbAddFiles = new QRadioButton(UIQ("addfolderchoiceu.rbaddfiles", "Add the &files in the folders"), this);
    chkIncludeSubfolders = new QCheckBox(UIQ("addfolderchoiceu.chkincludesubfolders", "&Include subfolders"), this);
    lblMask = new QLabel(UIQ("addfolderchoiceu.lblmask", "Filename &mask:"), this);
    edtMask = new QLineEdit(this);
    lblRegEx = new QLabel(UIQ("addfolderchoiceu.lblregex", "Regular expression match:"), this);
    edtRegEx = new QLineEdit(this);
    chkNotMatching = new QCheckBox(UIQ("addfolderchoiceu.chknotmatching", "Not matching"), this);
    rbAddFolders = new QRadioButton(UIQ("addfolderchoiceu.rbaddfolders", "Add the f&olders"), this);
    chkAddRootFolders = new QCheckBox(UIQ("addfolderchoiceu.chkaddrootfolders", "Add &root folders"), this);
    chkAddSubfolders = new QCheckBox(UIQ("addfolderchoiceu.chkaddsubfolders", "Add &subfolders"), this);
    // The buddy link lets the mnemonic in the label's caption move the focus to the edit field,
    // which has no caption of its own.
    lblMask->setBuddy(edtMask);
    lblRegEx->setBuddy(edtRegEx);
    auto* files = new QGridLayout;
    // The left margin indents the options so that they read as belonging to the radio button above
    // them.
    files->setContentsMargins(20, 0, 0, 0);
    files->addWidget(chkIncludeSubfolders, 0, 0, 1, 2);
    files->addWidget(lblMask, 1, 0);
    files->addWidget(edtMask, 1, 1);
    files->addWidget(lblRegEx, 2, 0);
    files->addWidget(edtRegEx, 2, 1);
    files->addWidget(chkNotMatching, 3, 1);
    auto* folders = new QVBoxLayout;
    folders->setContentsMargins(20, 0, 0, 0);
    folders->addWidget(chkAddRootFolders);
    folders->addWidget(chkAddSubfolders);
    layout->addWidget(rbAddFiles);
    layout->addLayout(files);
    layout->addWidget(rbAddFolders);
    layout->addLayout(folders);
    AddButtonRow(*this, *layout,
                 {{&btnOK, nullptr, UIQ("addfolderchoiceu.btnok", "OK"), true},
                  {&btnCancel, nullptr, UIQ("addfolderchoiceu.btncancel", "Cancel")}});

    TAppGuiHelper::RestoreWindowSize(*this);
    // Only the exact text "folders" selects the folder option; an empty or unknown stored value
    // falls back to files.
    const TConfig& cfg = Config();
    (cfg.AddFolderChoiceFiles == "folders" ? rbAddFolders : rbAddFiles)->setChecked(true);
    chkIncludeSubfolders->setChecked(cfg.AddFolderChoiceSubfolders);
    edtMask->setText(ToQ(cfg.AddFolderChoiceMask));
    edtRegEx->setText(ToQ(cfg.AddFolderChoiceRegex));
    chkNotMatching->setChecked(cfg.AddFolderChoiceNotMatching);
    chkAddRootFolders->setChecked(cfg.AddFolderChoiceAddRootFolders);
    chkAddSubfolders->setChecked(cfg.AddFolderChoiceAddSubfolders);
    // Stored settings may have both folder boxes off, a state btnOKClick refuses, so the root box
    // is ticked to start from an acceptable choice.
    if (!chkAddRootFolders->isChecked() && !chkAddSubfolders->isChecked()) chkAddRootFolders->setChecked(true);
    // Called directly because nothing is connected yet, so the values set above have not updated
    // the enabled states.
    AddRadioOptionClick();

    // One connection covers both radio buttons: they share a parent and exclude each other, so
    // choosing the folders also toggles this one.
    connect(rbAddFiles, &QRadioButton::toggled, this, [this] { AddRadioOptionClick(); });
    connect(edtRegEx, &QLineEdit::textChanged, this, [this] { edtRegExChange(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    TAppGuiHelper::ArrangeDialogButtons(btnOK, btnCancel);
}

// The child controls can still be read here, since QObject deletes them only in the base
// destructor that runs afterwards. Cancel comes through here as well, so its choices are
// remembered too.
TfrmAddFolderChoice::~TfrmAddFolderChoice() {
    TAppGuiHelper::SaveWindowSize(*this);
    TConfig& cfg = Config();
    cfg.AddFolderChoiceFiles = rbAddFolders->isChecked() ? "folders" : "files";
    cfg.AddFolderChoiceSubfolders = chkIncludeSubfolders->isChecked();
    cfg.AddFolderChoiceMask = edtMask->text().toStdString();
    cfg.AddFolderChoiceRegex = edtRegEx->text().toStdString();
    cfg.AddFolderChoiceNotMatching = chkNotMatching->isChecked();
    cfg.AddFolderChoiceAddRootFolders = chkAddRootFolders->isChecked();
    cfg.AddFolderChoiceAddSubfolders = chkAddSubfolders->isChecked();
    // An exception leaving a destructor would end the program, so a failed save is reported and
    // goes no further.
    try {
        cfg.Save();
    } catch (const std::exception& e) {
        TAppGuiHelper::ShowError(e.what());
    }
}

void TfrmAddFolderChoice::AddRadioOptionClick() {
    const bool files = rbAddFiles->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{chkIncludeSubfolders, lblMask, edtMask, lblRegEx, edtRegEx})
        w->setEnabled(files);
    // Must follow the loop: edtRegExChange reads whether edtRegEx is enabled, which the loop has
    // just decided.
    edtRegExChange();
    chkAddRootFolders->setEnabled(!files);
    chkAddSubfolders->setEnabled(!files);
}

// Inverting the match makes sense only with an expression to invert, so the box needs both the
// files option and a non-empty text. Its tick is kept while it is disabled.
void TfrmAddFolderChoice::edtRegExChange() {
    chkNotMatching->setEnabled(edtRegEx->isEnabled() && !edtRegEx->text().isEmpty());
}

void TfrmAddFolderChoice::btnOKClick() {
    // With the folders option chosen and both boxes off there would be nothing to add. The message
    // names the two boxes by their current captions, and the early return leaves the dialog open
    // for another try.
    if (rbAddFolders->isChecked() && !chkAddRootFolders->isChecked() && !chkAddSubfolders->isChecked()) {
        const std::string text = FormatTexts(lang::msg_error_mustenablebeforeaddfolders(),
                                             {WithoutAmpersands(chkAddRootFolders->text()),
                                              WithoutAmpersands(chkAddSubfolders->text())});
        Prompts().MessageBox(this, AppTitle(), text, TMsgDlgType::mtError, mbOK);
        return;
    }
    done(mrOK);
}

}  // namespace morv
