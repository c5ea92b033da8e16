#pragma once
// The settings dialog: the user settings of the windowed program, the settings folder, the
// shell integration and the keyboard shortcuts of the command palette. Nothing is stored
// before OK, except by "Clear settings..", which ends the program.
#include <QDialog>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "SettingsRules.h"

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTreeWidget;

namespace morv {

class TCommand;
class TCommandPalette;
class TConfig;

// One row of the shortcut list: the palette's command and the copy of its shortcut that
// the dialog edits.
struct TCommandCopy {
    TCommand* Command = nullptr;
    uint16_t Shortcut = 0;
};

// The titles of the window's five panels (methods, details, preview, folders, watch), for
// the panel-position labels.
using TPanelTitles = std::array<std::string, 5>;
TPanelTitles DefaultPanelTitles();

class TSettings : public QDialog {
public:
    // The palette whose shortcuts the dialog edits (may be null).
    TSettings(QWidget* owner, TCommandPalette* palette, const TPanelTitles& panelTitles = DefaultPanelTitles());
    ~TSettings() override;

    // The dialog while it exists (cleared when it is freed).
    static TSettings*& Form();

    QTabWidget* pcSettings = nullptr;
    // Environment.
    QComboBox* cbLanguage = nullptr;
    QRadioButton* rbPersonalFolder = nullptr;
    QRadioButton* rbProgramFolder = nullptr;
    QPushButton* btnOpenSettingsFolder = nullptr;
    QPushButton* btnClearSettings = nullptr;
    QCheckBox* chkExplorerContextMenu = nullptr;
    QCheckBox* chkMorvFileAssociation = nullptr;
    // Program.
    QCheckBox* chkShowGrid = nullptr;
    QCheckBox* chkShowHelpGettingStarted = nullptr;
    QCheckBox* mniCheckForUpdatesAtStart = nullptr;
    QCheckBox* chkUsageStatistics = nullptr;
    QCheckBox* chkShowMethodButtonBar = nullptr;
    QCheckBox* chkStartButtonLeft = nullptr;
    QCheckBox* chkDragDropSort = nullptr;
    QLabel* lblMenuPosition = nullptr;
    QComboBox* cbMenuPosition = nullptr;
    QLabel* lblMenuSizing = nullptr;
    QComboBox* cbMenuSizing = nullptr;
    QCheckBox* chkMenuGroupNames = nullptr;
    QComboBox* cbColorMode = nullptr;
    QCheckBox* chkGridStripes = nullptr;
    QComboBox* cbMethodDescription = nullptr;
    QComboBox* cbDefaultMethodConfiguration = nullptr;
    QLabel* lblPanelPositions = nullptr;
    std::array<QComboBox*, 5> cbPanelPosition{};  // Methods, FileInfo, Preview, Folder, Watch
    // Renaming.
    QLineEdit* edtWordSeparator = nullptr;
    QLineEdit* edtReplaceWith = nullptr;
    QCheckBox* chkDisableReplaceWith = nullptr;
    QComboBox* cbAddFilesAtEnd = nullptr;
    QCheckBox* chkCheckedAffectsIncNr = nullptr;
    QCheckBox* chkUseZeroPadding = nullptr;
    QLineEdit* edtTitleCaseExceptions = nullptr;
    QLineEdit* edtItemLimit = nullptr;
    QCheckBox* chkSkipPreRenaming = nullptr;
    QCheckBox* chkExtensionChangeWarning = nullptr;
    QCheckBox* chkPreserveTimestamps = nullptr;
    // Media files.
    QComboBox* cbEXIFFieldForImageDate = nullptr;
    QCheckBox* chkDontAnalyzeImage = nullptr;
    QCheckBox* chkDontAnalyzeMusic = nullptr;
    QCheckBox* chkDontAnalyzeVideo = nullptr;
    QCheckBox* chkDontAnalyzeDocument = nullptr;
    QLineEdit* edtGpsPopulationMinimum = nullptr;
    // Script editor.
    QSpinBox* udTabIndentSize = nullptr;
    QCheckBox* chkScrollPastEndOfLine = nullptr;
    QSpinBox* udEditorFontSize = nullptr;
    QCheckBox* chkCodeSuggestions = nullptr;
    QLineEdit* edtScriptReadFileExtensions = nullptr;
    QCheckBox* chkScriptAskBeforeLoad = nullptr;
    QCheckBox* chkScriptStrictMode = nullptr;
    // Keyboard shortcuts.
    QTreeWidget* lstCommandPalette = nullptr;
    QPushButton* btnCommandPaletteExport = nullptr;
    // Buttons.
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnSetDefault = nullptr;
    QPushButton* imgHelp = nullptr;

    bool CanChangeLocation = false;
    bool WasContextMenuRegistered = false;
    bool WasFileAssociated = false;
    std::vector<TCommandCopy> Rows;

    // Fills every control from the settings object; the shortcut rows from the palette.
    void LoadSettings(const TConfig& config);
    TSettingsValues ReadControls() const;
    void WriteControls(const TSettingsValues& values);

    void btnOKClick();
    void btnSetDefaultClick();
    void btnClearSettingsClick();
    void btnOpenSettingsFolderClick();
    void lstCommandPaletteDblClick();
    void btnCommandPaletteExportClick();
    // The shortcut list as lines (Command, Shortcut), header first when asked.
    std::vector<std::vector<std::string>> ShortcutTable(bool header) const;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildControls(const TPanelTitles& panelTitles);
    void BuildEnvironmentTab();
    QWidget* BuildProgramTab(const TPanelTitles& panelTitles);
    void BuildRenamingTab();
    void BuildMediaTab();
    void BuildScriptTab();
    void BuildKeysTab();
    void BuildButtons(QBoxLayout& layout);
    void UpdateEnabledStates();
    void ApplySettingsFolder();
    void ApplyContextMenu();
    void ApplyFileAssociation();
    TCommandPalette* palette_;
};

// Creates the dialog (when there is none), shows it modally; true on OK.
bool ShowSettingsDialog(QWidget* owner, TCommandPalette* palette,
                        const TPanelTitles& panelTitles = DefaultPanelTitles());

}  // namespace morv
