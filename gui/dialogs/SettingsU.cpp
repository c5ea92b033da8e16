/*
 * Builds and runs the modal settings dialog. The constructor creates the tabs, restores the window
 * size and loads the controls from Config(); the values travel as one TSettingsValues, through
 * WriteControls and ReadControls here and the load and store functions of SettingsRules. Shortcut
 * edits are collected in Rows, copies beside the palette's commands, and reach the commands when
 * btnOKClick accepts the dialog. The settings folder and the shell integration are handled after
 * saving, each only if its control differs from the state in force. Form() holds the open dialog,
 * which lets ShowSettingsDialog refuse a second one.
 */
#include "SettingsU.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "CSVSettingsU.h"
#include "CommandLineController.h"
#include "CommandPalette.h"
#include "CsvText.h"
#include "FileAssociation.h"
#include "FileLauncher.h"
#include "FormRows.h"
#include "GuiHelper.h"
#include "JsonUtil.h"
#include "KeyTable.h"
#include "KeyboardShortcutU.h"
#include "PlatformUtils.h"
#include "PromptService.h"
#include "QtText.h"
#include "StuffPaths.h"
#include "TextEncoding.h"
#include "lang.h"
#include "uConfig.h"

namespace morv {

namespace {

// Puts the dialog's prefix before the text key, so S("caption", ...) asks for "settingsu.caption"
// and passes the English text along.
QString S(const char* unit, const char* english) { return UIQ(std::string("settingsu.") + unit, english); }

// Adds a labelled combo box as a new form row. The label is the combo's buddy, so a mnemonic in
// the caption moves the focus to the combo. A caller that needs the label later passes a pointer
// to receive it. The position of an item is the index that is stored, so the order of items
// matters.
QComboBox* Combo(QWidget* parent, QFormLayout* form, const char* name, const QString& caption,
                 const std::vector<std::string>& items, QLabel** label = nullptr) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    for (const std::string& i : items) c->addItem(ToQ(i));
    auto* l = new QLabel(caption, parent);
    l->setBuddy(c);
    form->addRow(l, c);
    if (label) *label = l;
    return c;
}

// Same pattern as Combo, for a line edit: with "&Replace unsupported with:" as caption, the
// mnemonic R focuses the edit.
QLineEdit* Edit(QWidget* parent, QFormLayout* form, const char* name, const QString& caption) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    auto* l = new QLabel(caption, parent);
    l->setBuddy(e);
    form->addRow(l, e);
    return e;
}

// What a Build method needs to fill a tab: the page as parent of its widgets, its vertical layout,
// and the form nested in that layout. All three belong to Qt's parent tree, so the struct can be
// copied and dropped freely.
struct TTab {
    QWidget* Page;
    QVBoxLayout* Layout;
    QFormLayout* Form;
};

// The form is the first entry of the page's layout, so whatever is added to Layout later stands
// below the labelled rows. A null helpKeyword leaves the page without a keyword of its own.
TTab AddTab(QTabWidget* tabs, const char* name, const QString& caption, const char* helpKeyword) {
    auto* page = new QWidget(tabs);
    page->setObjectName(QString::fromLatin1(name));
    if (helpKeyword) TAppGuiHelper::SetHelpKeyword(*page, helpKeyword);
    auto* v = new QVBoxLayout(page);
    auto* form = new QFormLayout();
    v->addLayout(form);
    tabs->addTab(page, caption);
    return {page, v, form};
}

}  // namespace

// The order has to match cbPanelPosition and the location lists in SettingsRules: methods, file
// info, preview, folder, watch.
TPanelTitles DefaultPanelTitles() { return {"Renaming methods", "Details", "Preview", "Folders", "Watch"}; }

// Returns a reference to the one static pointer, so the constructor and destructor can assign
// through it. It is null while no dialog exists.
TSettings*& TSettings::Form() {
    static TSettings* form = nullptr;
    return form;
}

// The order matters: LoadSettings writes into controls that BuildControls has to create first, and
// RestoreWindowSize comes after the default size that BuildControls sets, so a remembered size
// wins. A null palette is allowed and leaves the shortcut list empty.
TSettings::TSettings(QWidget* owner, TCommandPalette* palette, const TPanelTitles& panelTitles)
    : QDialog(owner), palette_(palette) {
    setObjectName(QStringLiteral("Settings"));
    setWindowTitle(S("caption", "Settings"));
    TAppGuiHelper::SetHelpKeyword(*this, "settings");
    Form() = this;
    BuildControls(panelTitles);
    TAppGuiHelper::RestoreWindowSize(*this);
    LoadSettings(Config());
}

TSettings::~TSettings() {
    // Clears the pointer only if it still names this dialog, so that a later instance would stay
    // registered.
    if (Form() == this) Form() = nullptr;
}

// The tabs appear in the order of these calls. The program page is kept so that it can be shown
// first, although it is the second tab.
void TSettings::BuildControls(const TPanelTitles& panelTitles) {
    auto* v = new QVBoxLayout(this);
    pcSettings = new QTabWidget(this);
    pcSettings->setObjectName(QStringLiteral("pcSettings"));
    v->addWidget(pcSettings, 1);
    BuildEnvironmentTab();
    QWidget* program = BuildProgramTab(panelTitles);
    BuildRenamingTab();
    BuildMediaTab();
    BuildScriptTab();
    BuildKeysTab();
    BuildButtons(*v);
    pcSettings->setCurrentWidget(program);
    // The starting size, for when RestoreWindowSize has nothing to put in its place.
    resize(640, 560);
}

void TSettings::BuildEnvironmentTab() {
    TTab env = AddTab(pcSettings, "tsEnvironment", S("tsenvironment", "Environment"), "settings_environment");
    // The combo starts empty because Combo takes only display texts. Each language is added with
    // its code as item data, which WriteControls searches and ReadControls returns.
    cbLanguage = Combo(env.Page, env.Form, "cbLanguage", S("lbllanguage", "Language:"), {});
    for (const auto& [code, name] : TLang::GetLanguageList()) cbLanguage->addItem(ToQ(name), ToQ(code));
    auto* folder = new QGroupBox(S("gbsettingsfolder", "Settings folder"), env.Page);
    folder->setObjectName(QStringLiteral("gbSettingsFolder"));
    auto* fv = new QGridLayout(folder);
    // Both radio buttons have the group box as parent, which makes them exclusive: checking one
    // unchecks the other.
    rbPersonalFolder = new QRadioButton(S("rbpersonalfolder", "Personal folder"), folder);
    rbPersonalFolder->setObjectName(QStringLiteral("rbPersonalFolder"));
    rbProgramFolder = new QRadioButton(S("rbprogramfolder", "Same folder as executable"), folder);
    rbProgramFolder->setObjectName(QStringLiteral("rbProgramFolder"));
    btnOpenSettingsFolder = new QPushButton(S("btnopensettingsfolder", "Open folder.."), folder);
    btnOpenSettingsFolder->setObjectName(QStringLiteral("btnOpenSettingsFolder"));
    btnClearSettings = new QPushButton(S("btnclearsettings", "Clear settings.."), folder);
    btnClearSettings->setObjectName(QStringLiteral("btnClearSettings"));
    fv->addWidget(rbPersonalFolder, 0, 0);
    fv->addWidget(rbProgramFolder, 1, 0);
    fv->addWidget(btnOpenSettingsFolder, 0, 1);
    fv->addWidget(btnClearSettings, 0, 2);
    env.Layout->addWidget(folder);
    // Each entry gives the address of the member to fill, the object name and the caption. These
    // two boxes stand for the desktop's state and are not part of TSettingsValues.
    AddToggles<QCheckBox>(*env.Page, *env.Layout,
              {{&chkExplorerContextMenu, "chkExplorerContextMenu",
                S("chkexplorercontextmenu", "&File Manager Context Menu")},
               {&chkMorvFileAssociation, "chkMorvFileAssociation",
                S("chkmorvfileassociation", "Associate .morv files with Morvane")}});
    env.Layout->addStretch(1);
    connect(btnOpenSettingsFolder, &QPushButton::clicked, this, [this] { btnOpenSettingsFolderClick(); });
    connect(btnClearSettings, &QPushButton::clicked, this, [this] { btnClearSettingsClick(); });
}

// Returns the page so that BuildControls can select it once all tabs exist.
QWidget* TSettings::BuildProgramTab(const TPanelTitles& panelTitles) {
    TTab prog = AddTab(pcSettings, "tsProgram", S("tsprogram", "Program"), "settings_program");
    auto* checks = new QVBoxLayout();
    // Inserted at position 0, ahead of the form that AddTab put there, so the check boxes stand
    // above the combos on this tab.
    prog.Layout->insertLayout(0, checks);
    AddToggles<QCheckBox>(*prog.Page, *checks,
              {{&chkShowGrid, "chkShowGrid", S("chkshowgrid", "Show grid")},
               {&chkShowHelpGettingStarted, "chkShowHelpGettingStarted",
                S("chkshowhelpgettingstarted", "Show help getting started")},
               {&mniCheckForUpdatesAtStart, "mniCheckForUpdatesAtStart",
                S("mnicheckforupdatesatstart", "Check for updates at startup")},
               {&chkUsageStatistics, "chkUsageStatistics",
                S("chkusagestatistics", "Send anonymous error reports and usage data")},
               {&chkShowMethodButtonBar, "chkShowMethodButtonBar",
                S("chkshowmethodbuttonbar", "Show add method button bar")},
               {&chkStartButtonLeft, "chkStartButtonLeft",
                S("chkstartbuttonleft", "Show start button to the left")},
               {&chkDragDropSort, "chkDragDropSort",
                S("chkdragdropsort", "Sort items when added with drag and drop")},
               {&chkMenuGroupNames, "chkMenuGroupNames", S("chkmenugroupnames", "Show menu group names")},
               {&chkGridStripes, "chkGridStripes", S("chkgridstripes", "Grid stripes")}});
    // The first entry is index 0, "list", and the second index 1, "top", as in MenuPositionWord.
    cbMenuPosition = Combo(prog.Page, prog.Form, "cbMenuPosition", S("lblmenuposition", "Menu position:"),
                           {lang::txttopoflist(), lang::txttopofwindow()}, &lblMenuPosition);
    cbMenuSizing = Combo(prog.Page, prog.Form, "cbMenuSizing", S("lblmenusizing", "Menu sizing:"),
                         {lang::txtsupercompact(), lang::txtcompact(), lang::txtnormal()}, &lblMenuSizing);
    // Index 2 is "normal", the same default as in TSettingsValues.
    cbMenuSizing->setCurrentIndex(2);
    cbColorMode = Combo(prog.Page, prog.Form, "cbColorMode", S("lblcolormode", "Color mode:"),
                        {lang::txtauto(), lang::txtdark(), lang::txtlight()});
    // The texts go from QString back to UTF-8 strings because Combo takes std::string items, like
    // those that the lang functions deliver.
    cbMethodDescription = Combo(prog.Page, prog.Form, "cbMethodDescription",
                                S("lblmethoddescription", "Configuration in method title:"),
                                {FromQ(S("cbmethoddescription.auto", "Auto")),
                                 FromQ(S("cbmethoddescription.always", "Always")),
                                 FromQ(S("cbmethoddescription.never", "Never"))});
    cbDefaultMethodConfiguration =
        Combo(prog.Page, prog.Form, "cbDefaultMethodConfiguration",
              S("lbldefaultmethodconfiguration", "Default method configuration:"), {lang::txtlastused(), lang::txtblank()});
    lblPanelPositions = new QLabel(S("lblpanelpositions", "Panel positions:"), prog.Page);
    lblPanelPositions->setObjectName(QStringLiteral("lblPanelPositions"));
    prog.Form->addRow(lblPanelPositions);
    // Object names in the order of panelTitles, since the loop below uses one index for the name,
    // the title and the combo.
    static const char* const kPanelCombos[5] = {"cbPanelPositionMethods", "cbPanelPositionFileInfo",
                                                "cbPanelPositionPreview", "cbPanelPositionFolder",
                                                "cbPanelPositionWatch"};
    for (size_t i = 0; i < 5; ++i)
        cbPanelPosition[i] = Combo(prog.Page, prog.Form, kPanelCombos[i], ToQ(panelTitles[i] + ":"),
                                   {lang::txtleft(), lang::txtright()});
    prog.Layout->addStretch(1);
    // Connected after the combo is filled and preset, because both change the index.
    // UpdateEnabledStates also uses controls that BuildRenamingTab creates later, so a signal at
    // that point would reach widgets that do not exist yet.
    connect(cbMenuSizing, &QComboBox::currentIndexChanged, this, [this] { UpdateEnabledStates(); });
    return prog.Page;
}

void TSettings::BuildRenamingTab() {
    TTab ren = AddTab(pcSettings, "tsRenaming", S("tsrenaming", "Renaming"), "settings_renaming");
    edtWordSeparator = Edit(ren.Page, ren.Form, "edtWordSeparator", S("lblwordseparator", "Word separators:"));
    edtReplaceWith = Edit(ren.Page, ren.Form, "edtReplaceWith", S("lblreplacewith", "&Replace unsupported with:"));
    // The replacement is at most a single character; an empty text is possible too.
    edtReplaceWith->setMaxLength(1);
    chkDisableReplaceWith = new QCheckBox(S("chkdisablereplacewith", "Don't replace"), ren.Page);
    chkDisableReplaceWith->setObjectName(QStringLiteral("chkDisableReplaceWith"));
    ren.Form->addRow(QString(), chkDisableReplaceWith);
    // Ticking the box greys out the replacement edit at once; its text stays and is still stored.
    connect(chkDisableReplaceWith, &QCheckBox::toggled, this, [this] { UpdateEnabledStates(); });
    // "Ask" has to stay the sixth entry: its index 5 is kAddFilesAskIndex, which is stored as 100,
    // while the entries before it are stored as their index.
    cbAddFilesAtEnd = Combo(ren.Page, ren.Form, "cbAddFilesAtEnd", S("lbladdfilesatend", "Add files when batch ends:"),
                            {lang::txtnone(), lang::txtallitems(), lang::txtwitherrors(), lang::txtwithouterrors(),
                             lang::txtunchangeditems(), lang::txtask()});
    edtTitleCaseExceptions = Edit(ren.Page, ren.Form, "edtTitleCaseExceptions",
                                  S("lbltitlecaseexceptions", "Lower case words for title case:"));
    edtItemLimit = Edit(ren.Page, ren.Form, "edtItemLimit", S("lblitemlimit", "Item limit:"));
    // Ten digits are enough for the largest int32_t, 2147483647. A larger ten-digit number such as
    // 9999999999 can still be typed; it does not parse and stores the default limit.
    edtItemLimit->setMaxLength(10);
    AddToggles<QCheckBox>(*ren.Page, *ren.Layout,
              {{&chkCheckedAffectsIncNr, "chkCheckedAffectsIncNr",
                S("chkcheckedaffectsincnr", "Checked state affects Inc Nr tags")},
               {&chkUseZeroPadding, "chkUseZeroPadding",
                S("chkusezeropadding", "Use zero padding in Inc Nr tags")},
               {&chkSkipPreRenaming, "chkSkipPreRenaming",
                S("chkskipprerenaming", "Don't show summary before renaming")},
               {&chkExtensionChangeWarning, "chkExtensionChangeWarning",
                S("chkextensionchangewarning", "Extension change warning before renaming")},
               {&chkPreserveTimestamps, "chkPreserveTimestamps",
                S("chkpreservetimestamps", "Copy timestamps in copy batch mode")}});
    ren.Layout->addStretch(1);
}

void TSettings::BuildMediaTab() {
    TTab media = AddTab(pcSettings, "tsMediaFiles", S("tsmediafiles", "Media files"), "settings_mediafiles");
    // The index is cast straight to TImageDateField when stored, so these seven entries have to
    // follow the values 0 to 6 of that enum.
    cbEXIFFieldForImageDate =
        Combo(media.Page, media.Form, "cbEXIFFieldForImageDate",
              S("lblexiffieldforimagedate", "Field for image date time operations:"),
              {lang::exifdate_datetaken(), lang::exifdate_datedigitized(), lang::exifdate_dateoriginal(),
               lang::exifdate_gpsdatetime(), lang::exifdate_modifydate(), lang::exifdate_datecreated(),
               lang::exifdate_createdate()});
    // Takes free text. What does not parse as a number is ignored when storing, and the old
    // minimum stays.
    edtGpsPopulationMinimum = Edit(media.Page, media.Form, "edtGpsPopulationMinimum",
                                   S("lblgpspopulationminimum", "Min. city population for GPS:"));
    AddToggles<QCheckBox>(*media.Page, *media.Layout,
              {{&chkDontAnalyzeImage, "chkDontAnalyzeImage",
                S("chkdontanalyzeimage", "Don't analyze image metadata")},
               {&chkDontAnalyzeMusic, "chkDontAnalyzeMusic",
                S("chkdontanalyzemusic", "Don't analyze audio metadata")},
               {&chkDontAnalyzeVideo, "chkDontAnalyzeVideo",
                S("chkdontanalyzevideo", "Don't analyze video metadata")},
               {&chkDontAnalyzeDocument, "chkDontAnalyzeDocument",
                S("chkdontanalyzedocument", "Don't analyze document metadata")}});
    media.Layout->addStretch(1);
}

void TSettings::BuildScriptTab() {
    TTab js = AddTab(pcSettings, "tsJSScriptEditor", S("tsjsscripteditor", "JS Script editor"), nullptr);
    udTabIndentSize = new QSpinBox(js.Page);
    udTabIndentSize->setObjectName(QStringLiteral("udTabIndentSize"));
    // The same range that LoadSettingsValues limits the stored size to; the two have to change
    // together. The same goes for the font size and its 6 to 24.
    udTabIndentSize->setRange(1, 9);
    js.Form->addRow(S("lbltabindentsize", "Tab indent size:"), udTabIndentSize);
    udEditorFontSize = new QSpinBox(js.Page);
    udEditorFontSize->setObjectName(QStringLiteral("udEditorFontSize"));
    udEditorFontSize->setRange(6, 24);
    js.Form->addRow(S("lbleditorfontsize", "Editor font size:"), udEditorFontSize);
    edtScriptReadFileExtensions =
        Edit(js.Page, js.Form, "edtScriptReadFileExtensions",
             S("lblscriptreadfileextensions", "Allowed extensions for reading content from files:"));
    AddToggles<QCheckBox>(*js.Page, *js.Layout,
              {{&chkScrollPastEndOfLine, "chkScrollPastEndOfLine",
                S("chkscrollpastendofline", "Scroll past end of line")},
               {&chkCodeSuggestions, "chkCodeSuggestions",
                S("chkcodesuggestions", "Show code suggestions popup")},
               {&chkScriptAskBeforeLoad, "chkScriptAskBeforeLoad",
                S("chkscriptaskbeforeload", "Confirmation when loading script from method list file")},
               {&chkScriptStrictMode, "chkScriptStrictMode",
                S("chkscriptstrictmode", "Always use strict mode")}});
    js.Layout->addStretch(1);
}

// Builds an empty list; LoadSettings fills it from the palette each time it runs.
void TSettings::BuildKeysTab() {
    TTab keys = AddTab(pcSettings, "tsKeyboardShortcuts", S("tskeyboardshortcuts", "Keyboard shortcuts"), nullptr);
    lstCommandPalette = new QTreeWidget(keys.Page);
    lstCommandPalette->setObjectName(QStringLiteral("lstCommandPalette"));
    lstCommandPalette->setHeaderLabels({S("lstcommandpalette.command", "Command"), S("lstcommandpalette.shortcut", "Shortcut")});
    lstCommandPalette->setRootIsDecorated(false);
    lstCommandPalette->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Editing in place is off, so a double click leads to the shortcut dialog and the text can
    // change only through the code that also updates Rows.
    lstCommandPalette->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstCommandPalette->setColumnWidth(0, 300);
    lstCommandPalette->setColumnWidth(1, 120);
    keys.Layout->addWidget(lstCommandPalette, 1);
    btnCommandPaletteExport = new QPushButton(S("btncommandpaletteexport", "Export"), keys.Page);
    btnCommandPaletteExport->setObjectName(QStringLiteral("btnCommandPaletteExport"));
    auto* exportRow = new QHBoxLayout();
    // The stretch takes the free width and pushes the button to the right edge.
    exportRow->addStretch(1);
    exportRow->addWidget(btnCommandPaletteExport);
    keys.Layout->addLayout(exportRow);
    connect(lstCommandPalette, &QTreeWidget::itemDoubleClicked, this, [this] { lstCommandPaletteDblClick(); });
    connect(btnCommandPaletteExport, &QPushButton::clicked, this, [this] { btnCommandPaletteExportClick(); });
}

// Adds the bottom row and connects its buttons. Both extra buttons are inserted at position 0, so
// the help button, inserted last, ends up to the left of "Default".
void TSettings::BuildButtons(QBoxLayout& layout) {
    QHBoxLayout* bottom = TAppGuiHelper::AddOkCancelRow(*this, layout, "settingsu", btnOK, btnCancel);
    btnSetDefault = new QPushButton(S("btnsetdefault", "Default"), this);
    btnSetDefault->setObjectName(QStringLiteral("btnSetDefault"));
    // Push buttons in a QDialog are auto-default unless told otherwise. Switched off, this one
    // does not become the button that Enter presses when it gets the focus.
    btnSetDefault->setAutoDefault(false);
    bottom->insertWidget(0, btnSetDefault);
    imgHelp = new QPushButton(QStringLiteral("?"), this);
    imgHelp->setObjectName(QStringLiteral("imgHelp"));
    imgHelp->setAutoDefault(false);
    imgHelp->setFixedWidth(32);
    bottom->insertWidget(0, imgHelp);
    // A click moves the focus to the button, so help is asked for the visible page instead of the
    // focused control, unlike F1 in keyPressEvent.
    connect(imgHelp, &QPushButton::clicked, this,
            [this] { TAppGuiHelper::ShowContextHelp(this, pcSettings->currentWidget()); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    // Cancel closes without calling ReadControls, so what was edited in the controls and in Rows
    // is dropped.
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(btnSetDefault, &QPushButton::clicked, this, [this] { btnSetDefaultClick(); });
}

// Spontaneous show events come from the window system, for example when a minimised window is
// restored. They are skipped, so the buttons are adjusted when the program itself shows the
// dialog.
void TSettings::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) TAppGuiHelper::AdjustButtons(*this);
}

// QDialog's accept and reject end in this call too, so the window size is saved for OK, Cancel and
// Escape alike.
void TSettings::done(int result) {
    TAppGuiHelper::SaveWindowSize(*this);
    QDialog::done(result);
}

// Plain F1 opens help for the focused control if it lies inside this dialog, otherwise for the
// current page. With Shift, Ctrl or Alt held, F1 counts as another shortcut. Other keys go on to
// QDialog, which handles Enter and Escape.
void TSettings::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1 && !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
        QWidget* page = pcSettings->currentWidget();
        QWidget* focus = QApplication::focusWidget();
        TAppGuiHelper::ShowContextHelp(this, focus && isAncestorOf(focus) ? focus : page);
        return;
    }
    QDialog::keyPressEvent(event);
}

// Group names have no use in the "supercompact" sizing, index 0, and the replacement character
// none when replacing is off. Only the enabled state changes: ReadControls still reads both
// values, so they survive being greyed out.
void TSettings::UpdateEnabledStates() {
    chkMenuGroupNames->setEnabled(cbMenuSizing->currentIndex() != 0);
    edtReplaceWith->setEnabled(!chkDisableReplaceWith->isChecked());
}

// The reverse of WriteControls: a control added to one has to be added to the other. It changes
// nothing, so btnOKClick can check the result and still leave the dialog open.
TSettingsValues TSettings::ReadControls() const {
    TSettingsValues v;
    // Without a selection the code stays empty, which StoreSettingsValues takes as a sign to keep
    // the current language.
    if (cbLanguage->currentIndex() >= 0) v.LanguageCode = FromQ(cbLanguage->currentData().toString());
    v.ShowGrid = chkShowGrid->isChecked();
    v.ShowHelpGettingStarted = chkShowHelpGettingStarted->isChecked();
    v.CheckForUpdates = mniCheckForUpdatesAtStart->isChecked();
    // The enabled state carries the information that the global setting leaves the choice to the
    // user. Disabling this box for another reason would stop its value from being stored.
    v.CheckForUpdatesEnabled = mniCheckForUpdatesAtStart->isEnabled();
    v.UsageStatistics = chkUsageStatistics->isChecked();
    v.UsageStatisticsEnabled = chkUsageStatistics->isEnabled();
    v.ShowMethodButtonBar = chkShowMethodButtonBar->isChecked();
    v.StartButtonLeft = chkStartButtonLeft->isChecked();
    v.DragDropSort = chkDragDropSort->isChecked();
    // A missing selection, -1, may pass through for position, sizing and colour mode, as the word
    // functions turn it into their default. Indexes that are stored as numbers are raised to 0
    // instead.
    v.MenuPosition = cbMenuPosition->currentIndex();
    v.MenuSizing = cbMenuSizing->currentIndex();
    v.MenuGroupNames = chkMenuGroupNames->isChecked();
    v.ColorMode = cbColorMode->currentIndex();
    v.GridStripes = chkGridStripes->isChecked();
    v.MethodDescription = std::max(0, cbMethodDescription->currentIndex());
    v.DefaultMethodConfiguration = std::max(0, cbDefaultMethodConfiguration->currentIndex());
    for (size_t i = 0; i < 5; ++i) v.PanelPositions[i] = cbPanelPosition[i]->currentIndex() == 1 ? 1 : 0;
    v.WordSeparators = FromQ(edtWordSeparator->text());
    v.ReplaceWith = FromQ(edtReplaceWith->text());
    v.DisableReplaceWith = chkDisableReplaceWith->isChecked();
    v.AddFilesAtEnd = std::max(0, cbAddFilesAtEnd->currentIndex());
    v.CheckedAffectsIncNr = chkCheckedAffectsIncNr->isChecked();
    v.UseZeroPadding = chkUseZeroPadding->isChecked();
    v.TitleCaseExceptions = FromQ(edtTitleCaseExceptions->text());
    v.ItemLimit = FromQ(edtItemLimit->text());
    v.SkipPreRenaming = chkSkipPreRenaming->isChecked();
    v.ExtensionChangeWarning = chkExtensionChangeWarning->isChecked();
    v.PreserveTimestamps = chkPreserveTimestamps->isChecked();
    v.ImageDateField = std::max(0, cbEXIFFieldForImageDate->currentIndex());
    v.DontAnalyzeImage = chkDontAnalyzeImage->isChecked();
    v.DontAnalyzeMusic = chkDontAnalyzeMusic->isChecked();
    v.DontAnalyzeVideo = chkDontAnalyzeVideo->isChecked();
    v.DontAnalyzeDocument = chkDontAnalyzeDocument->isChecked();
    v.GpsPopulationMinimum = FromQ(edtGpsPopulationMinimum->text());
    v.TabIndentSize = udTabIndentSize->value();
    // StoreSettingsValues parses this text and not the number above, so the text has to be filled
    // for a changed size to be stored.
    v.TabIndentSizeText = FromQ(udTabIndentSize->cleanText());
    v.ScrollPastEndOfLine = chkScrollPastEndOfLine->isChecked();
    v.EditorFontSize = udEditorFontSize->value();
    v.EditorFontSizeText = FromQ(udEditorFontSize->cleanText());
    v.CodeSuggestions = chkCodeSuggestions->isChecked();
    v.ScriptReadFileExtensions = FromQ(edtScriptReadFileExtensions->text());
    v.ScriptAskBeforeLoad = chkScriptAskBeforeLoad->isChecked();
    v.ScriptStrictMode = chkScriptStrictMode->isChecked();
    return v;
}

// Shows a set of values in the controls, without touching the configuration. The indexes are
// expected to be in range already, as LoadSettingsValues delivers them.
void TSettings::WriteControls(const TSettingsValues& v) {
    // findData gives -1 for a code that is not in the list. The combo then shows no selection, and
    // OK keeps the stored language.
    cbLanguage->setCurrentIndex(cbLanguage->findData(ToQ(v.LanguageCode)));
    chkShowGrid->setChecked(v.ShowGrid);
    chkShowHelpGettingStarted->setChecked(v.ShowHelpGettingStarted);
    mniCheckForUpdatesAtStart->setChecked(v.CheckForUpdates);
    mniCheckForUpdatesAtStart->setEnabled(v.CheckForUpdatesEnabled);
    chkUsageStatistics->setChecked(v.UsageStatistics);
    chkUsageStatistics->setEnabled(v.UsageStatisticsEnabled);
    chkShowMethodButtonBar->setChecked(v.ShowMethodButtonBar);
    chkStartButtonLeft->setChecked(v.StartButtonLeft);
    chkDragDropSort->setChecked(v.DragDropSort);
    cbMenuPosition->setCurrentIndex(v.MenuPosition);
    cbMenuSizing->setCurrentIndex(v.MenuSizing);
    chkMenuGroupNames->setChecked(v.MenuGroupNames);
    cbColorMode->setCurrentIndex(v.ColorMode);
    chkGridStripes->setChecked(v.GridStripes);
    cbMethodDescription->setCurrentIndex(v.MethodDescription);
    cbDefaultMethodConfiguration->setCurrentIndex(v.DefaultMethodConfiguration);
    for (size_t i = 0; i < 5; ++i) cbPanelPosition[i]->setCurrentIndex(v.PanelPositions[i]);
    edtWordSeparator->setText(ToQ(v.WordSeparators));
    edtReplaceWith->setText(ToQ(v.ReplaceWith));
    chkDisableReplaceWith->setChecked(v.DisableReplaceWith);
    cbAddFilesAtEnd->setCurrentIndex(v.AddFilesAtEnd);
    chkCheckedAffectsIncNr->setChecked(v.CheckedAffectsIncNr);
    chkUseZeroPadding->setChecked(v.UseZeroPadding);
    edtTitleCaseExceptions->setText(ToQ(v.TitleCaseExceptions));
    edtItemLimit->setText(ToQ(v.ItemLimit));
    chkSkipPreRenaming->setChecked(v.SkipPreRenaming);
    chkExtensionChangeWarning->setChecked(v.ExtensionChangeWarning);
    chkPreserveTimestamps->setChecked(v.PreserveTimestamps);
    cbEXIFFieldForImageDate->setCurrentIndex(v.ImageDateField);
    chkDontAnalyzeImage->setChecked(v.DontAnalyzeImage);
    chkDontAnalyzeMusic->setChecked(v.DontAnalyzeMusic);
    chkDontAnalyzeVideo->setChecked(v.DontAnalyzeVideo);
    chkDontAnalyzeDocument->setChecked(v.DontAnalyzeDocument);
    edtGpsPopulationMinimum->setText(ToQ(v.GpsPopulationMinimum));
    // Setting the number also sets the spin box's text, so TabIndentSizeText and
    // EditorFontSizeText are not needed here.
    udTabIndentSize->setValue(v.TabIndentSize);
    chkScrollPastEndOfLine->setChecked(v.ScrollPastEndOfLine);
    udEditorFontSize->setValue(v.EditorFontSize);
    chkCodeSuggestions->setChecked(v.CodeSuggestions);
    edtScriptReadFileExtensions->setText(ToQ(v.ScriptReadFileExtensions));
    chkScriptAskBeforeLoad->setChecked(v.ScriptAskBeforeLoad);
    chkScriptStrictMode->setChecked(v.ScriptStrictMode);
    // Called directly because the signals fire only on a change: writing a value that a control
    // already has would leave the enabled states as they were.
    UpdateEnabledStates();
}

// Runs on construction with the live configuration and from btnSetDefaultClick with a fresh one.
// It rebuilds the shortcut rows too, so a caller that wants to keep edited shortcuts has to save
// Rows before and put them back.
void TSettings::LoadSettings(const TConfig& config) {
    WriteControls(LoadSettingsValues(config));
    CanChangeLocation = config.CanChangeSettingsLocation();
    // The shortcut rows come from the palette, whatever object is given.
    Rows.clear();
    lstCommandPalette->clear();
    if (palette_) {
        for (const auto& c : palette_->Commands) {
            // Each row points to a command that the palette owns and holds its own copy of the
            // shortcut. The palette must therefore keep its commands for as long as the dialog is
            // open.
            Rows.push_back({c.get(), c->Shortcut});
            auto* item = new QTreeWidgetItem(lstCommandPalette, {ToQ(c->Name), ToQ(ShortcutText(c->Shortcut))});
            // The item remembers its index in Rows, by which lstCommandPaletteDblClick finds the
            // row to edit.
            item->setData(0, Qt::UserRole, static_cast<int>(Rows.size() - 1));
        }
    }
    // The settings folder.
    const bool program = CanChangeLocation && Config().GetSettingsLocation() == 1;
    // The location was asked of Config() and not of the given object, so loading defaults still
    // shows the folder really in use. Where the location cannot be changed, both buttons are
    // hidden and the personal folder counts as chosen.
    rbProgramFolder->setChecked(program);
    rbPersonalFolder->setChecked(!program);
    rbPersonalFolder->setVisible(CanChangeLocation);
    rbProgramFolder->setVisible(CanChangeLocation);
    // The shell integration as the desktop has it.
    WasContextMenuRegistered = config.IsContextMenuRegistered();
    WasFileAssociated = config.IsFileAssociated();
    // The two remembered states are what ApplyContextMenu and ApplyFileAssociation compare with,
    // so that an untouched box causes no change on the desktop.
    chkExplorerContextMenu->setChecked(WasContextMenuRegistered);
    chkMorvFileAssociation->setChecked(WasFileAssociated);
}

// Accepts the dialog in a fixed order: check, store in memory, take over the shortcuts, save, then
// apply the folder and the desktop changes. Only invalid word separators keep the dialog open;
// later errors are shown, and the dialog still closes with mrOK.
void TSettings::btnOKClick() {
    TSettingsValues values = ReadControls();
    // 1.
    if (!ValidateWordSeparators(values.WordSeparators)) {
        // Nothing has been stored yet, so the user can correct the text or still cancel.
        Prompts().MessageBox(this, AppTitle(), lang::msg_error_wordsepeatorinvalid(), TMsgDlgType::mtError, mbOK);
        return;
    }
    // The language has to be compared before StoreSettingsValues runs, as that call overwrites
    // cfg.Language and the two would then be equal.
    TConfig& cfg = Config();
    // 2. Language.
    if (!values.LanguageCode.empty() && values.LanguageCode != cfg.Language)
        Prompts().MessageBox(this, AppTitle(), lang::msg_info_languagechange(), TMsgDlgType::mtInformation, mbOK);
    // 3.-5.
    const TSettingsStoreResult result = StoreSettingsValues(values, cfg);
    // The colour mode is known to have changed only from the result of storing, which also treats
    // an empty old mode as "auto".
    if (result.ColorModeChanged)
        Prompts().MessageBox(this, AppTitle(), lang::msg_info_colormodechange(), TMsgDlgType::mtInformation, mbOK);
    // 6. Shortcuts.
    if (palette_) {
        // From here on the commands themselves have the edited shortcuts. SaveShortcuts then puts
        // them into the configuration, which has to happen before Save so that they are written as
        // well.
        for (const TCommandCopy& row : Rows) row.Command->Shortcut = row.Shortcut;
        palette_->SaveShortcuts(cfg.KeyboardShortcuts);
    }
    // 7.
    try {
        // Saved while the old location is still in force, before ApplySettingsFolder may switch
        // it. If saving fails, the new values still hold in memory and the steps below run all the
        // same.
        cfg.Save();
    } catch (const std::exception& e) {
        TAppGuiHelper::ShowError(e.what());
    }
    // 8., 9.
    ApplySettingsFolder();
    ApplyContextMenu();
    ApplyFileAssociation();
    // 10.
    done(mrOK);
}

// Switches between the personal folder, 0, and the program's folder, 1, and copies the existing
// files if the user agrees. It does nothing if the location is fixed or the choice equals the
// current one. The old folder is not removed here.
void TSettings::ApplySettingsFolder() {
    if (!CanChangeLocation) return;
    TConfig& cfg = Config();
    const int location = cfg.GetSettingsLocation();
    const int chosen = rbProgramFolder->isChecked() ? 1 : 0;
    if (chosen == location) return;
    // Both paths are fetched before the switch, since the old one is needed afterwards as the
    // source of the copy.
    const std::string oldFolder = GetDataFolder(location);
    const std::string newFolder = GetDataFolder(chosen);
    // A folder copied into one of its own subfolders would meet its own copies. This is refused
    // before the switch, so the location stays as it was.
    if (TPlatformUtils::MovesIntoItself(oldFolder, newFolder)) {
        TAppGuiHelper::ShowError("The settings folder \"" + newFolder + "\" lies inside \"" + oldFolder +
                                 "\"; it was not changed.");
        return;
    }
    try {
        // If the switch fails, the method ends before the question, and no files are copied.
        cfg.SetSettingsLocation(chosen);
    } catch (const std::exception& e) {
        TAppGuiHelper::ShowError(e.what());
        return;
    }
    // By now the location is switched. Any answer but Yes ends here and leaves the old files where
    // they are, uncopied.
    if (Prompts().MessageBox(this, AppTitle(), lang::msg_confirm_settingspathchanged(), TMsgDlgType::mtConfirmation,
                             mbYes | mbNo) != mrYes)
        return;
    ClearDataFolderCache();
    std::vector<std::string> failed;
    CopyFolderRecursive(oldFolder, newFolder, false, &failed);
    // Files that could not be copied are listed in one message, one per line. The new location
    // stays in force, and what was copied remains.
    if (!failed.empty()) {
        std::string text = "Could not copy the settings to \"" + newFolder + "\":";
        for (const std::string& f : failed) text += "\r\n" + f;
        TAppGuiHelper::ShowError(text);
    }
}

// Acts only if the box differs from the state found on loading. An error is shown and goes no
// further, so btnOKClick can carry on with the file association and close.
void TSettings::ApplyContextMenu() {
    if (chkExplorerContextMenu->isChecked() == WasContextMenuRegistered) return;
    try {
        // The controller gets an empty argument list, as it is used here just for its registration
        // methods and not to run a command line.
        TCommandLineController controller(std::vector<std::string>{});
        if (chkExplorerContextMenu->isChecked()) controller.RegisterContextMenu();
        else controller.UnregisterContextMenu();
    } catch (const std::exception& e) {
        TAppGuiHelper::ShowError(e.what());
    }
}

// Works like ApplyContextMenu, but with its own try block, so that a failure in one does not stop
// the other.
void TSettings::ApplyFileAssociation() {
    if (chkMorvFileAssociation->isChecked() == WasFileAssociated) return;
    try {
        TCommandLineController controller(std::vector<std::string>{});
        if (chkMorvFileAssociation->isChecked()) controller.AddFileAssociation();
        else controller.RemoveFileAssociation();
    } catch (const std::exception& e) {
        TAppGuiHelper::ShowError(e.what());
    }
}

// Puts default values into the controls without storing them: OK is still needed to keep them, and
// Cancel drops them. The update check, the usage statistics and the edited shortcuts are left out
// of the reset.
void TSettings::btnSetDefaultClick() {
    if (Prompts().MessageBox(this, AppTitle(), lang::msg_info_revertchanges(), TMsgDlgType::mtConfirmation,
                             mbYes | mbNo) != mrYes)
        return;
    // Read before LoadSettings, which overwrites both boxes and rebuilds Rows.
    const bool updates = mniCheckForUpdatesAtStart->isChecked();
    const bool usage = chkUsageStatistics->isChecked();
    std::vector<TCommandCopy> rows = Rows;
    TConfig defaults;
    // The global settings decide whether the update and statistics boxes are enabled. Without this
    // copy, a fresh configuration could unlock a choice that the global settings have made.
    defaults.GlobalSettings = Config().GlobalSettings;
    LoadSettings(defaults);
    mniCheckForUpdatesAtStart->setChecked(updates);
    chkUsageStatistics->setChecked(usage);
    // The shortcut rows keep what was edited.
    Rows = rows;
    // LoadSettings has rebuilt the list with the palette's shortcuts, so the texts are written
    // again from the restored rows. Items and rows both follow the order of the palette's
    // commands, so one index fits both; the double bound guards against differing lengths.
    for (int i = 0; i < lstCommandPalette->topLevelItemCount() && i < static_cast<int>(Rows.size()); ++i)
        lstCommandPalette->topLevelItem(i)->setText(1, ToQ(ShortcutText(Rows[static_cast<size_t>(i)].Shortcut)));
}

// Leaves the clearing to a second instance of the program, started with "clearsettings", and then
// ends this one. If the start fails, the dialog stays open and the program keeps running.
void TSettings::btnClearSettingsClick() {
    if (Prompts().MessageBox(this, AppTitle(), lang::msg_info_clearsettings(), TMsgDlgType::mtConfirmation,
                             mbYes | mbNo) != mrYes)
        return;
    // The new instance waits until this one has ended (and saved), then clears.
    if (!StartProgramDetached(GetProgramFilePath(), {"clearsettings"})) {
        TAppGuiHelper::ShowError("Could not start \"" + GetProgramFilePath() + "\".");
        return;
    }
    // Closed as cancelled, so the values in the controls are not stored.
    done(mrCancel);
    // The timer lets this click handler return before the main window is closed. Its context is
    // qApp because the dialog may be gone when it fires; with the dialog as context, the call
    // would be dropped along with it. Without a main window the application quits directly.
    QTimer::singleShot(0, qApp, [] {
        if (QWidget* main = TAppGuiHelper::MainForm()) main->close();
        else QApplication::quit();
    });
}

// Opens the folder of the checked button, even if that choice has not been accepted with OK yet.
void TSettings::btnOpenSettingsFolderClick() {
    int location = -1;
    if (rbPersonalFolder->isChecked()) location = 0;
    if (rbProgramFolder->isChecked()) location = 1;
    if (location < 0) return;
    Prompts().OpenUrl(GetDataFolder(location));
}

// Edits the shortcut of the current row in its own dialog. The result goes into Rows and the list
// only; the command itself keeps its shortcut until btnOKClick copies it over.
void TSettings::lstCommandPaletteDblClick() {
    QTreeWidgetItem* item = lstCommandPalette->currentItem();
    if (!item) return;
    const int row = item->data(0, Qt::UserRole).toInt();
    if (row < 0 || row >= static_cast<int>(Rows.size())) return;
    // A reference into the vector, used again after the modal dialog returns, so Rows must not be
    // rebuilt or resized while that dialog is open.
    TCommandCopy& copy = Rows[static_cast<size_t>(row)];
    TfrmKeyboardShortcut dialog(this);
    dialog.SetDescription(copy.Command->Name);
    dialog.SetShortcut(copy.Shortcut);
    dialog.DefaultShortcut = copy.Command->DefaultShortcut;
    if (Prompts().ShowModal(dialog) != mrOK) return;
    copy.Shortcut = dialog.Shortcut;
    item->setText(1, ToQ(ShortcutText(copy.Shortcut)));
}

// Built from Rows and not from the palette, so an export contains shortcuts that were edited but
// not yet accepted. The optional header uses the same texts as the list's columns.
std::vector<std::vector<std::string>> TSettings::ShortcutTable(bool header) const {
    std::vector<std::vector<std::string>> lines;
    if (header) lines.push_back({FromQ(S("lstcommandpalette.command", "Command")),
                                 FromQ(S("lstcommandpalette.shortcut", "Shortcut"))});
    for (const TCommandCopy& row : Rows) lines.push_back({row.Command->Name, ShortcutText(row.Shortcut)});
    return lines;
}

void TSettings::btnCommandPaletteExportClick() {
    TFileDialogRequest request;
    request.Title = FromQ(btnCommandPaletteExport->text());
    request.Filter = "CSV File (.csv)|*.csv";
    request.DefaultExt = ".csv";
    request.OverwritePrompt = true;
    std::string file = Prompts().SaveFile(this, request);
    // An empty name means that no file was chosen. Cancelling here or in the CSV dialog below ends
    // the export before anything is written.
    if (file.empty()) return;
    TfrmCSVSettings csv(this);
    if (Prompts().ShowModal(csv) != mrOK) return;
    const std::string delimiter = csv.GetDelimiter();
    const std::string quote = csv.GetQuote();
    // Just the first byte of each text counts. An empty delimiter becomes ';' and an empty quote
    // becomes the zero character.
    const TCsvFormat format{delimiter.empty() ? ';' : delimiter[0], quote.empty() ? '\0' : quote[0],
                            csv.GetQuoteAll()};
    std::string text;
    for (const auto& line : ShortcutTable(csv.GetHeader())) {
        CsvAppendLine(text, line, format);
        text += "\r\n";
    }
    // The table is put together completely and encoded before the file is touched. Each line ends
    // in CR LF, the last one included.
    const std::string bytes = EncodeUtf8Text(text, csv.GetEncoding());
    try {
        SaveTextFile(file, bytes);
    } catch (const std::exception& e) {
        // A failed write is shown as a message, and the settings dialog stays open for another
        // try.
        TAppGuiHelper::ShowError(e.what());
    }
}

// Returns true only if the dialog was closed with OK. A call while one is already open returns
// false at once. The dialog lives on the stack, so its destructor clears Form() on return and the
// next call can open a new one.
bool ShowSettingsDialog(QWidget* owner, TCommandPalette* palette, const TPanelTitles& panelTitles) {
    if (TSettings::Form()) return false;
    TSettings dialog(owner, palette, panelTitles);
    return Prompts().ShowModal(dialog) == mrOK;
}

}  // namespace morv
