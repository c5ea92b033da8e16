#pragma once
// The folder side panel ("Add items"): a folder tree to add folders and files from, a path
// field to jump to a folder, and favourite folders under their own names.
#include <string>
#include <vector>

#include "SidePanelFrame.h"

class QAction;
class QFileSystemModel;
class QLineEdit;
class QListWidget;
class QMenu;
class QToolButton;
class QTreeView;

namespace morv {

class TMorvMain;

class TfrmFolderPanel : public TSidePanelFrame {
public:
    TfrmFolderPanel(TMorvMain* main, QWidget* parent);

    // Handlers.
    void mniFolderPanelAddSelectedClick();
    void mniFolderPanelShowFilesClick();
    void mniFolderPanelRefreshClick();
    void mniFolderPanelShowFavClick();
    void treeAddFolderTreeChange();
    void edtFolderPanelPathEnter();
    void lstFolderPanelFavClick(int index);
    // A favourite dragged onto another one; false when refused.
    bool lstFolderPanelFavDragDrop(int from, int to);
    void pmFolderPanelPopup();
    void PopupFolderPanelFavPopup();
    void mniFolderPanelAddFavClick();
    void mniFolderPanelChangeNameClick();
    void mniFolderPanelRemoveFavClick();
    void mniFolderPanelRemoveFav2Click();
    void FolderPanelFavLoad();

    // The tree goes to the path or its nearest existing parent (10 levels at most).
    void NavigateTo(const std::string& path);
    // The tree's current folder ("" when none); a file gives its folder.
    std::string CurrentFolder() const;
    // Selected paths of the tree, in selection order.
    std::vector<std::string> SelectedPaths() const;
    void SelectPaths(const std::vector<std::string>& paths);
    // The tree's folder, the show-files state and the favourites' visibility from the
    // settings, and back.
    void RestoreState();
    void SaveState() const;

    QToolButton* mniFolderPanelAddSelected = nullptr;
    QToolButton* mniFolderPanelShowFiles = nullptr;
    QToolButton* mniFolderPanelRefresh = nullptr;
    QToolButton* mniFolderPanelShowFav = nullptr;
    QTreeView* treeAddFolderTree = nullptr;
    QFileSystemModel* treeModel = nullptr;
    QLineEdit* edtFolderPanelPath = nullptr;
    QWidget* pnlFolderPanelFav = nullptr;
    QListWidget* lstFolderPanelFav = nullptr;
    QMenu* pmFolderPanel = nullptr;
    QAction* mniAddSelected = nullptr;
    QAction* mniFolderPanelAddFav = nullptr;
    QAction* mniFolderPanelRemoveFav = nullptr;
    QMenu* PopupFolderPanelFav = nullptr;
    QAction* mniFolderPanelChangeName = nullptr;
    QAction* mniFolderPanelRemoveFav2 = nullptr;

private:
    std::string SelectedFolder() const;
    void BuildModel();
    TMorvMain* main_;
};

}  // namespace morv
