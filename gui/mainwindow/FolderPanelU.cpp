/*
 * Builds the folder side panel and ties its tree, path field and favourites list together. Jumps
 * from the path field, a favourite, a refresh or the stored settings all go through NavigateTo,
 * which makes the folder current in the tree and writes it back to the path field. Favourites live
 * in Config().FavFolders; the list widget is a copy rebuilt by FolderPanelFavLoad after each
 * change, and its row numbers serve as indexes into that vector. The constructor calls BuildModel
 * once the widgets it uses exist, and RestoreState and SaveState carry the panel's state from and
 * to Config().
 */
#include "FolderPanelU.h"

#include <QAction>
#include <QDropEvent>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "FolderFavorites.h"
#include "MainU.h"
#include "PlatformUtils.h"
#include "PromptService.h"
#include "QtText.h"
#include "SidePanelHost.h"
#include "lang.h"
#include "uConfig.h"

namespace morv {

namespace {

// The favourites list: a drag moves the chosen favourite onto the entry under the mouse.
class TFavList : public QListWidget {
public:
    // InternalMove limits dragging to this list, and MoveAction is the default so that a plain
    // drag without modifier keys means moving.
    TFavList(TfrmFolderPanel& owner, QWidget* parent) : QListWidget(parent), owner_(owner) {
        setDragDropMode(QAbstractItemView::InternalMove);
        setDefaultDropAction(Qt::MoveAction);
    }

protected:
    // The base class handler is deliberately not called: it would move the widget's rows itself,
    // while here the order is changed in the settings and the list is rebuilt from them.
    void dropEvent(QDropEvent* event) override {
        // Below the last entry there is no valid index and the row is -1; MoveFavorite refuses
        // that, so such a drop changes nothing.
        const int to = indexAt(event->position().toPoint()).row();
        if (event->source() == this) owner_.lstFolderPanelFavDragDrop(currentRow(), to);
        // The drag must not end as a move: Qt's item view removes the dragged row after a
        // completed move, which would delete an entry from the list just rebuilt. Accepting the
        // event with IgnoreAction ends the drag without that removal.
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
    }

private:
    TfrmFolderPanel& owner_;
};

// The caption doubles as the tooltip; a caller that wants another tooltip sets it afterwards, as
// is done for the favourites button. The parent owns the button.
QToolButton* ToolButton(QWidget* parent, const char* name, const QString& caption, bool checkable) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setToolTip(caption);
    b->setAutoRaise(true);
    b->setCheckable(checkable);
    return b;
}

}  // namespace

// Widgets come first, then menus, then connections, and the favourites are loaded last. The saved
// folder, filter and visibility are not applied here but in RestoreState. The widgets and menus
// have Qt parents, so nothing has to be deleted by hand.
TfrmFolderPanel::TfrmFolderPanel(TMorvMain* main, QWidget* parent)
    : TSidePanelFrame(QStringLiteral("frmFolderPanel"), parent), main_(main) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(PanelTitleBar(this, "lblFolderPanelTitle", UIQ("mainu.lblfolderpaneltitle", "Add items")));

    auto* bar = new QWidget(this);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(4, 0, 4, 0);
    barRow->setSpacing(2);
    mniFolderPanelAddSelected =
        ToolButton(bar, "mniFolderPanelAddSelected", UIQ("mainu.mnifolderpaneladdselected", "Add selected"), false);
    mniFolderPanelShowFiles =
        ToolButton(bar, "mniFolderPanelShowFiles", UIQ("mainu.mnifolderpanelshowfiles", "Show files"), true);
    mniFolderPanelRefresh = ToolButton(bar, "mniFolderPanelRefresh", UIQ("mainu.mnifolderpanelrefresh", "Refresh"), false);
    mniFolderPanelShowFav = ToolButton(bar, "mniFolderPanelShowFav", UIQ("mainu.mnifolderpanelshowfav", "Favorites"), true);
    mniFolderPanelShowFav->setToolTip(UIQ("mainu.mnifolderpanelshowfavhint", "Show favorites"));
    for (QToolButton* b : {mniFolderPanelAddSelected, mniFolderPanelShowFiles, mniFolderPanelRefresh})
        barRow->addWidget(b);
    barRow->addStretch(1);
    barRow->addWidget(mniFolderPanelShowFav);
    layout->addWidget(bar);

    edtFolderPanelPath = new QLineEdit(this);
    edtFolderPanelPath->setObjectName(QStringLiteral("edtFolderPanelPath"));
    layout->addWidget(edtFolderPanelPath);

    treeAddFolderTree = new QTreeView(this);
    treeAddFolderTree->setObjectName(QStringLiteral("treeAddFolderTree"));
    treeAddFolderTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    treeAddFolderTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    treeAddFolderTree->setHeaderHidden(true);
    treeAddFolderTree->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(treeAddFolderTree, 1);
    // Has to stand after the show-files button, the path field and the tree: BuildModel reads the
    // button's check state and sets the model on the tree, and the selection handler it connects
    // writes to the path field.
    BuildModel();

    pnlFolderPanelFav = new QWidget(this);
    pnlFolderPanelFav->setObjectName(QStringLiteral("pnlFolderPanelFav"));
    auto* fav = new QVBoxLayout(pnlFolderPanelFav);
    fav->setContentsMargins(0, 0, 0, 0);
    fav->setSpacing(0);
    fav->addWidget(PanelTitleBar(pnlFolderPanelFav, "lblFolderPanelFavTitle", UIQ("mainu.lblfolderpanelfavtitle", "Favorites")));
    lstFolderPanelFav = new TFavList(*this, pnlFolderPanelFav);
    lstFolderPanelFav->setObjectName(QStringLiteral("lstFolderPanelFav"));
    lstFolderPanelFav->setContextMenuPolicy(Qt::CustomContextMenu);
    fav->addWidget(lstFolderPanelFav, 1);
    // Hidden until RestoreState or the favourites button shows it according to the stored setting.
    pnlFolderPanelFav->setVisible(false);
    layout->addWidget(pnlFolderPanelFav);

    pmFolderPanel = new QMenu(this);
    pmFolderPanel->setObjectName(QStringLiteral("pmFolderPanel"));
    mniAddSelected = pmFolderPanel->addAction(UIQ("mainu.mniaddselected", "Add selected"));
    pmFolderPanel->addSeparator();
    mniFolderPanelAddFav = pmFolderPanel->addAction(UIQ("mainu.mnifolderpaneladdfav", "Add to favorites..."));
    mniFolderPanelRemoveFav = pmFolderPanel->addAction(UIQ("mainu.mnifolderpanelremovefav", "Remove from favorites"));
    PopupFolderPanelFav = new QMenu(this);
    PopupFolderPanelFav->setObjectName(QStringLiteral("PopupFolderPanelFav"));
    mniFolderPanelChangeName = PopupFolderPanelFav->addAction(UIQ("mainu.mnifolderpanelchangename", "Change name..."));
    PopupFolderPanelFav->addSeparator();
    mniFolderPanelRemoveFav2 =
        PopupFolderPanelFav->addAction(UIQ("mainu.mnifolderpanelremovefav2", "Remove from favorites"));

    // Turns a member handler into a slot that runs inside Guarded, with the panel passed along.
    // Both add commands, the tool button and the menu entry, use it with the same handler, so they
    // behave alike.
    const auto guarded = [this](void (TfrmFolderPanel::*handler)()) {
        return [this, handler] { Guarded(this, [this, handler] { (this->*handler)(); }); };
    };
    connect(mniFolderPanelAddSelected, &QToolButton::clicked, this, guarded(&TfrmFolderPanel::mniFolderPanelAddSelectedClick));
    connect(mniAddSelected, &QAction::triggered, this, guarded(&TfrmFolderPanel::mniFolderPanelAddSelectedClick));
    connect(mniFolderPanelShowFiles, &QToolButton::clicked, this, [this] { mniFolderPanelShowFilesClick(); });
    connect(mniFolderPanelRefresh, &QToolButton::clicked, this, [this] { mniFolderPanelRefreshClick(); });
    connect(mniFolderPanelShowFav, &QToolButton::clicked, this, [this] { mniFolderPanelShowFavClick(); });
    connect(edtFolderPanelPath, &QLineEdit::returnPressed, this, [this] { edtFolderPanelPathEnter(); });
    // The signal delivers an item, whereas the handler works with an index into the favourites, so
    // the item is translated to its row first.
    connect(lstFolderPanelFav, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { lstFolderPanelFavClick(lstFolderPanelFav->row(item)); });
    // The entries are updated before the menu opens, since what they offer depends on the
    // selection at that moment. The position arrives in viewport coordinates and is mapped from
    // there, not from the tree's frame.
    connect(treeAddFolderTree, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        pmFolderPanelPopup();
        pmFolderPanel->popup(treeAddFolderTree->viewport()->mapToGlobal(at));
    });
    connect(lstFolderPanelFav, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        PopupFolderPanelFavPopup();
        PopupFolderPanelFav->popup(lstFolderPanelFav->viewport()->mapToGlobal(at));
    });
    connect(mniFolderPanelAddFav, &QAction::triggered, this, [this] { mniFolderPanelAddFavClick(); });
    connect(mniFolderPanelRemoveFav, &QAction::triggered, this, [this] { mniFolderPanelRemoveFavClick(); });
    connect(mniFolderPanelChangeName, &QAction::triggered, this, [this] { mniFolderPanelChangeNameClick(); });
    connect(mniFolderPanelRemoveFav2, &QAction::triggered, this, [this] { mniFolderPanelRemoveFav2Click(); });
    FolderPanelFavLoad();
}

// Replaces the model as a whole, both for the first set-up and for a refresh, where a fresh model
// forgets what the old one had read. The tree loses its current entry and selection by this, so a
// caller that wants to keep the place must note the folder beforehand and navigate back.
void TfrmFolderPanel::BuildModel() {
    auto* old = treeModel;
    treeModel = new QFileSystemModel(this);
    treeModel->setReadOnly(true);
    treeModel->setResolveSymlinks(false);
    // Folders are listed in any case; files join them only when the button is checked. The same
    // expression stands in mniFolderPanelShowFilesClick and RestoreState, so a change to the
    // filter has to be made in all three.
    treeModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot |
                         (mniFolderPanelShowFiles && mniFolderPanelShowFiles->isChecked() ? QDir::Files : QDir::Filters()));
    treeModel->setRootPath(QStringLiteral("/"));
    treeAddFolderTree->setModel(treeModel);
    // Column 0 holds the name; size, type and date columns are hidden. A new model needs this
    // again.
    for (int c = 1; c < treeModel->columnCount(); ++c) treeAddFolderTree->hideColumn(c);
    // The file system's root is the tree's one top node.
    treeAddFolderTree->setRootIndex(QModelIndex());
    // setModel gives the view a new selection model, so this connection has to be made anew for
    // each model and must come after setModel.
    connect(treeAddFolderTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { treeAddFolderTreeChange(); });
    // Folders are read in the background: the current one is brought into view once read.
    connect(treeModel, &QFileSystemModel::directoryLoaded, this, [this] {
        const QModelIndex current = treeAddFolderTree->currentIndex();
        if (current.isValid()) treeAddFolderTree->scrollTo(current);
    });
    // Deleted last, when the tree already shows the new model. On the first call old is null and
    // the delete does nothing.
    delete old;
}

// Relies on the current entry alone, whether or not it is selected. A file is cut at its last
// slash: "/home/a.txt" gives "/home", while "/a.txt" has its slash at position 0 and gives "/"
// instead of an empty text.
std::string TfrmFolderPanel::CurrentFolder() const {
    const QModelIndex current = treeAddFolderTree->currentIndex();
    if (!current.isValid()) return {};
    const std::string path = FromQ(treeModel->filePath(current));
    if (treeModel->isDir(current)) return path;
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : (slash == 0 ? std::string("/") : path.substr(0, slash));
}

// Stricter than CurrentFolder: the current entry must also be selected, so after clearSelection
// the result is empty even though a current entry remains. A file is returned as its own path, not
// as its folder; callers that need a real folder check for it.
std::string TfrmFolderPanel::SelectedFolder() const {
    const QModelIndex current = treeAddFolderTree->currentIndex();
    if (!current.isValid() || !treeAddFolderTree->selectionModel()->isSelected(current)) return {};
    return FolderWithoutSeparator(FromQ(treeModel->filePath(current)));
}

// selectedRows(0) yields one index for a row however many columns it has, so no path appears
// twice.
std::vector<std::string> TfrmFolderPanel::SelectedPaths() const {
    std::vector<std::string> paths;
    for (const QModelIndex& i : treeAddFolderTree->selectionModel()->selectedRows(0))
        paths.push_back(FromQ(treeModel->filePath(i)));
    return paths;
}

// The old selection goes first, then each path is added to it. Paths the model cannot find are
// skipped, and the last one found ends up as the current entry, which also sets the path field.
void TfrmFolderPanel::SelectPaths(const std::vector<std::string>& paths) {
    treeAddFolderTree->selectionModel()->clearSelection();
    for (const std::string& p : paths) {
        const QModelIndex i = treeModel->index(ToQ(p));
        if (!i.isValid()) continue;
        // Select without Clear keeps the entries chosen in earlier rounds; the plain
        // setCurrentIndex of the tree would leave just the last one selected.
        treeAddFolderTree->selectionModel()->setCurrentIndex(
            i, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

void TfrmFolderPanel::mniFolderPanelAddSelectedClick() {
    // The tree lists no name that is not UTF-8; the contents of a chosen folder go through
    // the add road, which names such entries.
    std::vector<std::string> files, folders;
    // SplitSelection leaves out what no longer exists, so a selection can turn out empty; nothing
    // is passed on then, nor when the panel was made without a main window.
    SplitSelection(SelectedPaths(), files, folders);
    if ((!files.empty() || !folders.empty()) && main_) main_->AddFilesAndFolders(files, folders);
}

// The folder is noted before the filter changes, because hiding files can take away the current
// entry if that is a file. Navigating back then lands on the folder that held it.
void TfrmFolderPanel::mniFolderPanelShowFilesClick() {
    const std::string folder = CurrentFolder();
    treeModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot |
                         (mniFolderPanelShowFiles->isChecked() ? QDir::Files : QDir::Filters()));
    if (!folder.empty()) NavigateTo(folder);
}

// Same pattern as for the filter: the new model starts without a current entry, so CurrentFolder
// would be empty if asked after BuildModel.
void TfrmFolderPanel::mniFolderPanelRefreshClick() {
    const std::string folder = CurrentFolder();
    BuildModel();
    if (!folder.empty()) NavigateTo(folder);
}

// The setting is the master and is flipped first; button and list follow it. The button is
// checkable and has already toggled itself by the click, and setChecked brings it in line without
// emitting clicked again.
void TfrmFolderPanel::mniFolderPanelShowFavClick() {
    Config().MainFolderPanelFavShow = !Config().MainFolderPanelFavShow;
    mniFolderPanelShowFav->setChecked(Config().MainFolderPanelFavShow);
    pnlFolderPanelFav->setVisible(Config().MainFolderPanelFavShow);
}

void TfrmFolderPanel::treeAddFolderTreeChange() {
    const QString text = ToQ(CurrentFolder());
    // Text that already matches is left alone, so that the cursor and selection in the field are
    // not reset.
    if (edtFolderPanelPath->text() != text) edtFolderPanelPath->setText(text);
}

// The common way to a folder. A missing path leads to a parent, so "/data/old/x" ends at "/data"
// if that is the nearest one existing; if none is found, tree and path field stay as they are.
void TfrmFolderPanel::NavigateTo(const std::string& path) {
    const std::string folder = NearestExistingFolder(path);
    if (folder.empty()) return;
    // The model knows no path it has not read yet; as its root path the folders on the
    // way are read at once.
    treeModel->setRootPath(ToQ(folder));
    const QModelIndex i = treeModel->index(ToQ(folder));
    if (!i.isValid()) return;
    treeAddFolderTree->setCurrentIndex(i);
    treeAddFolderTree->scrollTo(i);
    treeAddFolderTree->expand(i);
    // Called directly because currentChanged stays silent when the folder was current already.
    // With "/home" current and "/home/missing" typed, this call is what puts "/home" back into the
    // field.
    treeAddFolderTreeChange();
}

void TfrmFolderPanel::edtFolderPanelPathEnter() {
    const std::string text = FromQ(edtFolderPanelPath->text());
    if (text.empty()) return;
    // Cleared before navigating, so entries chosen earlier do not stay marked for adding when the
    // typed path leads nowhere.
    treeAddFolderTree->selectionModel()->clearSelection();
    NavigateTo(text);
}

void TfrmFolderPanel::lstFolderPanelFavClick(int index) {
    const auto& favs = Config().FavFolders;
    // Rejects -1 and rows beyond the settings' list before the vector is indexed.
    if (index < 0 || static_cast<size_t>(index) >= favs.size()) return;
    treeAddFolderTree->selectionModel()->clearSelection();
    NavigateTo(favs[static_cast<size_t>(index)].Folder);
}

// MoveFavorite checks both indexes, so once it returns true the target row is valid in the
// reloaded list, which has lost its current row and gets it back on the moved favourite.
bool TfrmFolderPanel::lstFolderPanelFavDragDrop(int from, int to) {
    if (!MoveFavorite(Config().FavFolders, from, to)) return false;
    FolderPanelFavLoad();
    lstFolderPanelFav->setCurrentRow(to);
    return true;
}

// Must run before each opening of the tree menu. It asks for the selected folder rather than the
// current one, so a cleared selection counts as nothing chosen.
void TfrmFolderPanel::pmFolderPanelPopup() {
    const TFolderMenuState s = FolderMenuState(Config().FavFolders, SelectedFolder());
    mniFolderPanelAddFav->setEnabled(s.AddEnabled);
    mniFolderPanelAddFav->setVisible(s.AddVisible);
    mniFolderPanelRemoveFav->setVisible(s.RemoveVisible);
}

void TfrmFolderPanel::PopupFolderPanelFavPopup() {
    mniFolderPanelRemoveFav2->setEnabled(lstFolderPanelFav->currentRow() >= 0);
}

void TfrmFolderPanel::mniFolderPanelAddFavClick() {
    const std::string folder = SelectedFolder();
    // A selected file passes the first test with its own path and is stopped by the folder check.
    if (folder.empty() || !TPlatformUtils::DirectoryExists(folder)) return;
    std::string name = LastFolderName(folder);
    // The dialog starts with the folder's last name and writes the answer back into name.
    // Cancelling or leaving it empty adds nothing.
    if (!Prompts().InputBox(this, FromQ(PlainMenuText(mniFolderPanelAddFav->text())), lang::txtname() + ":", name) || name.empty())
        return;
    AddFavorite(Config().FavFolders, name, folder);
    FolderPanelFavLoad();
}

void TfrmFolderPanel::mniFolderPanelChangeNameClick() {
    const int index = lstFolderPanelFav->currentRow();
    auto& favs = Config().FavFolders;
    // No current row gives -1, and the menu can be opened without one.
    if (index < 0 || static_cast<size_t>(index) >= favs.size()) return;
    std::string name = favs[static_cast<size_t>(index)].Name;
    if (!Prompts().InputBox(this, FromQ(PlainMenuText(mniFolderPanelAddFav->text())), lang::txtname() + ":", name)) return;
    RenameFavorite(favs, index, name);
    FolderPanelFavLoad();
}

// Works from the folder selected in the tree, whereas mniFolderPanelRemoveFav2Click works from the
// row in the favourites list. Both reload only if something was removed, which keeps the list's
// current row otherwise.
void TfrmFolderPanel::mniFolderPanelRemoveFavClick() {
    if (RemoveFavoriteFolder(Config().FavFolders, SelectedFolder())) FolderPanelFavLoad();
}

void TfrmFolderPanel::mniFolderPanelRemoveFav2Click() {
    if (RemoveFavorite(Config().FavFolders, lstFolderPanelFav->currentRow())) FolderPanelFavLoad();
}

// Fills the list in the order of the settings and shows names only. Row n must stay favourite n,
// because clicks, drags, renaming and removal use the row as index; any code that changes
// FavFolders has to call this. Clearing also drops the current row.
void TfrmFolderPanel::FolderPanelFavLoad() {
    lstFolderPanelFav->clear();
    for (const TFavFolder& f : Config().FavFolders) lstFolderPanelFav->addItem(ToQ(f.Name));
}

// Setting the check states emits no clicked signal, so the filter and the visibility have to be
// applied here explicitly. An empty stored path leaves the tree where it is.
void TfrmFolderPanel::RestoreState() {
    const TConfig& cfg = Config();
    mniFolderPanelShowFiles->setChecked(cfg.MainFolderPanelShowFiles);
    treeModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | (cfg.MainFolderPanelShowFiles ? QDir::Files : QDir::Filters()));
    mniFolderPanelShowFav->setChecked(cfg.MainFolderPanelFavShow);
    pnlFolderPanelFav->setVisible(cfg.MainFolderPanelFavShow);
    if (!cfg.MainFolderPanelPath.empty()) NavigateTo(cfg.MainFolderPanelPath);
    FolderPanelFavLoad();
}

// The favourites' visibility is not written here, as its button stores it at each click.
void TfrmFolderPanel::SaveState() const {
    TConfig& cfg = Config();
    cfg.MainFolderPanelShowFiles = mniFolderPanelShowFiles->isChecked();
    std::string folder = CurrentFolder();
    // Without a current entry the first top node is stored instead, if the model has one;
    // otherwise the stored path becomes empty, which RestoreState skips.
    if (folder.empty()) {
        const QModelIndex first = treeModel->index(0, 0, treeAddFolderTree->rootIndex());
        if (first.isValid()) folder = FromQ(treeModel->filePath(first));
    }
    cfg.MainFolderPanelPath = folder;
}

}  // namespace morv
