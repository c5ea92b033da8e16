#pragma once
// The main window's list commands: the list menu, the header's column menu, the thumbnail
// modes and the search panel, each acting on the current view and item list.
#include <QObject>
#include <functional>
#include <memory>
#include <string>

#include "InsertTagWndU.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QWidget;

namespace morv {

class TBatchMethodCondition;
class TItemsListHelper;
class TItemsThumbnailGridHelper;
class TItemsViewHelper;
class TMorvMain;

// The condition dialog (true on OK); unset until the condition dialog exists, and the
// condition commands do nothing while it is unset.
std::function<bool(QWidget* owner, const std::string& title, TBatchMethodCondition& condition)>& ConditionDialog();

class TItemListCommands : public QObject {
public:
    TItemListCommands(TMorvMain& main, TItemsListHelper& list, TItemsThumbnailGridHelper& thumbs,
                      TItemsViewHelper*& current);
    ~TItemListCommands() override;

    // Search panel.
    QWidget* pnlSearch = nullptr;
    QPushButton* btnSearch = nullptr;
    QPushButton* btnSearchClose = nullptr;
    QLabel* lblSearchNoResults = nullptr;
    int SearchRow = 0;
    // Thumbnail modes.
    QToolButton* mniThumbnails = nullptr;
    QMenu* PopupThumbnails = nullptr;
    QAction* mniThumbnailsOff = nullptr;
    QAction* mniThumbnailsList = nullptr;
    QAction* mniThumbnailsGrid = nullptr;
    QMenu* mniSortByColumn = nullptr;
    QMenu* mnCopy = nullptr;

    // The list menu's entry by component name (null when none).
    QAction* Action(const std::string& name) const;

    void PopupListPopup();
    void PopupColumnsPopup();
    void ColPopupClick(QAction* item);
    void mniMoreColumnsClick();
    void mniThumbnailsOffClick();
    void mniThumbnailsListClick();
    void mniThumbnailsGridClick();
    void PatternCommand(QAction* source, bool remove, bool unmark, bool notMatching);
    void ConditionCommand(QAction* source, int kind);  // 0 mark, 1 unmark, 2 remove
    void mniSortByPatternClick();
    void mniRandomizeSortingClick();
    void mniOverrideNewNameClick();
    void mniSearchClick();
    void btnSearchClick();
    void btnSearchCloseClick();
    // Refreshes the new names at once (the window's test run) and repaints.
    void RefreshItems();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildListMenu();
    void BuildSearchPanel();
    void BuildThumbnailMenu();
    void ShowList(bool thumbnails);
    TItemsViewHelper& View() { return *current_; }

    TMorvMain& main_;
    TItemsListHelper& list_;
    TItemsThumbnailGridHelper& thumbs_;
    TItemsViewHelper*& current_;
};

}  // namespace morv
