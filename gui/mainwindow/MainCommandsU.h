#pragma once
// The main window's commands: the help, tools and import menus, the key handler (only it
// runs shortcuts), the move buttons' states, and the command palette's search box with its
// list. (The side panels follow the current item through their host, SidePanelHost.)
#include <QObject>
#include <functional>
#include <memory>
#include <string>

class QAction;
class QEvent;
class QListWidget;
class QMenu;
class QTimer;
class QToolButton;
class QWidget;

namespace morv {

class TBatchList;
class TCommand;
class TCommandPalette;
class TMorvMain;

// The tools' dialogs, reached through hooks (tests replace them). The metadata batch writer
// and the GPS values window get the current items; the GPS window answers true on OK (the
// items are then read again and tested).
std::function<void(TMorvMain&, TBatchList&)>& MetadataBatchDialog();
std::function<bool(TMorvMain&, TBatchList&)>& GpsValuesDialog();
std::function<void(TMorvMain&)>& CommandLineDialog();

class TMainCommands : public QObject {
public:
    explicit TMainCommands(TMorvMain& main);
    ~TMainCommands() override;

    // Help, tools and import.
    QToolButton* btnHelp = nullptr;
    QMenu* PopupHelp = nullptr;
    QAction* mniUserGuide = nullptr;
    QAction* mniForum = nullptr;
    QAction* mniCheckNewVersion = nullptr;
    QAction* mniAbout = nullptr;
    QToolButton* mnimetadata = nullptr;
    QToolButton* mniToolsMore = nullptr;
    QMenu* PopupToolsMore = nullptr;
    QAction* mniGPSValues = nullptr;
    QAction* mnicommandlineconfig = nullptr;
    QToolButton* mniImport = nullptr;
    QMenu* PopupImport = nullptr;

    // The command palette's controls.
    QToolButton* btnCommandPalette = nullptr;
    QListWidget* lstCommandPalette = nullptr;
    QTimer* CommandPaletteExitTimer = nullptr;

    // Gathers the commands of the window as its controls are now (after the method
    // buttons and the compact menus exist), then applies the stored shortcuts.
    std::unique_ptr<TCommandPalette> BuildPalette();
    // The edit shown, collapsed, its hint the palette shortcut's text.
    void PaletteResting();

    // FormKeyDown: true when the key was used.
    bool FormKeyDown(int qtKey, int modifiers);
    void UpdateItemButtons();
    // Whether a command's context control has the focus.
    bool ContextHasFocus(const void* control) const;
    void mniMetadataClick();
    void mniGPSValuesClick();
    void mniCommandLineConfigClick();
    void HelpGettingStartedClick();
    void mniForumClick();

    // Palette box handlers.
    void edtCommandPaletteEnter();
    void edtCommandPaletteChange();
    bool edtCommandPaletteKeyDown(int qtKey);
    void lstCommandPaletteDblClick();
    void CommandPaletteExitTimerTimer();
    // The command of the selected line (none for "--" or no selection).
    TCommand* SelectedCommand() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildMenus();
    void BuildPaletteControls();
    void FocusItemView();
    TMorvMain& main_;
    bool filling_ = false;
};

}  // namespace morv
