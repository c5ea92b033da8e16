#pragma once
// The main window's layout: where the toolbar sits and how large it is, its group names,
// the method button bar, the start button, the side of each of the five side panels with
// their buttons, the super-compact toolbar, the layout pop-up menu and the colours.
#include <QObject>
#include <array>
#include <functional>
#include <string>

class QAction;
class QLabel;
class QMenu;
class QScrollArea;
class QToolButton;
class QWidget;

namespace morv {

class TMorvMain;

inline constexpr int kSidePanelCount = 5;

// Where the five side panels go (order: methods, item details, preview, folders, watch).
struct TSidePanelPlan {
    std::array<bool, kSidePanelCount> Right{};  // else left
    bool LeftVisible = false;
    bool RightVisible = false;
    bool LeftButtons = false;
    bool RightButtons = false;
    // The panels' indexes on each side, in order; joined as "0,1:2" for a change test.
    std::string LayoutText;
};
// A location counts as right only when it is exactly "right".
TSidePanelPlan PlanSidePanels(const std::array<std::string, kSidePanelCount>& locations, bool leftCollapsed,
                              bool rightCollapsed);
// The five "main.panellocation.*" settings in panel order.
std::array<std::string*, kSidePanelCount> PanelLocationSettings();

class TMainLayout : public QObject {
public:
    explicit TMainLayout(TMorvMain& main);

    // The normal toolbar's groups, scrolled when the window is narrow.
    QScrollArea* pnlListMenuScrollBox = nullptr;
    // The super-compact toolbar.
    QWidget* pnlSmallMenu = nullptr;
    QWidget* pnlSmallMenuToolbar = nullptr;
    QToolButton* tbSmallMenuAdd = nullptr;
    QToolButton* tbSmallMenuList = nullptr;
    QToolButton* tbSmallMenuOptions = nullptr;
    QToolButton* tbSmallMenuNameCollision = nullptr;
    QToolButton* tbSmallMenuTools = nullptr;
    QToolButton* tbSmallMenuImport = nullptr;
    QToolButton* tbSmallMenuHelp = nullptr;
    QMenu* PopupSmallMenuList = nullptr;
    QMenu* PopupSmallMenuTools = nullptr;
    QToolButton* imgSmallMenuCollapse = nullptr;
    QToolButton* imgSmallMenuExpand = nullptr;
    // The layout pop-up of the toolbar.
    QMenu* PopupUI = nullptr;
    QAction* mniMenuGroupNames = nullptr;
    QAction* mniShowMethodButtonBar = nullptr;
    QMenu* mniMenuPosition = nullptr;
    QAction* mniMenuPositionList = nullptr;
    QAction* mniMenuPositionTop = nullptr;
    QMenu* mniMenuSizing = nullptr;
    QAction* mniMenuSizingSuperCompact = nullptr;
    QAction* mniMenuSizingCompact = nullptr;
    QAction* mniMenuSizingNormal = nullptr;
    QMenu* mniPanelPositions = nullptr;
    QAction* mniUISettings = nullptr;

    // The caption of a toolbar group (its title label).
    QString GroupCaption(QWidget* group) const;
    // Once, after the language is set.
    void BuildCompactMenus();
    // ApplyConfig's step 5: start button, method button bar, menu layout, side panels.
    void ApplyLayoutSettings();
    void ApplyMenuLayout();
    void ScaleMenuButtons(double factor);
    void ApplyGroupNames();
    void LayoutSidePanels();
    bool PrepareSidePanel(QWidget* panel);
    void PressPanelButton(QToolButton* button);
    void ShowSidePanel(QWidget* panel);
    void UpdateMethodButtonBar();
    void PlaceStartButton();
    void ApplyColors();
    // The five panels in table order.
    std::array<QWidget*, kSidePanelCount> Panels() const;
    // A side-panel button (left or right twin) of panel i.
    void SidePanelButtonClick(int index, QToolButton* sender);
    void PanelPositionClick(QAction* sender);
    void PopupUIPopup();
    // The list's move items in the compact list menu follow the buttons.
    void UpdateListMoveItems(bool enabled);
    // Sizing handlers.
    void SetSizing(const std::string& word);

private:
    void BuildLayoutMenu();
    void BuildScrollBox();
    void BuildSmallMenuBar();
    QToolButton* GroupMenu(QWidget* group, const char* button, const char* menuName);
    void AddOptionsToggles(QMenu* options);
    void AddListMoveItems();
    std::array<QWidget*, 4> ToolbarGroups() const;
    void UpdateToolbarHeight();
    TMorvMain& main_;
    // The panels placed on each side, in table order; none until the first layout.
    std::array<QWidget*, kSidePanelCount> LeftPanels{};
    std::array<QWidget*, kSidePanelCount> RightPanels{};
    // The factor last applied to the toolbar buttons: they are drawn at normal size.
    double MenuScale = 1.111;
    std::string layoutText_;
    bool captionsDone_ = false;
};

}  // namespace morv
