/*
 * Builds the item list's context menu, the search panel, the thumbnail switch and the column menu,
 * and carries out their commands. Commands on items mostly go to the helper given by View(), while
 * search and column commands go straight to the table's helper. Pattern and condition commands
 * first ask through a dialog, then act, and show an exception as a message box. Commands that
 * reorder the items change the window's list in place and end with RefreshItems. Action names tie
 * the parts together: dialog titles are taken from menu entries looked up by name.
 */
#include "ItemListCommands.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <random>

#include "BatchList.h"
#include "BatchMethodCondition.h"
#include "BatchMethodConditionU.h"
#include "CommandActions.h"
#include "CustomizeColsU.h"
#include "InsertTagWndU.h"
#include "ItemSort.h"
#include "ItemsListHelper.h"
#include "ItemsThumbnailGridHelper.h"
#include "KeyTable.h"
#include "MainCommandsU.h"
#include "MainU.h"
#include "PromptService.h"
#include "QtText.h"
#include "RenInfo.h"
#include "column.h"
#include "lang.h"
#include "uConfig.h"

namespace morv {

namespace {

// A shortcut is a key code with the modifier flag or-ed in: kShortcutCtrl | 'A' is Ctrl+A, while
// Delete and F2 stand alone.
constexpr uint16_t kShortcutDelete = 0x2E;
constexpr uint16_t kShortcutSelectAll = kShortcutCtrl | 'A';
constexpr uint16_t kShortcutOverride = 0x71;  // F2
constexpr uint16_t kShortcutFind = kShortcutCtrl | 'F';

// The pattern dialogs are the text-field value editor, titled with the command's caption.
std::string DialogTitle(const QAction* a) {
    // A null action, as Action() returns for an unknown name, gives an empty title.
    return a ? FromQ(PlainMenuText(a->text())) : std::string();
}

}  // namespace

// Returns a reference to the stored function, so a caller can put another one in its place, and
// ConditionCommand then uses that. The default ignores the parent widget and passes the title and
// condition on.
std::function<bool(QWidget*, const std::string&, TBatchMethodCondition&)>& ConditionDialog() {
    // The condition dialog, free-standing, under the command's caption.
    static std::function<bool(QWidget*, const std::string&, TBatchMethodCondition&)> dialog =
        [](QWidget*, const std::string& title, TBatchMethodCondition& condition) {
            return TfrmBatchMethodCondition::EditCondition(condition, title);
        };
    return dialog;
}

// The list menu is built before the handlers are connected, because PopupListPopup works on
// submenus made there. The window is the QObject parent and so deletes this object. The pointer to
// the current view is taken by reference.
TItemListCommands::TItemListCommands(TMorvMain& main, TItemsListHelper& list, TItemsThumbnailGridHelper& thumbs,
                                     TItemsViewHelper*& current)
    : QObject(&main), main_(main), list_(list), thumbs_(thumbs), current_(current) {
    BuildListMenu();
    BuildSearchPanel();
    BuildThumbnailMenu();
    // Both menus are brought up to date each time they open, since the columns and the view can
    // change in between.
    connect(main_.PopupList, &QMenu::aboutToShow, this, [this] { PopupListPopup(); });
    connect(main_.PopupColumns, &QMenu::aboutToShow, this, [this] { PopupColumnsPopup(); });
}

TItemListCommands::~TItemListCommands() = default;

// The search also goes down into submenus, as findChild is recursive by default. The name has to
// be spelled as in the menu rows; an unknown one gives null.
QAction* TItemListCommands::Action(const std::string& name) const {
    return main_.PopupList->findChild<QAction*>(ToQ(name));
}

void TItemListCommands::BuildListMenu() {
    QMenu* m = main_.PopupList;
    // Each row has a name, a caption and a handler, some also a shortcut. The pattern and
    // condition rows look up their own action by name when clicked, because it does not exist yet
    // while the row is written; its caption becomes the dialog's title.
    AddCommandRows(main_, m, {
        {"Remove1", UIN("mainu.remove1", "Remove"), [this] {
             View().RemoveSelected();
             if (main_.Commands) main_.Commands->UpdateItemButtons();
         }, kShortcutDelete},
        {"LoadList1", UIN("mainu.loadlist1", "Load List..."), [this] { main_.ListLoadClick(); }},
        {},
        {"mniMoveTop", UIN("mainu.mnimovetop", "Move Top"), [this] { View().MoveToTop(); }},
        {"mniMoveUp", UIN("mainu.mnimoveup", "Move Up"), [this] { View().MoveUp(1); }},
        {"mniMoveDown", UIN("mainu.mnimovedown", "Move Down"), [this] { View().MoveDown(1); }},
        {"mniMoveBottom", UIN("mainu.mnimovebottom", "Move Bottom"), [this] { View().MoveToBottom(); }},
        {},
        {"mniMarkSelected", UIN("mainu.mnimarkselected", "Mark selected"), [this] { View().SetMarks(true, true); }},
        {"mniMarkAll", UIN("mainu.mnimarkall", "Mark all"), [this] { View().SetMarks(true, false); }},
        {"mniMarkNone", UIN("mainu.mnimarknone", "Mark none"), [this] { View().SetMarks(false, false); }},
        {"mniMarkByPattern", UIN("mainu.mnimarkbypattern", "Mark by pattern..."),
         [this] { PatternCommand(Action("mniMarkByPattern"), false, false, false); }},
        {"mniMarkNotMatchingPattern", UIN("mainu.mnimarknotmatchingpattern", "Mark not matching pattern..."),
         [this] { PatternCommand(Action("mniMarkNotMatchingPattern"), false, false, true); }},
        {"mniMarkByCondition", UIN("mainu.mnimarkbycondition", "Mark by condition"),
         [this] { ConditionCommand(Action("mniMarkByCondition"), 0); }},
        {"mniUnmarkSelected", UIN("mainu.mniunmarkselected", "Unmark selected"), [this] { View().SetMarks(false, true); }},
        {"mniUnmarkByPattern", UIN("mainu.mniunmarkbypattern", "Unmark by pattern..."),
         [this] { PatternCommand(Action("mniUnmarkByPattern"), false, true, false); }},
        {"mniUnmarkByCondition", UIN("mainu.mniunmarkbycondition", "Unmark by condition"),
         [this] { ConditionCommand(Action("mniUnmarkByCondition"), 1); }},
        {"mniUnmarkItemsErrors", UIN("mainu.mniunmarkitemserrors", "Unmark items with errors"),
         [this] { View().SetMarksOfErrorItems(false); }},
        {"mniInverseMarks", UIN("mainu.mniinversemarks", "Inverse marks"), [this] { View().InvertMarks(); }},
        {},
        {"mniSelectAll", UIN("mainu.mniselectall", "Select all"), [this] { View().SelectAll(); }, kShortcutSelectAll},
        {"mniSelectNone", UIN("mainu.mniselectnone", "Select none"), [this] { View().ClearSelection(); }},
        {},
    });
    QMenu* sortBy = AddSubMenu(m, "mniSortBy", UIQ("mainu.mnisortby", "Sort by"));
    // Stays empty here; PopupListPopup fills it with the present columns.
    mniSortByColumn = AddSubMenu(sortBy, "mniSortByColumn", UIQ("mainu.mnisortbycolumn", "Column"));
    AddCommandRows(main_, sortBy, {
        {"mniRandomizeSorting", UIN("mainu.mnirandomizesorting", "Random"), [this] { mniRandomizeSortingClick(); }},
        {"mniSortByPattern", UIN("mainu.mnisortbypattern", "Pattern..."), [this] { mniSortByPatternClick(); }},
    });
    // Kept in a field because PopupListPopup turns the whole submenu off while the thumbnail grid
    // is shown. The table command asks for the column count when it is clicked; with 5 columns it
    // copies 0 to 4.
    mnCopy = AddSubMenu(m, "mniListCopy", UIQ("mainu.mnicopy", "Copy"));
    AddCommandRows(main_, mnCopy, {
        {"mniListCopyValue", UIN("mainu.mnilistcopyvalue", "Value"), [this] { View().CopyValue(); }},
        {"mniListCopyRows", UIN("mainu.mnilistcopyrows", "Selected rows"), [this] { View().CopyRows(); }},
        {"mniListCopyColumn", UIN("mainu.mnilistcopycolumn", "Column"), [this] { View().CopyColumn(); }},
        {"mniListCopyTable", UIN("mainu.mnilistcopytable", "Table"),
         [this] { View().CopyTable(0, list_.ColumnCount() - 1, false); }},
    });
    m->addSeparator();
    QMenu* special = AddSubMenu(m, nullptr, UIQ("mainu.mniremovespecial", "Remove special"));
    AddCommandRows(main_, special, {
        {"mniRemoveErrors", UIN("mainu.mniremoveerrors", "Remove items with errors"), [this] { View().RemoveErrors(); }},
        {"mniRemoveUnchangedItems", UIN("mainu.mniremoveunchangeditems", "Remove unchanged items"),
         [this] { View().RemoveUnchanged(); }},
        {"mniRemoveUnmarked", UIN("mainu.mniremoveunmarked", "Remove unmarked items"), [this] { View().RemoveUnmarked(); }},
        {"mniRemoveByPattern", UIN("mainu.mniremovebypattern", "Remove by pattern..."),
         [this] { PatternCommand(Action("mniRemoveByPattern"), true, false, false); }},
        {"mniRemoveByCondition", UIN("mainu.mniremovebycondition", "Remove by condition"),
         [this] { ConditionCommand(Action("mniRemoveByCondition"), 2); }},
    });
    // The result is kept for its last entry, the Find row, which is handed to the window below. A
    // row added after Find would be handed over in its place.
    const std::vector<QAction*> last = AddCommandRows(main_, m, {
        {},
        {"Open1", UIN("mainu.open1", "Run"), [this] { View().OpenItem(); }},
        {"mniOpenContainingFolder", UIN("mainu.mniopencontainingfolder", "Open containing folder"), [this] {
             if (TRenInfo* item = View().GetCurrentItem()) Prompts().OpenUrl(std::string(item->Path()));
         }},
        {"mniOverrideNewName", UIN("mainu.mnioverridenewname", "Override new filename..."),
         [this] { mniOverrideNewNameClick(); }, kShortcutOverride},
        {},
        {"mniSearch", UIN("mainu.mnisearch", "Find"), [this] { mniSearchClick(); }, kShortcutFind},
    });
    // The window's search and select-all commands are these items.
    main_.mniSearch = last.back();
    // Select all sits in the middle of an earlier group of rows whose result was not kept, so it
    // is fetched by name.
    main_.mniSelectAll = Action("mniSelectAll");
}

// Moves the window's search field and column box into a new panel together with the buttons, so
// that the whole search can be shown and hidden as one.
void TItemListCommands::BuildSearchPanel() {
    // Has to be fetched first: adding the search field to the new panel's layout gives it another
    // parent.
    QWidget* row = main_.edtSearch->parentWidget();
    pnlSearch = new QWidget(row);
    pnlSearch->setObjectName(QStringLiteral("pnlSearch"));
    auto* l = new QHBoxLayout(pnlSearch);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(main_.edtSearch, 2);
    l->addWidget(main_.cbSearchColumn, 1);
    btnSearch = new QPushButton(UIQ("mainu.btnsearch", "Find"), pnlSearch);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    btnSearchClose = new QPushButton(UIQ("mainu.btnsearchclose", "X"), pnlSearch);
    btnSearchClose->setObjectName(QStringLiteral("btnSearchClose"));
    lblSearchNoResults = new QLabel(UIQ("mainu.lblsearchnoresults", "No more results"), pnlSearch);
    lblSearchNoResults->setObjectName(QStringLiteral("lblSearchNoResults"));
    // Stays hidden until a search finds nothing.
    lblSearchNoResults->setVisible(false);
    l->addWidget(btnSearch);
    l->addWidget(lblSearchNoResults);
    l->addWidget(btnSearchClose);
    if (auto* box = qobject_cast<QBoxLayout*>(row->layout())) box->insertWidget(0, pnlSearch, 3);
    pnlSearch->setVisible(false);
    connect(btnSearch, &QPushButton::clicked, this, [this] { btnSearchClick(); });
    connect(btnSearchClose, &QPushButton::clicked, this, [this] { btnSearchCloseClick(); });
    // Another column makes the old position meaningless, so the next search starts from the top.
    connect(main_.cbSearchColumn, &QComboBox::currentIndexChanged, this, [this] { SearchRow = 0; });
    // Lets eventFilter see the keys typed into the field, such as Enter to search and Escape to
    // close.
    main_.edtSearch->installEventFilter(this);
}

void TItemListCommands::BuildThumbnailMenu() {
    QWidget* row = main_.edtSearch->parentWidget()->parentWidget() ? main_.pnlListMenu : nullptr;
    mniThumbnails = new QToolButton(row);
    mniThumbnails->setObjectName(QStringLiteral("mniThumbnails"));
    mniThumbnails->setText(UIQ("mainu.mnithumbnails", "Thumbnails"));
    mniThumbnails->setPopupMode(QToolButton::InstantPopup);
    PopupThumbnails = new QMenu(mniThumbnails);
    PopupThumbnails->setObjectName(QStringLiteral("PopupThumbnails"));
    const std::vector<QAction*> modes = AddCommandRows(main_, PopupThumbnails, {
        {"mniThumbnailsOff", UIN("mainu.mnithumbnailsoff", "Off"), [this] { mniThumbnailsOffClick(); }, 0, true},
        {"mniThumbnailsList", UIN("mainu.mnithumbnailslist", "List"), [this] { mniThumbnailsListClick(); }, 0, true},
        {"mniThumbnailsGrid", UIN("mainu.mnithumbnailsgrid", "Grid"), [this] { mniThumbnailsGridClick(); }, 0, true},
    });
    // The actions come back in the order of the rows above, so the indexes must follow when a row
    // is moved.
    mniThumbnailsOff = modes[0];
    mniThumbnailsList = modes[1];
    mniThumbnailsGrid = modes[2];
    // The checks are worked out from the real state when the menu opens, so a click that Qt has
    // already toggled does not matter. Exactly one is set: Grid while the thumbnail grid is shown,
    // otherwise List or Off by whether the table shows thumbnails.
    connect(PopupThumbnails, &QMenu::aboutToShow, this, [this] {
        const bool grid = current_ == static_cast<TItemsViewHelper*>(&thumbs_);
        mniThumbnailsOff->setChecked(!grid && !list_.ShowThumbnails());
        mniThumbnailsList->setChecked(!grid && list_.ShowThumbnails());
        mniThumbnailsGrid->setChecked(grid);
    });
    mniThumbnails->setMenu(PopupThumbnails);
    if (auto* box = qobject_cast<QBoxLayout*>(main_.pnlListMenu->layout())) box->insertWidget(1, mniThumbnails);
}

// Brings the list menu in line with the present columns and view just before it appears.
void TItemListCommands::PopupListPopup() {
    // actions() returns its list by value, so deleting while looping over it does no harm. A
    // deleted action also leaves the menu, which clears the entries of the last opening.
    for (QAction* a : mniSortByColumn->actions()) delete a;
    TColumnList* cols = list_.Columns();
    for (int i = 0; cols && i < cols->Count(); ++i) {
        QAction* a = mniSortByColumn->addAction(ToQ((*cols)[i].Caption));
        // Captures the index instead of the column's address, because the columns may have been
        // replaced or removed before the click. For the same reason the list is fetched and its
        // bounds checked again here.
        connect(a, &QAction::triggered, this, [this, i] {
            TColumnList* c = list_.Columns();
            if (c && i < c->Count()) View().SortByColumn(&(*c)[i]);
        });
    }
    // Copying by column and searching go by the table's rows and columns, so both are off while
    // the thumbnail grid is shown.
    const bool listShown = current_ == static_cast<TItemsViewHelper*>(&list_);
    mnCopy->setEnabled(listShown);
    main_.mniSearch->setEnabled(listShown);
}

// Offers each column of the current mode, with a check on those the table shows. The menu is
// emptied and built anew, so the checks follow changes made elsewhere.
void TItemListCommands::PopupColumnsPopup() {
    QMenu* m = main_.PopupColumns;
    m->clear();
    AddCommandRows(main_, m, {{"mniFitColumns", UIN("mainu.mnifitcolumns", "Fit Columns"), [this] { list_.FitColumns(); }}, {}});
    // This list ends with the method, so an action carries its index and not a pointer.
    // ColPopupClick makes the list again with the same argument, and the index is right only while
    // both calls give the same order.
    TColumnList all = TColumnList::CreateAllColumns(!main_.FileMode);
    TColumnList* cols = list_.Columns();
    for (int i = 0; i < all.Count(); ++i) {
        QAction* a = m->addAction(ToQ(all[i].Caption));
        a->setCheckable(true);
        // Type and field together identify a column; IndexOfType gives a negative number for one
        // that is not shown.
        a->setChecked(cols && cols->IndexOfType(all[i].ColumnType, all[i].Field) >= 0);
        a->setData(i);
        connect(a, &QAction::triggered, this, [this, a] { ColPopupClick(a); });
    }
    AddCommandRows(main_, m, {{}, {"mniMoreColumns", UIN("mainu.mnimorecolumns", "More..."), [this] { mniMoreColumnsClick(); }}});
}

// Adds or removes one column of the table. The action's data is its index in the list of all
// columns, which is made again here.
void TItemListCommands::ColPopupClick(QAction* item) {
    TColumnList* cols = list_.Columns();
    if (!cols || !item) return;
    TColumnList all = TColumnList::CreateAllColumns(!main_.FileMode);
    const int i = item->data().toInt();
    if (i < 0 || i >= all.Count()) return;
    // The menu's check has already flipped: checked now means it was unchecked.
    const int at = cols->IndexOfType(all[i].ColumnType, all[i].Field);
    // Acts only where the check and the shown columns differ, so a column is not added twice. With
    // at = 3 and the check gone, column 3 is deleted; with at = -1 and the check set, a copy is
    // added, because the list it comes from ends with this method.
    if (at >= 0 && !item->isChecked()) cols->Delete(at);
    else if (at < 0 && item->isChecked()) cols->Add(TColumn::CreateCopy(all[i]));
    list_.RebuildColumns();
}

void TItemListCommands::mniMoreColumnsClick() {
    TCustomizeCols dialog(&main_);
    // The dialog gets the table's own columns, not a copy, so the table has to be rebuilt after it
    // is confirmed.
    dialog.Columns = list_.Columns();
    dialog.ForFiles = main_.FileMode;
    if (Prompts().ShowModal(dialog) == mrOK) list_.RebuildColumns();
    // The configuration is saved however the dialog was closed. A failed save is shown to the user
    // and not passed on, since this runs from a menu click.
    try {
        Config().Save();
    } catch (const std::exception& e) {
        Prompts().MessageBox(&main_, AppTitle(), e.what(), TMsgDlgType::mtError, mbOK);
    }
}

// Shared by Off and List, which differ only in whether the table shows thumbnails. The current
// view is switched along with the page, so later commands and the visible page agree.
void TItemListCommands::ShowList(bool thumbnails) {
    current_ = &list_;
    main_.pnlViews->setCurrentWidget(main_.lstItems);
    list_.SetShowThumbnails(thumbnails);
    main_.lstItems->setFocus();
}

void TItemListCommands::mniThumbnailsOffClick() { ShowList(false); }
void TItemListCommands::mniThumbnailsListClick() { ShowList(true); }

void TItemListCommands::mniThumbnailsGridClick() {
    current_ = &thumbs_;
    list_.SetShowThumbnails(false);
    // The grid is loaded before its page comes to the front, so it appears with the present items.
    thumbs_.Reload();
    main_.pnlViews->setCurrentWidget(main_.grdItemThumbnails);
    main_.grdItemThumbnails->setFocus();
}

// Marks, unmarks or removes items by a pattern the user enters. With remove set, the two other
// flags are not looked at.
void TItemListCommands::PatternCommand(QAction* source, bool remove, bool unmark, bool notMatching) {
    // With no items there is nothing to remove, so the dialog is not opened. The mark commands
    // have no such check.
    if (remove && (!main_.CurrentItems || main_.CurrentItems->Count() == 0)) return;
    TPatternRequest request;
    request.Title = DialogTitle(source);
    // Asks the dialog for its regular-expression choice, which the sort and rename commands leave
    // at its default.
    request.ShowRegex = true;
    if (!PatternDialog()(&main_, request)) return;
    try {
        if (remove) View().RemoveByPattern(request.Pattern, request.IsRegex);
        else View().MarkByPattern(unmark, notMatching, request.Pattern, request.IsRegex);
    } catch (const std::exception& e) {
        Prompts().MessageBox(&main_, AppTitle(), e.what(), TMsgDlgType::mtError, mbOK);
    }
}

// kind is 0 to mark, 1 to unmark and 2 to remove. The numbers are passed by the menu rows in
// BuildListMenu and have to match them.
void TItemListCommands::ConditionCommand(QAction* source, int kind) {
    if (kind == 2 && (!main_.CurrentItems || main_.CurrentItems->Count() == 0)) return;
    TBatchMethodCondition condition;
    if (!ConditionDialog()(&main_, DialogTitle(source), condition)) return;
    try {
        if (kind == 2) View().RemoveByCondition(condition);
        else View().MarkByCondition(kind == 0, condition);
    } catch (const std::exception& e) {
        Prompts().MessageBox(&main_, AppTitle(), e.what(), TMsgDlgType::mtError, mbOK);
    }
}

// Common end of the commands that reorder the items: the batch runs over the new order first, and
// the window is told of the change after that.
void TItemListCommands::RefreshItems() {
    main_.RunBatch(true);
    main_.ItemsChanged();
}

void TItemListCommands::mniSortByPatternClick() {
    TPatternRequest request;
    request.Title = DialogTitle(Action("mniSortByPattern"));
    // Unlike in PatternCommand, an empty pattern ends the command. The list is tested after the
    // dialog, so the dialog opens even when there is none.
    if (!PatternDialog()(&main_, request) || request.Pattern.empty() || !main_.CurrentItems) return;
    try {
        SortItemsByPattern(*main_.CurrentItems, request.Pattern);
    } catch (const std::exception& e) {
        Prompts().MessageBox(&main_, AppTitle(), e.what(), TMsgDlgType::mtError, mbOK);
        // A failed sort skips the refresh, so the batch does not run.
        return;
    }
    RefreshItems();
}

void TItemListCommands::mniRandomizeSortingClick() {
    // Dropped before the shuffle, as the selected rows would hold other items afterwards.
    View().ClearSelection();
    // The order no longer follows a column, so the remembered sort column would be wrong.
    ClearLastSortColumn();
    if (main_.CurrentItems) {
        // Seeded once, at the first use, and kept for later calls, which carry on the same
        // sequence and so do not repeat the first order.
        static std::mt19937 random{std::random_device{}()};
        // A reference, so the window's own list is put in a new order; no item is added or lost.
        TRenInfoList& items = main_.CurrentItems->Items();
        std::shuffle(items.begin(), items.end(), random);
    }
    RefreshItems();
}

// Opens the dialog with the current item's present new name. The entry is handed to the view as
// typed, and an empty one is not stopped here.
void TItemListCommands::mniOverrideNewNameClick() {
    TRenInfo* item = View().GetCurrentItem();
    if (!item) return;
    TPatternRequest request;
    request.Title = DialogTitle(Action("mniOverrideNewName"));
    request.Pattern = item->NewName;
    if (!PatternDialog()(&main_, request)) return;
    try {
        View().OverrideNewName(request.Pattern);
    } catch (const std::exception& e) {
        Prompts().MessageBox(&main_, AppTitle(), e.what(), TMsgDlgType::mtError, mbOK);
        return;
    }
    // The order of the items has not changed, so the batch is run without the ItemsChanged call
    // that RefreshItems adds.
    main_.RunBatch(true);
}

// Shows the panel or hides it again. Either way the next search starts from the top and the old
// "no more results" message goes away.
void TItemListCommands::mniSearchClick() {
    SearchRow = 0;
    lblSearchNoResults->setVisible(false);
    pnlSearch->setVisible(!pnlSearch->isVisible());
    if (pnlSearch->isVisible()) main_.edtSearch->setFocus();
}

// Searches from SearchRow and then sets it from the table's current row, so pressing the button
// again carries on from there: current row 4 gives 5, and no current row gives 0.
void TItemListCommands::btnSearchClick() {
    // The first entry and no entry at all are both passed as -1. Other entries keep their index,
    // so entry 2 is passed as 2.
    const int column = main_.cbSearchColumn->currentIndex() <= 0 ? -1 : main_.cbSearchColumn->currentIndex();
    const bool found = list_.FindText(FromQ(main_.edtSearch->text()), SearchRow, column);
    lblSearchNoResults->setVisible(!found);
    // The grid's current row, counting the header as row 0.
    SearchRow = main_.lstItems->currentIndex().isValid() ? main_.lstItems->currentIndex().row() + 1 : 0;
}

// The search field is hidden now, so the keyboard focus goes back to the view that is shown.
void TItemListCommands::btnSearchCloseClick() {
    pnlSearch->setVisible(false);
    if (current_ == static_cast<TItemsViewHelper*>(&thumbs_)) main_.grdItemThumbnails->setFocus();
    else main_.lstItems->setFocus();
}

// Watches the keys of the search field. Returning true for Enter and Escape keeps them from the
// field and its window; other events take their usual way.
bool TItemListCommands::eventFilter(QObject* watched, QEvent* event) {
    if (watched == main_.edtSearch && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Comes before the search below, which may show the message again for its own result.
        lblSearchNoResults->setVisible(false);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            btnSearchClick();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            btnSearchCloseClick();
            return true;
        }
        // A key without Shift, Ctrl or Alt may change the text, so the next search starts from the
        // top. With one of them held the position is kept.
        if ((key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0) SearchRow = 0;
    }
    return false;
}

}  // namespace morv
