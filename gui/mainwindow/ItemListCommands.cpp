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
#include "CustomizeColsU.h"
#include "InsertTagWndU.h"
#include "ItemSort.h"
#include "ItemsListHelper.h"
#include "ItemsThumbnailGridHelper.h"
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

// The pattern dialogs are the text-field value editor.
std::string PlainCaption(const QAction* a) {
    return a ? FromQ(PlainMenuText(a->text())) : std::string();
}

}  // namespace

std::function<bool(QWidget*, const std::string&, TBatchMethodCondition&)>& ConditionDialog() {
    static std::function<bool(QWidget*, const std::string&, TBatchMethodCondition&)> dialog;
    return dialog;
}

TItemListCommands::TItemListCommands(TMorvMain& main, TItemsListHelper& list, TItemsThumbnailGridHelper& thumbs,
                                     TItemsViewHelper*& current)
    : QObject(&main), main_(main), list_(list), thumbs_(thumbs), current_(current) {
    BuildListMenu();
    BuildSearchPanel();
    BuildThumbnailMenu();
    connect(main_.PopupList, &QMenu::aboutToShow, this, [this] { PopupListPopup(); });
    connect(main_.PopupColumns, &QMenu::aboutToShow, this, [this] { PopupColumnsPopup(); });
}

TItemListCommands::~TItemListCommands() = default;

QAction* TItemListCommands::Add(QMenu* menu, const char* name, const char* unitName, const char* caption,
                                std::function<void()> handler) {
    QAction* a = menu->addAction(UIQ(std::string("mainu.") + unitName, caption));
    a->setObjectName(QString::fromLatin1(name));
    if (handler) connect(a, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
    return a;
}

QAction* TItemListCommands::Action(const std::string& name) const {
    return main_.PopupList->findChild<QAction*>(ToQ(name));
}

void TItemListCommands::BuildListMenu() {
    QMenu* m = main_.PopupList;
    QAction* remove = Add(m, "Remove1", "remove1", "Remove", [this] {
        View().RemoveSelected();
        if (main_.Commands) main_.Commands->UpdateItemButtons();
    });
    remove->setShortcut(QKeySequence(Qt::Key_Delete));
    Add(m, "LoadList1", "loadlist1", "Load List...", [this] { main_.ListLoadClick(); });
    m->addSeparator();
    Add(m, "mniMoveTop", "mnimovetop", "Move Top", [this] { View().MoveToTop(); });
    Add(m, "mniMoveUp", "mnimoveup", "Move Up", [this] { View().MoveUp(1); });
    Add(m, "mniMoveDown", "mnimovedown", "Move Down", [this] { View().MoveDown(1); });
    Add(m, "mniMoveBottom", "mnimovebottom", "Move Bottom", [this] { View().MoveToBottom(); });
    m->addSeparator();
    Add(m, "mniMarkSelected", "mnimarkselected", "Mark selected", [this] { View().SetMarks(true, true); });
    Add(m, "mniMarkAll", "mnimarkall", "Mark all", [this] { View().SetMarks(true, false); });
    Add(m, "mniMarkNone", "mnimarknone", "Mark none", [this] { View().SetMarks(false, false); });
    QAction* a = nullptr;
    a = Add(m, "mniMarkByPattern", "mnimarkbypattern", "Mark by pattern...", {});
    connect(a, &QAction::triggered, this, [this, a] { PatternCommand(a, false, false, false); });
    a = Add(m, "mniMarkNotMatchingPattern", "mnimarknotmatchingpattern", "Mark not matching pattern...", {});
    connect(a, &QAction::triggered, this, [this, a] { PatternCommand(a, false, false, true); });
    a = Add(m, "mniMarkByCondition", "mnimarkbycondition", "Mark by condition", {});
    connect(a, &QAction::triggered, this, [this, a] { ConditionCommand(a, 0); });
    Add(m, "mniUnmarkSelected", "mniunmarkselected", "Unmark selected", [this] { View().SetMarks(false, true); });
    a = Add(m, "mniUnmarkByPattern", "mniunmarkbypattern", "Unmark by pattern...", {});
    connect(a, &QAction::triggered, this, [this, a] { PatternCommand(a, false, true, false); });
    a = Add(m, "mniUnmarkByCondition", "mniunmarkbycondition", "Unmark by condition", {});
    connect(a, &QAction::triggered, this, [this, a] { ConditionCommand(a, 1); });
    Add(m, "mniUnmarkItemsErrors", "mniunmarkitemserrors", "Unmark items with errors",
        [this] { View().SetMarksOfErrorItems(false); });
    Add(m, "mniInverseMarks", "mniinversemarks", "Inverse marks", [this] { View().InvertMarks(); });
    m->addSeparator();
    Add(m, "mniSelectAll", "mniselectall", "Select all", [this] { View().SelectAll(); });
    Add(m, "mniSelectNone", "mniselectnone", "Select none", [this] { View().ClearSelection(); });
    m->addSeparator();
    QMenu* sortBy = m->addMenu(UIQ("mainu.mnisortby", "Sort by"));
    sortBy->menuAction()->setObjectName(QStringLiteral("mniSortBy"));
    mniSortByColumn = sortBy->addMenu(UIQ("mainu.mnisortbycolumn", "Column"));
    mniSortByColumn->menuAction()->setObjectName(QStringLiteral("mniSortByColumn"));
    Add(sortBy, "mniRandomizeSorting", "mnirandomizesorting", "Random", [this] { mniRandomizeSortingClick(); });
    Add(sortBy, "mniSortByPattern", "mnisortbypattern", "Pattern...", [this] { mniSortByPatternClick(); });
    mnCopy = m->addMenu(UIQ("mainu.mnicopy", "Copy"));
    mnCopy->menuAction()->setObjectName(QStringLiteral("mniListCopy"));
    Add(mnCopy, "mniListCopyValue", "mnilistcopyvalue", "Value", [this] { View().CopyValue(); });
    Add(mnCopy, "mniListCopyRows", "mnilistcopyrows", "Selected rows", [this] { View().CopyRows(); });
    Add(mnCopy, "mniListCopyColumn", "mnilistcopycolumn", "Column", [this] { View().CopyColumn(); });
    Add(mnCopy, "mniListCopyTable", "mnilistcopytable", "Table",
        [this] { View().CopyTable(0, list_.ColumnCount() - 1, false); });
    m->addSeparator();
    QMenu* special = m->addMenu(UIQ("mainu.mniremovespecial", "Remove special"));
    Add(special, "mniRemoveErrors", "mniremoveerrors", "Remove items with errors", [this] { View().RemoveErrors(); });
    Add(special, "mniRemoveUnchangedItems", "mniremoveunchangeditems", "Remove unchanged items",
        [this] { View().RemoveUnchanged(); });
    Add(special, "mniRemoveUnmarked", "mniremoveunmarked", "Remove unmarked items", [this] { View().RemoveUnmarked(); });
    a = Add(special, "mniRemoveByPattern", "mniremovebypattern", "Remove by pattern...", {});
    connect(a, &QAction::triggered, this, [this, a] { PatternCommand(a, true, false, false); });
    a = Add(special, "mniRemoveByCondition", "mniremovebycondition", "Remove by condition", {});
    connect(a, &QAction::triggered, this, [this, a] { ConditionCommand(a, 2); });
    m->addSeparator();
    Add(m, "Open1", "open1", "Run", [this] { View().OpenItem(); });
    Add(m, "mniOpenContainingFolder", "mniopencontainingfolder", "Open containing folder", [this] {
        if (TRenInfo* item = View().GetCurrentItem()) Prompts().OpenUrl(std::string(item->Path()));
    });
    QAction* override = Add(m, "mniOverrideNewName", "mnioverridenewname", "Override new filename...",
                            [this] { mniOverrideNewNameClick(); });
    override->setShortcut(QKeySequence(Qt::Key_F2));
    override->setShortcutContext(Qt::WindowShortcut);
    main_.addAction(override);
    m->addSeparator();
    m->addAction(main_.mniSearch);
    main_.mniSearch->setText(UIQ("mainu.mnisearch", "Find"));
    disconnect(main_.mniSearch, nullptr, main_.edtSearch, nullptr);
    connect(main_.mniSearch, &QAction::triggered, this, [this] { mniSearchClick(); });
    main_.mniSelectAll->disconnect();
    connect(main_.mniSelectAll, &QAction::triggered, this, [this] { View().SelectAll(); });
}

void TItemListCommands::BuildSearchPanel() {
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
    lblSearchNoResults->setVisible(false);
    l->addWidget(btnSearch);
    l->addWidget(lblSearchNoResults);
    l->addWidget(btnSearchClose);
    if (auto* box = qobject_cast<QBoxLayout*>(row->layout())) box->insertWidget(0, pnlSearch, 3);
    pnlSearch->setVisible(false);
    connect(btnSearch, &QPushButton::clicked, this, [this] { btnSearchClick(); });
    connect(btnSearchClose, &QPushButton::clicked, this, [this] { btnSearchCloseClick(); });
    connect(main_.cbSearchColumn, &QComboBox::currentIndexChanged, this, [this] { SearchRow = 0; });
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
    mniThumbnailsOff = Add(PopupThumbnails, "mniThumbnailsOff", "mnithumbnailsoff", "Off", [this] { mniThumbnailsOffClick(); });
    mniThumbnailsList = Add(PopupThumbnails, "mniThumbnailsList", "mnithumbnailslist", "List", [this] { mniThumbnailsListClick(); });
    mniThumbnailsGrid = Add(PopupThumbnails, "mniThumbnailsGrid", "mnithumbnailsgrid", "Grid", [this] { mniThumbnailsGridClick(); });
    for (QAction* a : {mniThumbnailsOff, mniThumbnailsList, mniThumbnailsGrid}) a->setCheckable(true);
    connect(PopupThumbnails, &QMenu::aboutToShow, this, [this] {
        const bool grid = current_ == static_cast<TItemsViewHelper*>(&thumbs_);
        mniThumbnailsOff->setChecked(!grid && !list_.ShowThumbnails());
        mniThumbnailsList->setChecked(!grid && list_.ShowThumbnails());
        mniThumbnailsGrid->setChecked(grid);
    });
    mniThumbnails->setMenu(PopupThumbnails);
    if (auto* box = qobject_cast<QBoxLayout*>(main_.pnlListMenu->layout())) box->insertWidget(1, mniThumbnails);
}

void TItemListCommands::PopupListPopup() {
    for (QAction* a : mniSortByColumn->actions()) delete a;
    TColumnList* cols = list_.Columns();
    for (int i = 0; cols && i < cols->Count(); ++i) {
        QAction* a = mniSortByColumn->addAction(ToQ((*cols)[i].Caption));
        connect(a, &QAction::triggered, this, [this, i] {
            TColumnList* c = list_.Columns();
            if (c && i < c->Count()) View().SortByColumn(&(*c)[i]);
        });
    }
    const bool listShown = current_ == static_cast<TItemsViewHelper*>(&list_);
    mnCopy->setEnabled(listShown);
    main_.mniSearch->setEnabled(listShown);
}

void TItemListCommands::PopupColumnsPopup() {
    QMenu* m = main_.PopupColumns;
    m->clear();
    Add(m, "mniFitColumns", "mnifitcolumns", "Fit Columns", [this] { list_.FitColumns(); });
    m->addSeparator();
    TColumnList all = TColumnList::CreateAllColumns(!main_.FileMode);
    TColumnList* cols = list_.Columns();
    for (int i = 0; i < all.Count(); ++i) {
        QAction* a = m->addAction(ToQ(all[i].Caption));
        a->setCheckable(true);
        a->setChecked(cols && cols->IndexOfType(all[i].ColumnType, all[i].Field) >= 0);
        a->setData(i);
        connect(a, &QAction::triggered, this, [this, a] { ColPopupClick(a); });
    }
    m->addSeparator();
    Add(m, "mniMoreColumns", "mnimorecolumns", "More...", [this] { mniMoreColumnsClick(); });
}

void TItemListCommands::ColPopupClick(QAction* item) {
    TColumnList* cols = list_.Columns();
    if (!cols || !item) return;
    TColumnList all = TColumnList::CreateAllColumns(!main_.FileMode);
    const int i = item->data().toInt();
    if (i < 0 || i >= all.Count()) return;
    // The menu's check has already flipped: checked now means it was unchecked.
    const int at = cols->IndexOfType(all[i].ColumnType, all[i].Field);
    if (at >= 0 && !item->isChecked()) cols->Delete(at);
    else if (at < 0 && item->isChecked()) cols->Add(TColumn::CreateCopy(all[i]));
    list_.RebuildColumns();
}

void TItemListCommands::mniMoreColumnsClick() {
    TCustomizeCols dialog(&main_);
    dialog.Columns = list_.Columns();
    dialog.ForFiles = main_.FileMode;
    if (Prompts().ShowModal(dialog) == mrOK) list_.RebuildColumns();
    try {
        Config().Save();
    } catch (const std::exception& e) {
        Prompts().MessageBox(&main_, AppTitle(), e.what(), TMsgDlgType::mtError, mbOK);
    }
}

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
    thumbs_.Reload();
    main_.pnlViews->setCurrentWidget(main_.grdItemThumbnails);
    main_.grdItemThumbnails->setFocus();
}

void TItemListCommands::PatternCommand(QAction* source, bool remove, bool unmark, bool notMatching) {
    if (remove && (!main_.CurrentItems || main_.CurrentItems->Count() == 0)) return;
    TPatternRequest request;
    request.Title = PlainCaption(source);
    request.ShowRegex = true;
    if (!PatternDialog()(&main_, request)) return;
    try {
        if (remove) View().RemoveByPattern(request.Pattern, request.IsRegex);
        else View().MarkByPattern(unmark, notMatching, request.Pattern, request.IsRegex);
    } catch (const std::exception& e) {
        Prompts().MessageBox(&main_, AppTitle(), e.what(), TMsgDlgType::mtError, mbOK);
    }
}

void TItemListCommands::ConditionCommand(QAction* source, int kind) {
    if (!ConditionDialog()) return;
    if (kind == 2 && (!main_.CurrentItems || main_.CurrentItems->Count() == 0)) return;
    TBatchMethodCondition condition;
    if (!ConditionDialog()(&main_, PlainCaption(source), condition)) return;
    try {
        if (kind == 2) View().RemoveByCondition(condition);
        else View().MarkByCondition(kind == 0, condition);
    } catch (const std::exception& e) {
        Prompts().MessageBox(&main_, AppTitle(), e.what(), TMsgDlgType::mtError, mbOK);
    }
}

void TItemListCommands::RefreshItems() {
    main_.RunBatch(true);
    main_.ItemsChanged();
}

void TItemListCommands::mniSortByPatternClick() {
    TPatternRequest request;
    request.Title = PlainCaption(Action("mniSortByPattern"));
    if (!PatternDialog()(&main_, request) || request.Pattern.empty() || !main_.CurrentItems) return;
    try {
        SortItemsByPattern(*main_.CurrentItems, request.Pattern);
    } catch (const std::exception& e) {
        Prompts().MessageBox(&main_, AppTitle(), e.what(), TMsgDlgType::mtError, mbOK);
        return;
    }
    RefreshItems();
}

void TItemListCommands::mniRandomizeSortingClick() {
    View().ClearSelection();
    ClearLastSortColumn();
    if (main_.CurrentItems) {
        static std::mt19937 random{std::random_device{}()};
        TRenInfoList& items = main_.CurrentItems->Items();
        std::shuffle(items.begin(), items.end(), random);
    }
    RefreshItems();
}

void TItemListCommands::mniOverrideNewNameClick() {
    TRenInfo* item = View().GetCurrentItem();
    if (!item) return;
    TPatternRequest request;
    request.Title = PlainCaption(Action("mniOverrideNewName"));
    request.Pattern = item->NewName;
    if (!PatternDialog()(&main_, request)) return;
    try {
        View().OverrideNewName(request.Pattern);
    } catch (const std::exception& e) {
        Prompts().MessageBox(&main_, AppTitle(), e.what(), TMsgDlgType::mtError, mbOK);
        return;
    }
    main_.RunBatch(true);
}

void TItemListCommands::mniSearchClick() {
    SearchRow = 0;
    lblSearchNoResults->setVisible(false);
    pnlSearch->setVisible(!pnlSearch->isVisible());
    if (pnlSearch->isVisible()) main_.edtSearch->setFocus();
}

void TItemListCommands::btnSearchClick() {
    const int column = main_.cbSearchColumn->currentIndex() <= 0 ? -1 : main_.cbSearchColumn->currentIndex();
    const bool found = list_.FindText(FromQ(main_.edtSearch->text()), SearchRow, column);
    lblSearchNoResults->setVisible(!found);
    // The grid's current row, counting the header as row 0.
    SearchRow = main_.lstItems->currentIndex().isValid() ? main_.lstItems->currentIndex().row() + 1 : 0;
}

void TItemListCommands::btnSearchCloseClick() {
    pnlSearch->setVisible(false);
    if (current_ == static_cast<TItemsViewHelper*>(&thumbs_)) main_.grdItemThumbnails->setFocus();
    else main_.lstItems->setFocus();
}

bool TItemListCommands::eventFilter(QObject* watched, QEvent* event) {
    if (watched == main_.edtSearch && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        lblSearchNoResults->setVisible(false);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            btnSearchClick();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            btnSearchCloseClick();
            return true;
        }
        if ((key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0) SearchRow = 0;
    }
    return false;
}

}  // namespace morv
