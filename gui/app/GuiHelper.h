#pragma once
// Chores every window of the windowed program shares: the colour scheme and its colours,
// window placements by form name, dialog buttons, the script code editor, pages of the
// web site and the user guide, list-view column widths, combo fillers and error boxes.
#include <QColor>
#include <string>
#include <vector>

#include "uConfig.h"

class QBoxLayout;
class QComboBox;
class QHBoxLayout;
class QIcon;
class QPushButton;
class QTreeView;
class QTreeWidgetItem;
class QWidget;
class QAbstractButton;
class QsciScintilla;

namespace morv {

// Item status colours and the colours of the main window's separators and panel titles;
// set by TAppGuiHelper::ApplyColorScheme.
extern QColor ItemDefaultColor;
extern QColor ItemErrorColor;
extern QColor ItemNoteColor;
extern QColor ItemWarningColor;
extern QColor ItemUnchangedColor;
extern QColor SeparatorColor;
extern QColor PanelTitleColor;

// The web site's address, without a trailing '/'.
inline constexpr const char* kWebsiteBase = "https://www.morvane.com";

// The virtual desktop (all monitors) as placements see it.
struct TDesktopInfo {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    int MonitorCount = 1;
};

// What restoring a placement does to a form.
struct TRestorePlan {
    bool DesignedPosition = false;  // no automatic placement
    bool MoveToStored = false;      // move to the stored left and top
    bool CentreOnOwner = false;
    bool Resize = false;
    int Width = 0;  // at the form's pixels
    int Height = 0;
    bool Maximize = false;
};

class TAppGuiHelper {
public:
    TAppGuiHelper() = delete;

    static bool IsDarkMode();
    static void SetDarkMode(bool dark);
    // Decides the dark flag from the mode chosen at start and sets the colours.
    static void ApplyColorScheme();

    // value x (pixels per inch of the main window's monitor) / basePPI, rounded as a
    // multiply-divide does. Logical pixels are 96 per inch, so a base of 96 is the identity.
    static int ScaleForMonitor(int value, int basePPI);
    static int MulDiv(int value, int numerator, int denominator);

    static void SaveWindowSize(QWidget& form);
    static void RestoreWindowSize(QWidget& form);
    // The placement rules without a window: what restoring the record does.
    static TRestorePlan PlanRestoreWindowSize(const TWindowSize& ws, const TDesktopInfo& desktop, bool isMainWindow,
                                              bool resizable, bool hasMaximize);
    // The desktop as it is now.
    static TDesktopInfo CurrentDesktop();
    // The main window, for the placement rules (the form that is centred on nothing).
    static void SetMainForm(QWidget* form);
    static QWidget* MainForm();
    // A form that can be resized (its minimum and maximum sizes differ).
    static bool IsResizable(const QWidget& form);
    static bool HasMaximizeButton(const QWidget& form);
    // Centres the form on its owner window (the screen when it has none).
    static void CentreOnOwner(QWidget& form);

    static void ArrangeDialogButtons(QPushButton* first, QPushButton* second);
    static void ArrangeDialogButton(QPushButton* button) { ArrangeDialogButtons(button, nullptr); }
    static void AdjustButtons(QWidget& form);
    // Adds a row to the dialog's layout: a stretch, then "OK" (the default button) and
    // "Cancel", named btnOK and btnCancel, captioned by the unit's texts ("<unit>.btnok").
    // The caller connects them. Returns the row.
    static QHBoxLayout* AddOkCancelRow(QWidget& dialog, QBoxLayout& layout, const std::string& unit,
                                       QPushButton*& ok, QPushButton*& cancel);

    static void SetupCodeEditor(QsciScintilla& editor);
    static void ApplyCodeEditorTheme(QsciScintilla& editor);
    // The text without blanks and tabs at the end of each line (line ends kept).
    static std::string TrimTrailingSpaces(const std::string& text);

    // The address OpenWebPage opens.
    static std::string WebPageUrl(const std::string& path, const std::string& content = "");
    static void OpenWebPage(const std::string& path, const std::string& content = "");
    static void OpenHelpPage(const std::string& page, const std::string& content = "");
    // The help keyword of a widget is its property "HelpKeyword".
    static void ShowContextHelp(QWidget* form, QWidget* control);
    static void SetHelpKeyword(QWidget& widget, const std::string& keyword);

    static void FillApplyToCombo(QComboBox& combo);
    static void FillBatchModeCombo(QComboBox& combo);
    static void FillEncodingCombo(QComboBox& combo, const std::string& name);

    // A row of a report list drawn by its status: a good row in the list's text colour with
    // its status column in green, any other row wholly in the error colour.
    static void PaintStatusRow(QTreeWidgetItem& row, bool good, int statusColumn);

    static void SetColumnWidths(QTreeView& view, const std::string& text);
    static std::string GetColumnWidths(const QTreeView& view);

    // The main window's 16-pixel images, by index.
    static void SetImageList(std::vector<QIcon> images);
    static void LoadButtonGlyph(QAbstractButton& button, int index);
    // The image index of the other scheme's variant, for the current scheme.
    static int ThemeImageIndex(int index, bool dark);
    // Swaps the control's image index (its property "ImageIndex") to the current scheme.
    static void ApplyThemeImageIndex(QWidget& control);

    static void ShowError(const std::string& text);
    static void ShowFieldNotValid(const std::string& labelText);
};

}  // namespace morv
