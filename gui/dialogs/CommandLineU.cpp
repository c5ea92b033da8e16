/*
 * Runs a dialog that shows a console command and rebuilds it while the user fills in the fields.
 * The constructor lays out the rows in one grid, connects the signals, and then calls
 * ControlChanged for the first time. From then on edits, toggles and selections lead to
 * ControlChanged, which enables the fields that apply, collects the values with Fields and has the
 * command composed and quoted. The browse buttons merely put text into an edit, so they refresh
 * the command by the same route. Copying and saving take the text on display.
 */
#include "CommandLineU.h"

#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "AddDirU.h"
#include "GuiHelper.h"
#include "JsonUtil.h"
#include "PromptService.h"
#include "QtText.h"
#include "Utf8.h"
#include "column.h"
#include "lang.h"
#include "metadata.h"

namespace morv {

namespace {

// Lower case without blanks: the console's order-column word.
std::string OrderWord(const std::string& caption) {
    // A caption such as "Date Modified" gives "datemodified", a single word that needs no shell
    // quoting.
    std::string out;
    for (char c : AsciiLowerCase(caption))
        if (c != ' ') out += c;
    return out;
}

// The button comes back unconnected; ConnectControls attaches its click handler later. The parent
// owns it.
QPushButton* Ellipsis(QWidget* parent, const char* name) {
    auto* b = new QPushButton(QStringLiteral("..."), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFixedWidth(32);
    return b;
}

// A label of the form, with its object name when it has one.
QLabel* label(QWidget* owner, const char* key, const char* text, const char* name = nullptr) {
    // The key is completed with the form's prefix, so callers pass just the last part, such as
    // "lblpath".
    auto* l = new QLabel(UIQ(std::string("commandlineu.") + key, text), owner);
    if (name) l->setObjectName(QString::fromLatin1(name));
    return l;
}

}  // namespace

TfrmCommandLine::TfrmCommandLine(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmCommandLine"));
    setWindowTitle(UIQ("commandlineu.caption", "Command line configuration"));
    // setWindowFlags replaces the whole set of flags, so the title bar and close button have to be
    // named again beside the fixed-size hint.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* grid = new QGridLayout;
    int row = 0;
    // The builders share row by reference and each leaves it at the next free grid row, so the
    // order of these calls is the order on screen.
    BuildItemSourceRows(*grid, row);
    BuildItemListRows(*grid, row);
    BuildOutputRows(*grid, row);
    BuildCommandRow(*grid, row);
    QHBoxLayout* buttons = BuildButtons();
    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addLayout(buttons);
    ConnectControls();
    // ControlChanged touches widgets from every builder, so the flag may be cleared only once they
    // all exist. The call after it sets the first enabled states and the first command.
    building_ = false;
    ControlChanged();
}

// The connection is made here, so an edit created through this helper updates the command without
// an entry in ConnectControls. textChanged also fires for setText, which the browse handlers rely
// on.
QLineEdit* TfrmCommandLine::Line(const char* name) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    connect(e, &QLineEdit::textChanged, this, [this] { ControlChanged(); });
    return e;
}

// In each row the last widget added carries the row++; a widget added after it would land one row
// lower.
void TfrmCommandLine::BuildItemSourceRows(QGridLayout& grid, int& row) {
    edtMethodListFile = Line("edtMethodListFile");
    btnMethodListFile = Ellipsis(this, "btnMethodListFile");
    grid.addWidget(label(this, "lblmethodlistfile", "Method list file:"), row, 0);
    grid.addWidget(edtMethodListFile, row, 1);
    grid.addWidget(btnMethodListFile, row++, 2);

    cbItemTypes = new QComboBox(this);
    cbItemTypes->setObjectName(QStringLiteral("cbItemTypes"));
    // Fields takes index 1 as folders, so files must stay first.
    cbItemTypes->addItems({ToQ(lang::txtfiles()), ToQ(lang::txtfolders())});
    grid.addWidget(label(this, "lblitemtypes", "Item types:"), row, 0);
    grid.addWidget(cbItemTypes, row++, 1);

    // The three source buttons have the dialog as their common parent, which makes Qt treat them
    // as one exclusive group even though two builders create them.
    rbItemsFromPath = new QRadioButton(UIQ("commandlineu.rbitemsfrompath", "Items from path"), this);
    rbItemsFromPath->setObjectName(QStringLiteral("rbItemsFromPath"));
    // Checked before ConnectControls runs, so this emits nothing to ControlChanged. It gives the
    // dialog a valid source from the start.
    rbItemsFromPath->setChecked(true);
    grid.addWidget(rbItemsFromPath, row++, 0, 1, 3);
    lblPath = label(this, "lblpath", "Path:", "lblPath");
    edtPath = Line("edtPath");
    btnPath = Ellipsis(this, "btnPath");
    grid.addWidget(lblPath, row, 0);
    grid.addWidget(edtPath, row, 1);
    grid.addWidget(btnPath, row++, 2);
    chkAlsoAddSubs = new QCheckBox(UIQ("commandlineu.chkalsoaddsubs", "Also add items from subfolders"), this);
    chkAlsoAddSubs->setObjectName(QStringLiteral("chkAlsoAddSubs"));
    grid.addWidget(chkAlsoAddSubs, row++, 1);
    lblItemMask = label(this, "lblitemmask", "Item mask:", "lblItemMask");
    edtItemKask = Line("edtItemKask");
    grid.addWidget(lblItemMask, row, 0);
    grid.addWidget(edtItemKask, row++, 1);
    lblRegexItemMask = label(this, "lblregexitemmask", "Regex item mask:", "lblRegexItemMask");
    edtRegexItemMask = Line("edtRegexItemMask");
    grid.addWidget(lblRegexItemMask, row, 0);
    grid.addWidget(edtRegexItemMask, row++, 1);
}

void TfrmCommandLine::BuildItemListRows(QGridLayout& grid, int& row) {
    rbListOfItems = new QRadioButton(UIQ("commandlineu.rblistofitems", "List of items"), this);
    rbListOfItems->setObjectName(QStringLiteral("rbListOfItems"));
    grid.addWidget(rbListOfItems, row++, 0, 1, 3);
    lblItems = label(this, "lblitems", "Item paths (one per line):", "lblItems");
    edtItems = new QPlainTextEdit(this);
    edtItems->setObjectName(QStringLiteral("edtItems"));
    edtItems->setFixedHeight(60);
    // This is a multi-line edit and can't come from Line, so it needs its own connection to keep
    // the command current.
    connect(edtItems, &QPlainTextEdit::textChanged, this, [this] { ControlChanged(); });
    grid.addWidget(lblItems, row, 0);
    grid.addWidget(edtItems, row++, 1, 1, 2);

    rbFileContainingItems = new QRadioButton(UIQ("commandlineu.rbfilecontainingitems", "File containing items"), this);
    rbFileContainingItems->setObjectName(QStringLiteral("rbFileContainingItems"));
    grid.addWidget(rbFileContainingItems, row++, 0, 1, 3);
    lblFileContainingItems = label(this, "lblfilecontainingitems", "File containing items:", "lblFileContainingItems");
    edtFileContainingItems = Line("edtFileContainingItems");
    btnFileContainingItems = Ellipsis(this, "btnFileContainingItems");
    grid.addWidget(lblFileContainingItems, row, 0);
    grid.addWidget(edtFileContainingItems, row, 1);
    grid.addWidget(btnFileContainingItems, row++, 2);
}

void TfrmCommandLine::BuildOutputRows(QGridLayout& grid, int& row) {
    cbItemOrder = new QComboBox(this);
    cbItemOrder->setObjectName(QStringLiteral("cbItemOrder"));
    // Editable, so an order word that isn't in the list can be typed as well; Fields reads the
    // text and not the index.
    cbItemOrder->setEditable(true);
    // The suggestions are the sortable columns followed by the metadata keys, both passed through
    // OrderWord so that they have the same form.
    const TColumnList columns = TColumnList::CreateAllColumns(false);
    for (int i = 0; i < columns.Count(); ++i)
        if (columns[i].Sortable) cbItemOrder->addItem(ToQ(OrderWord(columns[i].Caption)));
    for (const std::string& key : TMetaDataDictionary::GetAllKeyNames()) cbItemOrder->addItem(ToQ(OrderWord(key)));
    // Adding items to an empty combo box selects the first one. Clearing the index and the text
    // makes "no order" the default, and the composer then leaves out both -o and -od.
    cbItemOrder->setCurrentIndex(-1);
    cbItemOrder->setEditText(QString());
    // Connected after the list is filled, so filling it causes no updates. currentTextChanged
    // covers both typing and picking an entry.
    connect(cbItemOrder, &QComboBox::currentTextChanged, this, [this] { ControlChanged(); });
    chkItemOrderReverse = new QCheckBox(UIQ("commandlineu.chkitemorderreverse", "Reverse"), this);
    chkItemOrderReverse->setObjectName(QStringLiteral("chkItemOrderReverse"));
    grid.addWidget(label(this, "lblitemorder", "Item order:"), row, 0);
    grid.addWidget(cbItemOrder, row, 1);
    grid.addWidget(chkItemOrderReverse, row++, 2);

    edtOutputToLog = Line("edtOutputToLog");
    btnOutputToLog = Ellipsis(this, "btnOutputToLog");
    grid.addWidget(label(this, "lbloutputtolog", "Output to log file:"), row, 0);
    grid.addWidget(edtOutputToLog, row, 1);
    grid.addWidget(btnOutputToLog, row++, 2);

    cbBatchMode = new QComboBox(this);
    cbBatchMode->setObjectName(QStringLiteral("cbBatchMode"));
    // The entry's index becomes the batch mode number, so the entries must stand in the order
    // rename, move, copy. The box is filled before its signal is connected.
    TAppGuiHelper::FillBatchModeCombo(*cbBatchMode);
    grid.addWidget(label(this, "lblbatchmode", "Batch mode:"), row, 0);
    grid.addWidget(cbBatchMode, row++, 1);
    lblDestinationFolder = label(this, "lbldestinationfolder", "Destination folder:", "lblDestinationFolder");
    edtDestinationFolder = Line("edtDestinationFolder");
    btnDestinationFolder = Ellipsis(this, "btnDestinationFolder");
    grid.addWidget(lblDestinationFolder, row, 0);
    grid.addWidget(edtDestinationFolder, row, 1);
    grid.addWidget(btnDestinationFolder, row++, 2);
}

void TfrmCommandLine::BuildCommandRow(QGridLayout& grid, int& row) {
    edtCommand = new QPlainTextEdit(this);
    edtCommand->setObjectName(QStringLiteral("edtCommand"));
    edtCommand->setReadOnly(true);
    edtCommand->setFixedHeight(70);
    // The text background takes the button colour, so the box looks like output and not like a
    // field to type in. The palette is a copy and has to be set back on the widget.
    QPalette face = edtCommand->palette();
    face.setColor(QPalette::Base, face.color(QPalette::Button));
    edtCommand->setPalette(face);
    grid.addWidget(label(this, "lblcommand", "Command:"), row, 0);
    grid.addWidget(edtCommand, row++, 1, 1, 2);
}

// The layout is returned without a parent; the constructor hands it to the top layout, which takes
// ownership.
QHBoxLayout* TfrmCommandLine::BuildButtons() {
    btnCopyCommand = new QPushButton(UIQ("commandlineu.btncopycommand", "Copy command"), this);
    btnCopyCommand->setObjectName(QStringLiteral("btnCopyCommand"));
    // The command is a shell command here: it is saved as a shell script.
    btnSaveToBatFile = new QPushButton(UIQ("commandlineu.btnsavetoshfile", "Save to .sh file..."), this);
    btnSaveToBatFile->setObjectName(QStringLiteral("btnSaveToBatFile"));
    btnClose = new QPushButton(UIQ("commandlineu.btnclose", "Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnCopyCommand);
    buttons->addWidget(btnSaveToBatFile);
    // The stretch takes up the spare width and keeps Close apart at the far end.
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    return buttons;
}

// Must run after the builders, since it uses the pointers they set. Line edits, the item list and
// the order box are absent here because they were connected when created.
void TfrmCommandLine::ConnectControls() {
    // Choosing another source emits toggled twice, from the button going off and from the one
    // going on. ControlChanged therefore runs twice, and the last run sees the final state.
    for (QRadioButton* r : {rbItemsFromPath, rbListOfItems, rbFileContainingItems})
        connect(r, &QRadioButton::toggled, this, [this] { ControlChanged(); });
    for (QCheckBox* c : {chkAlsoAddSubs, chkItemOrderReverse})
        connect(c, &QCheckBox::toggled, this, [this] { ControlChanged(); });
    // qOverload picks the signal that passes the index, as some Qt releases also have one that
    // passes the text.
    for (QComboBox* c : {cbItemTypes, cbBatchMode})
        connect(c, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { ControlChanged(); });
    connect(btnMethodListFile, &QPushButton::clicked, this, [this] { btnMethodListFileClick(); });
    connect(btnPath, &QPushButton::clicked, this, [this] { btnPathClick(); });
    connect(btnFileContainingItems, &QPushButton::clicked, this, [this] { btnFileContainingItemsClick(); });
    connect(btnOutputToLog, &QPushButton::clicked, this, [this] { btnOutputToLogClick(); });
    connect(btnDestinationFolder, &QPushButton::clicked, this, [this] { btnDestinationFolderClick(); });
    connect(btnCopyCommand, &QPushButton::clicked, this, [this] { btnCopyCommandClick(); });
    connect(btnSaveToBatFile, &QPushButton::clicked, this, [this] { btnSaveToBatFileClick(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

void TfrmCommandLine::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    TAppGuiHelper::AdjustButtons(*this);
    TAppGuiHelper::ArrangeDialogButton(btnClose);
}

// Values are taken from disabled fields too. ComposeSwitches decides by source and batch mode
// which ones count, so a path typed earlier survives a switch to the item list and back without
// showing up in the command meanwhile.
TCommandLineFields TfrmCommandLine::Fields() const {
    TCommandLineFields f;
    f.MethodListFile = FromQ(edtMethodListFile->text());
    f.Folders = cbItemTypes->currentIndex() == 1;
    // The path source is the fallback, so the result is defined even if no button is checked.
    f.Source = rbListOfItems->isChecked()           ? TCommandItemSource::cisList
               : rbFileContainingItems->isChecked() ? TCommandItemSource::cisFile
                                                    : TCommandItemSource::cisPath;
    f.Path = FromQ(edtPath->text());
    f.Subfolders = chkAlsoAddSubs->isChecked();
    f.Mask = FromQ(edtItemKask->text());
    f.RegexMask = FromQ(edtRegexItemMask->text());
    f.Items = FromQ(edtItems->toPlainText());
    f.ItemsFile = FromQ(edtFileContainingItems->text());
    f.Order = FromQ(cbItemOrder->currentText());
    f.OrderReverse = chkItemOrderReverse->isChecked();
    f.LogFile = FromQ(edtOutputToLog->text());
    // No selection gives -1, which becomes 0 and so means rename.
    f.BatchMode = std::max(0, cbBatchMode->currentIndex());
    f.Destination = FromQ(edtDestinationFolder->text());
    return f;
}

// Returns the text as displayed, so a saved script holds exactly what the user saw.
std::string TfrmCommandLine::Command() const { return FromQ(edtCommand->toPlainText()); }

void TfrmCommandLine::ControlChanged() {
    // Guards against signals that arrive while the form is still being built and some of the
    // pointers used below are null.
    if (building_) return;
    const bool fromPath = rbItemsFromPath->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{lblPath, edtPath, btnPath, chkAlsoAddSubs, lblItemMask,
                                                      edtItemKask, lblRegexItemMask, edtRegexItemMask})
        w->setEnabled(fromPath);
    lblItems->setEnabled(rbListOfItems->isChecked());
    edtItems->setEnabled(rbListOfItems->isChecked());
    for (QWidget* w : std::initializer_list<QWidget*>{lblFileContainingItems, edtFileContainingItems, btnFileContainingItems})
        w->setEnabled(rbFileContainingItems->isChecked());
    // Both -1 and 0 count as rename and disable the destination, matching the composer, which
    // writes -d just for other modes.
    const bool destination = cbBatchMode->currentIndex() > 0;
    for (QWidget* w : std::initializer_list<QWidget*>{lblDestinationFolder, edtDestinationFolder, btnDestinationFolder})
        w->setEnabled(destination);
    // edtCommand has no change signal connected, so setting its text doesn't lead back into this
    // method.
    edtCommand->setPlainText(ToQ(ComposeCommandLine(ConsoleProgramPath(), Fields())));
}

void TfrmCommandLine::btnMethodListFileClick() {
    TFileDialogRequest r;
    r.Title = UIText("commandlineu.dlgopenbatchmethodlist", "Open batch method");
    r.DefaultExt = ".morv";
    r.Filter = "Morvane files (*.morv)|*.morv|All files (*.*)|*.*";
    const std::vector<std::string> files = Prompts().OpenFiles(this, r);
    // An empty list means nothing was chosen and the field keeps its text. Of several files the
    // first is used. setText triggers the update of the command.
    if (!files.empty()) edtMethodListFile->setText(ToQ(files.front()));
}

void TfrmCommandLine::btnPathClick() {
    const std::string folder = TAddDir::SelectFolder(FromQ(edtPath->text()), this);
    // An empty result leaves the old path in place, so backing out of the folder choice loses
    // nothing.
    if (!folder.empty()) edtPath->setText(ToQ(folder));
}

void TfrmCommandLine::btnFileContainingItemsClick() {
    TFileDialogRequest r;
    r.Title = UIText("commandlineu.dlgopenfile", "Open file");
    r.Filter = "All files (*.*)|*.*";
    const std::vector<std::string> files = Prompts().OpenFiles(this, r);
    if (!files.empty()) edtFileContainingItems->setText(ToQ(files.front()));
}

void TfrmCommandLine::btnOutputToLogClick() {
    TFileDialogRequest r;
    r.Title = UIText("commandlineu.dlglogsavefile", "Save file");
    r.DefaultExt = ".log";
    r.Filter = "Log files (*.log)|*.log|All files (*.*)|*.*";
    // Just the name is taken over; no log is written here. The name appears in the command after
    // -l.
    const std::string file = Prompts().SaveFile(this, r);
    if (!file.empty()) edtOutputToLog->setText(ToQ(file));
}

void TfrmCommandLine::btnDestinationFolderClick() {
    const std::string folder = TAddDir::SelectFolder(FromQ(edtDestinationFolder->text()), this);
    // The button is enabled for move and copy alone, so a folder chosen here goes into the command
    // as -d at once.
    if (!folder.empty()) edtDestinationFolder->setText(ToQ(folder));
}

void TfrmCommandLine::btnCopyCommandClick() {
    // The selection is visual feedback; the clipboard gets the full text whatever is selected.
    edtCommand->selectAll();
    QApplication::clipboard()->setText(edtCommand->toPlainText());
}

void TfrmCommandLine::btnSaveToBatFileClick() {
    TFileDialogRequest r;
    r.Title = UIText("commandlineu.dlgbatsave", "Save batch file");
    r.DefaultExt = ".sh";
    r.Filter = "Shell scripts (*.sh)|*.sh|All files (*.*)|*.*";
    // The script is written as soon as a name is returned, so the prompt is the user's chance to
    // keep an existing file.
    r.OverwritePrompt = true;
    const std::string file = Prompts().SaveFile(this, r);
    if (file.empty()) return;
    try {
        SaveTextFile(file, CommandLineScript(Command()));
        // Mode 0755 lets the owner write and everyone read and run the script, so it can be
        // started directly. This comes after the write because the file must exist. If it fails,
        // the script stays on disk and the error is shown like a failed write.
        if (::chmod(file.c_str(), 0755) != 0) throw Exception("Cannot set the mode of \"" + file + "\"");
    } catch (const std::exception& e) {
        TAppGuiHelper::ShowError(e.what());
    }
}

}  // namespace morv
