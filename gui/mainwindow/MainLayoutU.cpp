/*
 * Arranges the main window from the stored settings: the toolbar's place and size, its
 * super-compact replacement, the side panels and the list's stripes. Menu and button handlers
 * write a setting in Config() first and then call an apply method, which reads the setting back
 * and changes the widgets, so the settings are the one source of the layout. The side panels go
 * through PlanSidePanels, which works on plain values, and LayoutSidePanels, which carries the
 * plan out. BuildCompactMenus needs the window's groups and its Commands object; the menu layout
 * methods also work before it has run.
 */
#include "MainLayoutU.h"

#include <QAbstractButton>
#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QPointer>
#include <QToolButton>
#include <algorithm>
#include <cmath>

#include "CommandActions.h"
#include "GuiHelper.h"
#include "ItemsViewHelper.h"
#include "MainCommandsU.h"
#include "MainU.h"
#include "QtText.h"
#include "SidePanelFrames.h"
#include "ToolbarButtons.h"
#include "lang.h"
#include "uConfig.h"

namespace morv {

namespace {

// An action's tag is one of these bases plus the panel index: with five panels, 1 to 5 mean left
// and 11 to 15 mean right. The ranges must not overlap, and 0, which toInt gives for an action
// without data, lies outside both.
constexpr int kPanelTagLeft = 1;
constexpr int kPanelTagRight = 11;

// The button joins the parent's row only if the parent already has a box layout, so set the layout
// before the first call.
QToolButton* SmallButton(QWidget* parent, const char* name, const QString& caption, QMenu* menu) {
    QToolButton* b = ToolbarButton(parent, name, caption, menu);
    if (auto* row = qobject_cast<QBoxLayout*>(parent->layout())) row->addWidget(b);
    return b;
}

// Actions of buttons that other units made follow their buttons when the menu opens.
void FollowButtonsOnShow(QMenu* menu) {
    // The menu's actions are read at each opening, not now, so actions added after this call are
    // brought up to date too.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] {
        for (QAction* a : menu->actions()) SyncButtonAction(a);
    });
}

// The items of a menu in another menu: the same actions, so caption, image, check mark,
// enabled state and visibility are one in both; opening either brings them up to date.
void CopyMenuItems(QMenu* from, QMenu* to) {
    // The rows are copied once: an action added to the source menu later does not show up in the
    // other one.
    for (QAction* a : from->actions()) {
        if (a->isSeparator()) to->addSeparator();
        else to->addAction(a);
    }
    // Signal to signal: opening the second menu makes the first announce itself as well, so
    // whatever refreshes the first menu's actions runs although that menu stays closed.
    QObject::connect(to, &QMenu::aboutToShow, from, &QMenu::aboutToShow);
}

}  // namespace

// Works out the sides without touching a widget. A side has buttons if at least one panel is
// placed there, and it is visible if it is not collapsed as well.
TSidePanelPlan PlanSidePanels(const std::array<std::string, kSidePanelCount>& locations, bool leftCollapsed,
                              bool rightCollapsed) {
    TSidePanelPlan plan;
    std::string left, right;
    for (int i = 0; i < kSidePanelCount; ++i) {
        // Only the exact word "right" puts a panel on the right; an empty or unknown word means
        // left.
        plan.Right[static_cast<size_t>(i)] = locations[static_cast<size_t>(i)] == "right";
        std::string& side = plan.Right[static_cast<size_t>(i)] ? right : left;
        if (!side.empty()) side += ',';
        side += std::to_string(i);
    }
    plan.LeftButtons = !left.empty();
    plan.RightButtons = !right.empty();
    plan.LeftVisible = plan.LeftButtons && !leftCollapsed;
    plan.RightVisible = plan.RightButtons && !rightCollapsed;
    // With panels 1 and 3 on the right the text is "0,2,4:1,3". The collapsed flags are left out
    // on purpose of the comparison in LayoutSidePanels: collapsing a side does not count as a new
    // layout.
    plan.LayoutText = left + ":" + right;
    return plan;
}

// Pointers into the live settings, so writing through them changes the configuration. The order
// must match Panels() and both button arrays, since one index stands for the same panel in all of
// them.
std::array<std::string*, kSidePanelCount> PanelLocationSettings() {
    TConfig& c = Config();
    return {&c.MainPanelLocationMethods, &c.MainPanelLocationFileInfo, &c.MainPanelLocationPreview,
            &c.MainPanelLocationFolder, &c.MainPanelLocationWatch};
}

// The window's left and right panel buttons must exist before this runs, because they are wired
// here.
TMainLayout::TMainLayout(TMorvMain& main) : QObject(&main), main_(main) {
    for (size_t i = 0; i < kSidePanelCount; ++i) {
        for (QToolButton* b : {main_.LeftPanelButtons[i], main_.RightPanelButtons[i]}) {
            b->setCheckable(true);
            // Qt's own exclusivity stays off; PressPanelButton decides which button of a side is
            // down.
            b->setAutoExclusive(false);
            connect(b, &QToolButton::clicked, this, [this, i, b] { SidePanelButtonClick(static_cast<int>(i), b); });
        }
    }
    BuildLayoutMenu();
}

// The layout menu of the toolbar; its captions come on its first pop-up.
void TMainLayout::BuildLayoutMenu() {
    PopupUI = new QMenu(&main_);
    PopupUI->setObjectName(QStringLiteral("PopupUI"));
    // The actions come back in row order and are picked by position below, so a row added or moved
    // here must be matched in the indexes.
    const std::vector<QAction*> shown = AddCommandRows(main_, PopupUI, {
        {"mniMenuGroupNames", nullptr, nullptr, [this] {
             Config().MainMenuGroupNames = !Config().MainMenuGroupNames;
             ApplyMenuLayout();
         }, 0, true},
        {"mniShowMethodButtonBar", nullptr, nullptr, [this] {
             Config().MainMethodQuickAdd = !Config().MainMethodQuickAdd;
             UpdateMethodButtonBar();
         }, 0, true},
    });
    mniMenuGroupNames = shown[0];
    mniMenuGroupNames->setText(QStringLiteral("..."));
    mniShowMethodButtonBar = shown[1];
    // Makes the handler for one position word. The inner lambda copies the pointer to a string
    // literal, so it stays valid after this method returns.
    auto position = [this](const char* word) {
        return [this, word] {
            Config().MainMenuPosition = word;
            ApplyMenuLayout();
        };
    };
    mniMenuPosition = AddSubMenu(PopupUI, "mniMenuPosition", QString());
    const std::vector<QAction*> positions = AddCommandRows(main_, mniMenuPosition, {
        {"mniMenuPositionList", nullptr, nullptr, position("list"), 0, true},
        {"mniMenuPositionTop", nullptr, nullptr, position("top"), 0, true},
    });
    mniMenuPositionList = positions[0];
    mniMenuPositionTop = positions[1];
    auto sizing = [this](const char* word) { return [this, word] { SetSizing(word); }; };
    mniMenuSizing = AddSubMenu(PopupUI, "mniMenuSizing", QString());
    const std::vector<QAction*> sizings = AddCommandRows(main_, mniMenuSizing, {
        {"mniMenuSizingSuperCompact", nullptr, nullptr, sizing("supercompact"), 0, true},
        {"mniMenuSizingCompact", nullptr, nullptr, sizing("compact"), 0, true},
        {"mniMenuSizingNormal", nullptr, nullptr, sizing("normal"), 0, true},
    });
    mniMenuSizingSuperCompact = sizings[0];
    mniMenuSizingCompact = sizings[1];
    mniMenuSizingNormal = sizings[2];
    mniPanelPositions = AddSubMenu(PopupUI, "mniPanelPositions", QString());
    // The empty row in front makes the separator and takes index 0, so the settings action is at
    // index 1.
    mniUISettings = AddCommandRows(main_, PopupUI, {{}, {"mniUISettings", nullptr, nullptr, [this] {
                                                         main_.mniSettingsClick();
                                                     }}})[1];
    connect(PopupUI, &QMenu::aboutToShow, this, [this] { PopupUIPopup(); });
    // A right click on either bar opens this same menu; the click position is relative to the bar
    // and has to be mapped to the screen for popup.
    for (QWidget* w : {main_.pnlMenu, static_cast<QWidget*>(main_.pnlListMenu)}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint& at) { PopupUI->popup(w->mapToGlobal(at)); });
    }
}

// An entry can be null, so callers test each group before using it.
std::array<QWidget*, 4> TMainLayout::ToolbarGroups() const {
    return {main_.pnlMenuAdd, main_.pnlMenuList, main_.pnlMenuOptions, main_.pnlMenuTools};
}

// The caption label is found by name: the group's object name with "Title" appended. A missing
// group or label gives an empty text.
QString TMainLayout::GroupCaption(QWidget* group) const {
    if (!group) return {};
    if (auto* title = group->findChild<QLabel*>(group->objectName() + QStringLiteral("Title"))) return title->text();
    return {};
}

std::array<QWidget*, kSidePanelCount> TMainLayout::Panels() const {
    return {main_.pnlMethods, main_.FileInfoPanel, main_.PreviewPanel, main_.pnlFolderPanel, main_.FolderWatchPanel};
}

// ---- The super-compact toolbar -------------------------------------------------------------

void TMainLayout::BuildCompactMenus() {
    // The scroll box must come first: it takes everything out of the toolbar's row. Built the
    // other way round, the small bar and the collapse button would end up inside the scroll box.
    BuildScrollBox();
    BuildSmallMenuBar();
    // 1. One drop-down button per group with its buttons' actions.
    tbSmallMenuAdd = GroupMenu(main_.pnlMenuAdd, "tbSmallMenuAdd", "PopupSmallMenuAdd");
    tbSmallMenuList = GroupMenu(main_.pnlMenuList, "tbSmallMenuList", "PopupSmallMenuList");
    // Kept because AddListMoveItems and UpdateListMoveItems work on this menu later.
    PopupSmallMenuList = tbSmallMenuList->menu();
    tbSmallMenuOptions = GroupMenu(main_.pnlMenuOptions, "tbSmallMenuOptions", "PopupSmallMenuOptions");
    tbSmallMenuNameCollision = SmallButton(pnlSmallMenuToolbar, "tbSmallMenuNameCollision",
                                           UIQ("mainu.lbltoolbarnamecollisionrule", "Name collision rule"), nullptr);
    connect(tbSmallMenuNameCollision, &QToolButton::clicked, this,
            [this] { main_.Guarded([this] { main_.tbSmallMenuNameCollisionClick(); }); });
    tbSmallMenuTools = GroupMenu(main_.pnlMenuTools, "tbSmallMenuTools", "PopupSmallMenuTools");
    PopupSmallMenuTools = tbSmallMenuTools->menu();
    TMainCommands& commands = *main_.Commands;
    // The group's own "more tools" button is left out by GroupMenu; its rows are put straight into
    // the tools menu instead of a nested one.
    CopyMenuItems(commands.PopupToolsMore, PopupSmallMenuTools);
    tbSmallMenuImport = SmallButton(pnlSmallMenuToolbar, "tbSmallMenuImport", UIQ("mainu.mniimport", "Import"),
                                    commands.PopupImport);
    tbSmallMenuHelp = SmallButton(pnlSmallMenuToolbar, "tbSmallMenuHelp", commands.btnHelp->text(), commands.PopupHelp);
    AddOptionsToggles(tbSmallMenuOptions->menu());
    AddListMoveItems();
}

// The groups move into a scroll box, so they never make the window wider.
void TMainLayout::BuildScrollBox() {
    auto* row = qobject_cast<QBoxLayout*>(main_.pnlMenu->layout());
    pnlListMenuScrollBox = new QScrollArea(main_.pnlMenu);
    pnlListMenuScrollBox->setObjectName(QStringLiteral("pnlListMenuScrollBox"));
    pnlListMenuScrollBox->setFrameShape(QFrame::NoFrame);
    pnlListMenuScrollBox->setWidgetResizable(true);
    // No vertical bar is needed, as UpdateToolbarHeight fixes the height to fit the content.
    pnlListMenuScrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pnlListMenuScrollBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* groups = new QWidget(pnlListMenuScrollBox);
    groups->setObjectName(QStringLiteral("pnlListMenuGroups"));
    auto* groupRow = new QHBoxLayout(groups);
    groupRow->setContentsMargins(0, 0, 0, 0);
    groupRow->setSpacing(row->spacing());
    // Taking item 0 until none is left keeps the order. For a widget only the old layout item is
    // deleted, since addWidget makes a new one; spacers move over as they are, and the new row
    // then owns them.
    while (QLayoutItem* item = row->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            groupRow->addWidget(w);
            delete item;
        } else {
            groupRow->addItem(item);
        }
    }
    row->addWidget(pnlListMenuScrollBox, 1);
    // Set last, when the inner widget has its layout and content, as QScrollArea expects. The
    // scroll area owns the widget from here on.
    pnlListMenuScrollBox->setWidget(groups);
}

// The super-compact bar with its expand button, and the normal bar's collapse button.
void TMainLayout::BuildSmallMenuBar() {
    auto* row = qobject_cast<QBoxLayout*>(main_.pnlMenu->layout());
    pnlSmallMenu = new QWidget(main_.pnlMenu);
    pnlSmallMenu->setObjectName(QStringLiteral("pnlSmallMenu"));
    auto* smallRow = new QHBoxLayout(pnlSmallMenu);
    smallRow->setContentsMargins(0, 0, 0, 0);
    pnlSmallMenuToolbar = new QWidget(pnlSmallMenu);
    pnlSmallMenuToolbar->setObjectName(QStringLiteral("pnlSmallMenuToolbar"));
    auto* bar = new QHBoxLayout(pnlSmallMenuToolbar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(2);
    smallRow->addWidget(pnlSmallMenuToolbar);
    imgSmallMenuExpand = SmallButton(pnlSmallMenu, "imgSmallMenuExpand", QStringLiteral("\u00BB"), nullptr);
    imgSmallMenuExpand->setToolTip(ToQ(lang::txtnormal()));
    smallRow->addStretch(1);
    // The small bar and the scroll box share one row; ApplyMenuLayout shows one and hides the
    // other.
    row->insertWidget(0, pnlSmallMenu);
    pnlSmallMenu->setVisible(false);
    // A direct child of the toolbar, so ApplyMenuLayout hides it together with the groups in
    // super-compact sizing.
    imgSmallMenuCollapse = new QToolButton(main_.pnlMenu);
    imgSmallMenuCollapse->setObjectName(QStringLiteral("imgSmallMenuCollapse"));
    imgSmallMenuCollapse->setText(QStringLiteral("\u00AB"));
    imgSmallMenuCollapse->setAutoRaise(true);
    imgSmallMenuCollapse->setToolTip(ToQ(lang::txtsupercompact()));
    row->addWidget(imgSmallMenuCollapse);
    connect(imgSmallMenuCollapse, &QToolButton::clicked, this, [this] { SetSizing("supercompact"); });
    connect(imgSmallMenuExpand, &QToolButton::clicked, this, [this] {
        // Goes back to the last full sizing: after compact and then super-compact, the stored word
        // is still "compact". With nothing stored the click does nothing.
        if (!Config().MainMenuSizing2.empty()) SetSizing(Config().MainMenuSizing2);
    });
}

// A group's drop-down button: the actions of the group's visible buttons with a caption.
QToolButton* TMainLayout::GroupMenu(QWidget* group, const char* button, const char* menuName) {
    // These buttons reach the compact bar by another way: pair renaming through AddOptionsToggles,
    // import through its own button, and the further tools through CopyMenuItems.
    static const char* const kLeftOut[] = {"mniPairRenaming", "mniImport", "mniToolsMore"};
    auto* menu = new QMenu(&main_);
    menu->setObjectName(QString::fromLatin1(menuName));
    for (QAbstractButton* b : group->findChildren<QAbstractButton*>()) {
        // Asks whether the button would show if its group did, so a window that is not on screen
        // yet does not empty the menu. The choice is made once, when the menu is built.
        if (b->text().isEmpty() || !b->isVisibleTo(group)) continue;
        if (std::any_of(std::begin(kLeftOut), std::end(kLeftOut),
                        [b](const char* n) { return b->objectName() == QLatin1String(n); }))
            continue;
        menu->addAction(ButtonAction(b));
    }
    FollowButtonsOnShow(menu);
    return SmallButton(pnlSmallMenuToolbar, button, GroupCaption(group), menu);
}

// 2. Options: the two toggles with their state as the check mark, and "Test names" while
// that button is shown.
void TMainLayout::AddOptionsToggles(QMenu* options) {
    // A button that does not exist is skipped. The menu's opening handler is already connected at
    // this point and covers these actions too.
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(main_.mniPairRenaming),
                               static_cast<QAbstractButton*>(main_.AutoRefresh),
                               static_cast<QAbstractButton*>(main_.mniTestNames)})
        if (b) options->addAction(ButtonAction(b));
}

// 3. List: the list's move commands under the list menu's captions, enabled while there is
// a current item.
void TMainLayout::AddListMoveItems() {
    // The view is looked up at the click, so a command moves rows in the view that is current
    // then, not the one at build time.
    auto view = [this] { return main_.CurrentView(); };
    AddCommandRows(main_, PopupSmallMenuList, {
        {},
        {"mniListTop", UIN("mainu.mnimovetop", "Move Top"), [view] { view()->MoveToTop(); }},
        {"mniListUp", UIN("mainu.mnimoveup", "Move Up"), [view] { view()->MoveUp(1); }},
        {"mniListDown", UIN("mainu.mnimovedown", "Move Down"), [view] { view()->MoveDown(1); }},
        {"mniListBottom", UIN("mainu.mnimovebottom", "Move Bottom"), [view] { view()->MoveToBottom(); }},
    });
}

// Can be called before the compact menus exist and then does nothing. The rows are found by the
// names given in AddListMoveItems, so rename them in both places.
void TMainLayout::UpdateListMoveItems(bool enabled) {
    if (!PopupSmallMenuList) return;
    for (const char* name : {"mniListTop", "mniListUp", "mniListDown", "mniListBottom"})
        if (QAction* a = PopupSmallMenuList->findChild<QAction*>(QString::fromLatin1(name))) a->setEnabled(enabled);
}

// ---- Menu layout ---------------------------------------------------------------------------

void TMainLayout::ApplyLayoutSettings() {
    PlaceStartButton();
    UpdateMethodButtonBar();
    ApplyMenuLayout();
    LayoutSidePanels();
}

void TMainLayout::SetSizing(const std::string& word) {
    TConfig& c = Config();
    c.SetMenuSizing(word);
    // Super-compact is not remembered here, so the expand button still knows which full sizing to
    // return to.
    if (word == "compact" || word == "normal") c.MainMenuSizing2 = word;
    ApplyMenuLayout();
}

void TMainLayout::ApplyMenuLayout() {
    TConfig& c = Config();
    // 1. Position.
    QWidget* menu = main_.pnlMenu;
    // Every word other than "top" puts the toolbar above the list.
    QWidget* target = c.MainMenuPosition == "top" ? main_.centralWidget() : main_.Panel3;
    // Moved only when the parent really changes. setParent hides a widget, so it has to be shown
    // again afterwards.
    if (menu->parentWidget() != target) {
        menu->parentWidget()->layout()->removeWidget(menu);
        menu->setParent(target);
        if (auto* box = qobject_cast<QBoxLayout*>(target->layout())) box->insertWidget(0, menu);
        menu->setVisible(true);
    }
    // 2, 3. Sizing.
    const bool super = c.MainMenuSizing == "supercompact";
    if (pnlSmallMenu) {
        // Only direct children are switched, which leaves the hidden state of single buttons
        // inside the groups alone. Windows such as pop-up menus are skipped, or showing them here
        // would open them.
        for (QWidget* w : menu->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w != pnlSmallMenu && !w->isWindow()) w->setVisible(!super);
        pnlSmallMenu->setVisible(super);
    }
    if (!super) {
        // MenuScale holds the last factor and keeps a repeated call from scaling twice: after 0.9
        // the compact branch no longer applies, and only normal can scale back by 1.111.
        // Super-compact skips this block, so compact, super-compact and compact again shrinks
        // once.
        if (c.MainMenuSizing == "compact" && MenuScale > 1.0) ScaleMenuButtons(0.9);
        else if (c.MainMenuSizing == "normal" && MenuScale < 1.0) ScaleMenuButtons(1.111);
        // The icons above the captions: large for normal, small for compact.
        const int iconSize = c.MainMenuSizing == "normal" ? 32 : 16;
        for (QToolButton* b : menu->findChildren<QToolButton*>())
            if (!b->icon().isNull() && !(pnlSmallMenu && pnlSmallMenu->isAncestorOf(b)))
                b->setIconSize(QSize(iconSize, iconSize));
        ApplyGroupNames();
    }
    // Comes after the icon sizes and captions are set, because both change the height that is
    // measured.
    UpdateToolbarHeight();
    // 4. The status bar shows the pair-renaming and collision-rule states while compact.
    if (main_.lblStatusPairrenaming) main_.UpdateStatusBar();
}

void TMainLayout::UpdateToolbarHeight() {
    if (!pnlListMenuScrollBox || !pnlListMenuScrollBox->widget()) return;
    QWidget* groups = pnlListMenuScrollBox->widget();
    // Brings the inner widget to its new size hint before the height is taken.
    groups->adjustSize();
    // As high as the highest group (buttons and caption), with room for the horizontal
    // scroll bar too, so a narrow list area squeezes neither buttons nor captions.
    int content = groups->sizeHint().height();
    for (QWidget* group : groups->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!group->isHidden()) content = std::max(content, group->sizeHint().height());
    // Room for the bar is added even while it is not showing: content 60 and a bar of 14 give a
    // fixed height of 74.
    const QScrollBar* bar = pnlListMenuScrollBox->horizontalScrollBar();
    pnlListMenuScrollBox->setFixedHeight(content + (bar ? bar->sizeHint().height() : 0));
}

void TMainLayout::ScaleMenuButtons(double factor) {
    for (QWidget* group : ToolbarGroups()) {
        if (!group) continue;
        for (QWidget* w : group->findChildren<QWidget*>()) {
            if (!qobject_cast<QToolButton*>(w) && !qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w))
                continue;
            // A minimum of 0 means none was set and stays that way. Rounding matters on the way
            // back: 30 becomes 27, and 27 times 1.111 is 29.997, which cutting off would turn into
            // 29.
            if (w->minimumHeight() > 0)
                w->setMinimumHeight(static_cast<int>(std::lround(w->minimumHeight() * factor)));
        }
    }
    ApplyGroupNames();
    // Stores the factor, not the product of all factors; ApplyMenuLayout only asks whether it is
    // above or below 1.
    MenuScale = factor;
}

void TMainLayout::ApplyGroupNames() {
    // The groups are hidden in this sizing. A changed setting takes effect when ApplyMenuLayout
    // runs for a full sizing again.
    if (Config().MainMenuSizing == "supercompact") return;
    for (QWidget* group : ToolbarGroups())
        if (auto* title = group ? group->findChild<QLabel*>(group->objectName() + QStringLiteral("Title")) : nullptr)
            title->setVisible(Config().MainMenuGroupNames);
    UpdateToolbarHeight();
}

void TMainLayout::UpdateMethodButtonBar() { main_.pnlMethodsAdd->setVisible(Config().MainMethodQuickAdd); }

void TMainLayout::PlaceStartButton() {
    QPushButton* start = main_.btnStartBatch;
    auto* row = start && start->parentWidget() ? qobject_cast<QBoxLayout*>(start->parentWidget()->layout()) : nullptr;
    // A button that is not directly in its parent's box layout is left where it is.
    if (!row || row->indexOf(start) < 0) return;
    // Taking it out of the layout keeps its parent, so only its place in the row changes: first or
    // last.
    row->removeWidget(start);
    if (Config().MainStartButtonLeft) row->insertWidget(0, start);
    else row->addWidget(start);
}

// ---- Side panels ----------------------------------------------------------------------------

namespace {

// A side that appears gets its stored width, not what the splitter has left over.
void GiveSidesTheirWidths(TMorvMain& w, bool leftAppeared, bool rightAppeared) {
    if (!leftAppeared && !rightAppeared) return;
    QList<int> sizes = w.splMain->sizes();
    // The indexes below rely on three panes: left side, middle, right side.
    if (sizes.size() != 3) return;
    // The reported sizes can add up to less than the splitter's width, so the larger value is
    // shared out.
    const int total = std::max(sizes[0] + sizes[1] + sizes[2], w.splMain->width());
    if (leftAppeared) sizes[0] = w.LeftPanelWidth();
    if (rightAppeared) sizes[2] = w.RightPanelWidth();
    if (w.pnlLeft->isHidden()) sizes[0] = 0;
    if (w.pnlRight->isHidden()) sizes[2] = 0;
    // With 1200 in total, a left side of 250 and the right one hidden, the result is 250, 950, 0.
    // The middle asks for at least 100; if the sum then exceeds the width, QSplitter adjusts the
    // sizes in proportion.
    sizes[1] = std::max(100, total - sizes[0] - sizes[2]);
    w.splMain->setSizes(sizes);
}

}  // namespace

// Can be run at any time: it moves the panels to their sides and shows or hides sides and buttons,
// but changes which panel is open only if the placement itself changed.
void TMainLayout::LayoutSidePanels() {
    std::array<std::string, kSidePanelCount> locations;
    const auto settings = PanelLocationSettings();
    for (int i = 0; i < kSidePanelCount; ++i) locations[static_cast<size_t>(i)] = *settings[static_cast<size_t>(i)];
    const TConfig& c = Config();
    const TSidePanelPlan plan = PlanSidePanels(locations, c.MainLeftPanelCollapsed, c.MainRightPanelCollapsed);
    const auto panels = Panels();
    // Unused places at the end of both lists stay null, which ShowSidePanel allows for.
    LeftPanels.fill(nullptr);
    RightPanels.fill(nullptr);
    size_t nLeft = 0, nRight = 0;
    for (size_t i = 0; i < kSidePanelCount; ++i) {
        QWidget* side = plan.Right[i] ? main_.pnlRight : main_.pnlLeft;
        if (plan.Right[i]) RightPanels[nRight++] = panels[i];
        else LeftPanels[nLeft++] = panels[i];
        if (panels[i]->parentWidget() != side) {
            // setParent hides the panel, so its own state is noted before the move and restored
            // after it.
            const bool visible = !panels[i]->isHidden();
            panels[i]->parentWidget()->layout()->removeWidget(panels[i]);
            panels[i]->setParent(side);
            panels[i]->setVisible(visible);
        }
        // Every panel is taken out and appended again, even one that stayed on its side, so the
        // order within a side follows the panel index.
        side->layout()->removeWidget(panels[i]);
        side->layout()->addWidget(panels[i]);
        main_.LeftPanelButtons[i]->setVisible(!plan.Right[i]);
        main_.RightPanelButtons[i]->setVisible(plan.Right[i]);
    }
    // Read before the sides are switched below; afterwards it could no longer be told which side
    // has just appeared and needs its stored width.
    const bool leftWasHidden = main_.pnlLeft->isHidden(), rightWasHidden = main_.pnlRight->isHidden();
    main_.pnlLeft->setVisible(plan.LeftVisible);
    main_.pnlRight->setVisible(plan.RightVisible);
    GiveSidesTheirWidths(main_, leftWasHidden && plan.LeftVisible, rightWasHidden && plan.RightVisible);
    main_.pnlLeftButtons->setVisible(plan.LeftButtons);
    main_.pnlRightButtons->setVisible(plan.RightButtons);
    // The same placement as last time: the open panels and pressed buttons stay as they are. The
    // text contains at least the colon, so it never equals an empty layoutText_.
    if (plan.LayoutText == layoutText_) return;
    layoutText_ = plan.LayoutText;
    // All panels must be hidden before the clicks below. PrepareSidePanel takes a click on a panel
    // that is already shown as the wish to collapse its side.
    for (QWidget* p : panels) p->setVisible(false);
    for (QToolButton* b : main_.LeftPanelButtons) b->setChecked(false);
    for (QToolButton* b : main_.RightPanelButtons) b->setChecked(false);
    for (auto [shown, buttons] : {std::pair{plan.LeftVisible, &main_.LeftPanelButtons},
                                  {plan.RightVisible, &main_.RightPanelButtons}}) {
        // A collapsed side is passed over, since a click would open it and clear its collapsed
        // setting.
        if (!shown) continue;
        for (size_t i = 0; i < kSidePanelCount; ++i) {
            QToolButton* b = (*buttons)[i];
            // The first button that is not hidden belongs to the lowest panel index on that side:
            // for "0,2,4:1,3" panel 0 opens on the left and panel 1 on the right.
            if (!b->isHidden()) {
                SidePanelButtonClick(static_cast<int>(i), b);
                break;
            }
        }
    }
}

// Returns true if the panel is to be shown, false if the click has closed its side.
bool TMainLayout::PrepareSidePanel(QWidget* panel) {
    QWidget* side = panel->parentWidget();
    const bool right = side == main_.pnlRight;
    // A reference to the setting of the panel's side, so the assignments below are kept in the
    // configuration.
    bool& collapsed = right ? Config().MainRightPanelCollapsed : Config().MainLeftPanelCollapsed;
    // Tested before the panel itself: in a collapsed side the last panel is still not hidden on
    // its own account, and the next test would take the opening click for a closing one.
    if (side->isHidden()) {
        side->setVisible(true);
        GiveSidesTheirWidths(main_, !right, right);
        collapsed = false;
        return true;
    }
    if (!panel->isHidden()) {
        side->setVisible(false);
        collapsed = true;
        return false;
    }
    return true;
}

void TMainLayout::PressPanelButton(QToolButton* button) {
    // setChecked does not emit clicked, so no handler runs again from here.
    for (QToolButton* b : button->parentWidget()->findChildren<QToolButton*>()) b->setChecked(b == button);
}

void TMainLayout::ShowSidePanel(QWidget* panel) {
    const auto& list = panel->parentWidget() == main_.pnlRight ? RightPanels : LeftPanels;
    for (QWidget* p : list)
        if (p && p != panel) p->setVisible(false);
    panel->setVisible(true);
}

void TMainLayout::SidePanelButtonClick(int index, QToolButton* sender) {
    QWidget* panel = Panels()[static_cast<size_t>(index)];
    if (!PrepareSidePanel(panel)) {
        // The click has already toggled the checkable button off; it is pressed again, so a
        // collapsed side still marks its last panel.
        sender->setChecked(true);
        return;
    }
    // The details and the preview load the current item when their panel is shown (their host).
    if (panel == main_.FolderWatchPanel && main_.WatchFolderFrame) main_.WatchFolderFrame->PrepareShow();
    PressPanelButton(sender);
    ShowSidePanel(panel);
}

void TMainLayout::PanelPositionClick(QAction* sender) {
    if (!sender) return;
    const int tag = sender->data().toInt();
    const auto settings = PanelLocationSettings();
    // The tag gives side and index: 13 is 11 plus 2, so the third setting, the preview's, becomes
    // "right". A tag outside both ranges changes nothing.
    if (tag >= kPanelTagLeft && tag < kPanelTagLeft + kSidePanelCount) *settings[tag - kPanelTagLeft] = "left";
    if (tag >= kPanelTagRight && tag < kPanelTagRight + kSidePanelCount) *settings[tag - kPanelTagRight] = "right";
    LayoutSidePanels();
}

void TMainLayout::PopupUIPopup() {
    TConfig& c = Config();
    // Besides the captions, this flag keeps the position submenus from being added again at each
    // opening.
    if (!captionsDone_) {
        captionsDone_ = true;
        auto plain = [](QString s) { return s.remove(':'); };
        // The same texts as the settings dialog's controls.
        mniMenuGroupNames->setText(UIQ("settingsu.chkmenugroupnames", "Show menu group names"));
        mniShowMethodButtonBar->setText(UIQ("settingsu.chkshowmethodbuttonbar", "Show add method button bar"));
        mniMenuPosition->setTitle(plain(UIQ("settingsu.lblmenuposition", "Menu position:")));
        mniMenuSizing->setTitle(plain(UIQ("settingsu.lblmenusizing", "Menu sizing:")));
        mniPanelPositions->setTitle(plain(UIQ("settingsu.lblpanelpositions", "Panel positions:")));
        mniMenuPositionList->setText(ToQ(lang::txttopoflist()));
        mniMenuPositionTop->setText(ToQ(lang::txttopofwindow()));
        mniMenuSizingSuperCompact->setText(ToQ(lang::txtsupercompact()));
        mniMenuSizingCompact->setText(ToQ(lang::txtcompact()));
        mniMenuSizingNormal->setText(ToQ(lang::txtnormal()));
        QString settings = main_.mniSettings ? main_.mniSettings->text() : QString();
        // Dots already in the caption are removed before they are added, so they appear once.
        // Without the settings control the caption is just the dots.
        settings.remove(QStringLiteral("..."));
        mniUISettings->setText(settings + QStringLiteral("..."));
        for (int i = 0; i < kSidePanelCount; ++i) {
            QMenu* sub = mniPanelPositions->addMenu(main_.LeftPanelButtons[static_cast<size_t>(i)]->text());
            sub->menuAction()->setObjectName(QStringLiteral("mniPanelPosition%1").arg(i));
            // Left is added before right; the check marks below rely on that order.
            for (auto [caption, tag] : {std::pair{lang::txtleft(), kPanelTagLeft + i},
                                        {lang::txtright(), kPanelTagRight + i}}) {
                QAction* a = sub->addAction(ToQ(caption));
                a->setCheckable(true);
                a->setData(tag);
                connect(a, &QAction::triggered, this, [this, a] { PanelPositionClick(a); });
            }
        }
    }
    // Set at every opening, because a click toggles a checkable action by itself, even the one
    // already in force. setChecked does not emit triggered, so no command runs here.
    mniMenuGroupNames->setChecked(c.MainMenuGroupNames);
    mniMenuGroupNames->setEnabled(c.MainMenuSizing != "supercompact");
    mniShowMethodButtonBar->setChecked(c.MainMethodQuickAdd);
    mniMenuPositionList->setChecked(c.MainMenuPosition == "list");
    mniMenuPositionTop->setChecked(c.MainMenuPosition == "top");
    mniMenuSizingSuperCompact->setChecked(c.MainMenuSizing == "supercompact");
    mniMenuSizingCompact->setChecked(c.MainMenuSizing == "compact");
    mniMenuSizingNormal->setChecked(c.MainMenuSizing == "normal");
    const auto settings = PanelLocationSettings();
    const auto subs = mniPanelPositions->actions();
    // Submenu i belongs to panel i, as they were added in index order.
    for (int i = 0; i < kSidePanelCount && i < subs.size(); ++i) {
        const auto items = subs[i]->menu()->actions();
        const bool right = *settings[static_cast<size_t>(i)] == "right";
        items[0]->setChecked(!right);
        items[1]->setChecked(right);
    }
}

// ---- Colours -------------------------------------------------------------------------------

void TMainLayout::ApplyColors() {
    const bool dark = TAppGuiHelper::IsDarkMode();
    // Starts from the list's current palette, so only the alternate row colour changes.
    QPalette p = main_.lstItems->palette();
    QColor stripe = p.color(QPalette::Base);
    // With stripes off the alternate colour stays the normal base colour, so no old stripe colour
    // is left in the palette.
    if (Config().MainListStripes) stripe = dark ? QColor(10, 10, 10) : QColor(245, 245, 245);
    p.setColor(QPalette::AlternateBase, stripe);
    main_.lstItems->setPalette(p);
    main_.lstItems->setAlternatingRowColors(Config().MainListStripes);
    // The palette button may not exist yet when the colours are applied.
    if (main_.Commands && main_.Commands->btnCommandPalette)
        TAppGuiHelper::ApplyThemeImageIndex(*main_.Commands->btnCommandPalette);
}

}  // namespace morv
