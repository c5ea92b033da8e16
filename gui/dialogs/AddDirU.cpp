/*
 * Lets the user choose folders in a tree, together with a mask, a regular expression and a
 * subfolder option, or serves as a plain folder picker through Pick. The constructor builds the
 * controls, loads the stored choices and only then connects the signals, so it calls the handlers
 * once by hand. SelectPath and the followSelection_ flag keep the chosen folder in view while the
 * model reads directories in the background. On the way out SaveChoices writes the choices back to
 * the configuration, on Cancel as well as on OK.
 */
#include "AddDirU.h"

#include <QCheckBox>
#include <QEvent>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "GuiHelper.h"
#include "PlatformUtils.h"
#include "PromptService.h"
#include "QtText.h"
#include "StuffPaths.h"
#include "lang.h"
#include "uConfig.h"

namespace morv {

TAddDir::TAddDir(QWidget* owner, bool picker, const std::string& startFolder) : QDialog(owner) {
    // Set before RestoreWindowSize: the two names are what lets the picker and the full dialog
    // keep separate placements.
    setObjectName(picker ? QStringLiteral("AddDirSelectFolder") : QStringLiteral("AddDir"));
    setWindowTitle(UIQ("adddiru.caption", "Add Folder"));
    auto* layout = new QVBoxLayout(this);
    BuildFolderTree(*layout);
    BuildBottom(*layout);

    // Each directory read can insert rows above the current folder and push it out of view, so it
    // is centred again until the user takes over.
    connect(model_, &QFileSystemModel::directoryLoaded, this, [this] {
        const QModelIndex current = treeFolders->currentIndex();
        if (followSelection_ && current.isValid()) treeFolders->scrollTo(current, QAbstractItemView::PositionAtCenter);
    });
    // Both are needed: mouse and wheel events arrive at the viewport, key presses at the tree
    // itself.
    treeFolders->viewport()->installEventFilter(this);
    treeFolders->installEventFilter(this);

    TAppGuiHelper::RestoreWindowSize(*this);
    LoadSettings(startFolder);
    // The tree's signals are not connected yet, so without this call OK would stay disabled
    // although LoadSettings has selected a folder.
    BShellTree1Click();

    connect(edtRegExMatch, &QLineEdit::textChanged, this, [this] { edtRegExMatchChange(); });
    connect(treeFolders->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { BShellTree1Click(); });
    // The current row can move without a change of selection, for example with Ctrl and the arrow
    // keys, and the OK state depends on both.
    connect(treeFolders->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { BShellTree1Click(); });
    connect(btnNewFolder, &QPushButton::clicked, this, [this] { btnNewFolderClick(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { done(mrOK); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    TAppGuiHelper::ArrangeDialogButtons(btnOK, btnCancel);
}

void TAddDir::LoadSettings(const std::string& startFolder) {
    const TConfig& cfg = Config();
    chkIncludeSubFolders->setChecked(cfg.AddDirSubfolders);
    edtMask->setText(ToQ(cfg.AddDirMask));
    edtRegExMatch->setText(ToQ(cfg.AddDirRegex));
    chkNotMatching->setChecked(cfg.AddDirNotMatching);
    // Called by hand because textChanged is connected only after the settings are loaded.
    edtRegExMatchChange();
    // The first folder that exists wins: the caller's wish, then the stored path. With neither,
    // nothing is selected.
    for (const std::string& folder : {startFolder, cfg.AddDirPath}) {
        if (!folder.empty() && TPlatformUtils::DirectoryExists(folder)) {
            SelectPath(folder);
            break;
        }
    }
}

void TAddDir::BuildFolderTree(QBoxLayout& layout) {
    model_ = new QFileSystemModel(this);
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    // Bars renaming and dropping inside the tree; new folders are made by btnNewFolderClick, not
    // by the model.
    model_->setReadOnly(true);
    model_->setRootPath(QStringLiteral("/"));
    treeFolders = new QTreeView(this);
    treeFolders->setObjectName(QStringLiteral("treeFolders"));
    treeFolders->setModel(model_);
    // Column 0 holds the name; size, type and date are hidden.
    for (int c = 1; c < model_->columnCount(); ++c) treeFolders->hideColumn(c);
    treeFolders->header()->hide();
    // Fixes what the view shows. SelectPath later moves the model's root path, and the tree still
    // starts at "/" because this index stays.
    treeFolders->setRootIndex(model_->index(QStringLiteral("/")));
    layout.addWidget(treeFolders, 1);
}

void TAddDir::BuildBottom(QBoxLayout& layout) {
    pnlBottom = new QWidget(this);
    auto* grid = new QGridLayout(pnlBottom);
    grid->setContentsMargins(0, 4, 0, 4);
    lblMask = new QLabel(UIQ("adddiru.lblmask", "&Mask:"), pnlBottom);
    edtMask = new QLineEdit(pnlBottom);
    lblMask->setBuddy(edtMask);
    chkIncludeSubFolders = new QCheckBox(UIQ("adddiru.chkincludesubfolders", "Include &subfolders"), pnlBottom);
    lblRegExMatch = new QLabel(UIQ("adddiru.lblregexmatch", "Regular expression match:"), pnlBottom);
    edtRegExMatch = new QLineEdit(pnlBottom);
    chkNotMatching = new QCheckBox(UIQ("adddiru.chknotmatching", "Not matching"), pnlBottom);
    btnNewFolder = new QPushButton(UIQ("adddiru.btnnewfolder", "New folder..."), pnlBottom);
    // Hidden unless Pick asks for it.
    btnNewFolder->hide();
    btnOK = new QPushButton(UIQ("adddiru.btnok", "OK"), pnlBottom);
    btnCancel = new QPushButton(UIQ("adddiru.btncancel", "Cancel"), pnlBottom);
    btnOK->setDefault(true);
    btnOK->setEnabled(false);
    grid->addWidget(lblMask, 0, 0);
    grid->addWidget(edtMask, 0, 1);
    grid->addWidget(chkIncludeSubFolders, 1, 1);
    grid->addWidget(lblRegExMatch, 2, 0);
    grid->addWidget(edtRegExMatch, 2, 1);
    grid->addWidget(chkNotMatching, 3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnNewFolder);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    grid->addLayout(buttons, 4, 0, 1, 2);
    layout.addWidget(pnlBottom);
}

void TAddDir::SetMultiSelect(bool multi) {
    treeFolders->setSelectionMode(multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void TAddDir::SetMaskVisible(bool visible) {
    lblMask->setVisible(visible);
    edtMask->setVisible(visible);
}

void TAddDir::SetRegexVisible(bool visible) {
    // isHidden() tells the label's own flag. isVisible() would be false for every control until
    // the dialog is on the screen, so the test would go wrong before that.
    if (!lblRegExMatch->isHidden() == visible) return;
    lblRegExMatch->setVisible(visible);
    edtRegExMatch->setVisible(visible);
    chkNotMatching->setVisible(visible);
}

void TAddDir::GetSelectedFolders(std::vector<std::string>& list) const {
    for (const QModelIndex& index : treeFolders->selectionModel()->selectedRows()) {
        const std::string path = model_->filePath(index).toStdString();
        // Compared with everything in the list, so folders left there by an earlier call are not
        // added twice.
        if (TPlatformUtils::DirectoryExists(path) && std::find(list.begin(), list.end(), path) == list.end())
            list.push_back(path);
    }
}

// The current row need not be selected, and with several selected rows it is just one folder;
// GetSelectedFolders returns the whole choice.
std::string TAddDir::SelectedFolder() const {
    const QModelIndex index = treeFolders->currentIndex();
    return index.isValid() ? model_->filePath(index).toStdString() : std::string();
}

void TAddDir::SelectPath(const std::string& folder) {
    // The model reads folders in the background and knows no path it has not read: as its
    // root path the folder and the folders on its way are read at once.
    model_->setRootPath(ToQ(folder));
    const QModelIndex index = model_->index(ToQ(folder));
    if (!index.isValid()) return;
    treeFolders->setCurrentIndex(index);
    // BShellTree1Click and GetSelectedFolders use selectedRows(), which counts only rows selected
    // in all columns, hence the Rows flag.
    treeFolders->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    treeFolders->scrollTo(index, QAbstractItemView::PositionAtCenter);
    // Set last, so directories that finish loading after this point bring the folder back into
    // view.
    followSelection_ = true;
}

void TAddDir::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    const QModelIndex current = treeFolders->currentIndex();
    // Scrolling done before the first show worked with a tree that had no final size, so it is
    // repeated here.
    if (current.isValid()) treeFolders->scrollTo(current, QAbstractItemView::PositionAtCenter);
}

bool TAddDir::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    // Only the flag changes; the event goes on to the tree as usual. Without this, a directory
    // loaded late would pull the view away from where the user has scrolled.
    case QEvent::KeyPress: followSelection_ = false; break;
    default: break;
    }
    return QDialog::eventFilter(watched, event);
}

void TAddDir::edtRegExMatchChange() { chkNotMatching->setEnabled(!edtRegExMatch->text().isEmpty()); }

void TAddDir::BShellTree1Click() {
    // Several selected rows are enough without a look at the disk, since GetSelectedFolders drops
    // those that do not exist. With one row or none, the current folder must exist.
    const bool ok = treeFolders->selectionModel()->selectedRows().size() > 1 ||
                    TPlatformUtils::DirectoryExists(SelectedFolder());
    btnOK->setEnabled(ok);
    btnNewFolder->setEnabled(ok);
}

void TAddDir::btnNewFolderClick() {
    const std::string base = IncludeTrailingPathDelimiter(SelectedFolder());
    std::string name;
    if (!Prompts().InputBox(this, lang::txtnewfolder(), lang::txtfolderlocation() + ": " + base, name) || name.empty())
        return;
    const std::string path = base + name;
    // Selecting the new folder fires the selection signals, which bring the state of OK up to
    // date.
    if (ForceDirectories(path)) SelectPath(path);
    else Prompts().MessageBox(this, AppTitle(), lang::msg_error_coultnotcreatefolder(), TMsgDlgType::mtError, mbOK);
}

TAddDir::~TAddDir() {
    // Runs while the child widgets still exist, as Qt deletes them only in the base class
    // destructor; SaveChoices reads their values.
    if (!saved_) SaveChoices();
}

void TAddDir::done(int result) {
    SaveChoices();
    QDialog::done(result);
}

void TAddDir::SaveChoices() {
    // Set first, so that a failed save is not tried again by the destructor.
    saved_ = true;
    TAppGuiHelper::SaveWindowSize(*this);
    TConfig& cfg = Config();
    cfg.AddDirSubfolders = chkIncludeSubFolders->isChecked();
    cfg.AddDirPath = SelectedFolder();
    cfg.AddDirMask = edtMask->text().toStdString();
    cfg.AddDirRegex = edtRegExMatch->text().toStdString();
    cfg.AddDirNotMatching = chkNotMatching->isChecked();
    // An exception must not get out, because the destructor calls this method too and would end
    // the program.
    try {
        cfg.Save();
    } catch (const std::exception& e) {
        TAppGuiHelper::ShowError(e.what());
    }
}

std::string TAddDir::Pick(const std::string& startFolder, QWidget* owner, bool newFolder) {
    // A local object is fine here: done only hides this dialog, so the folder can still be read
    // after ShowModal. The hidden controls hold the loaded settings and are saved back with the
    // same values, but the stored folder does change to the one picked here.
    TAddDir dialog(owner, true, startFolder);
    dialog.setWindowTitle(ToQ(lang::txtselectfolder()));
    for (QWidget* w : std::initializer_list<QWidget*>{dialog.chkIncludeSubFolders, dialog.lblMask, dialog.edtMask,
                                                      dialog.lblRegExMatch, dialog.edtRegExMatch, dialog.chkNotMatching})
        w->hide();
    dialog.btnNewFolder->setVisible(newFolder);
    if (Prompts().ShowModal(dialog) != mrOK) return std::string();
    return dialog.SelectedFolder();
}

std::string TAddDir::SelectFolder(const std::string& startFolder, QWidget* owner) {
    return Pick(startFolder, owner, true);
}

std::string TAddDir::SelectExistingFolder(const std::string& startFolder, QWidget* owner) {
    return Pick(startFolder, owner, false);
}

}  // namespace morv
