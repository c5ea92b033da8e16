/*
 * Edits a list of new names as text, one name per line, and moves it between the editor, the
 * loaded Method, text files and the item list. The constructor builds the widgets and wires their
 * signals; a text change goes to ControlChanged, DoLoad fills the widgets from Method and DoWrite
 * puts their values back. Loading and populating replace the whole text through SetEditorLines,
 * while writing and saving read it through EditorLines, so these two must agree on how lines are
 * counted. The pop-out window runs a second frame of this class on a copy of the method, which is
 * taken over on OK.
 */
#include "MethodFrameListU.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <Qsci/qsciscintilla.h>
#include <sys/stat.h>

#include "BatchList.h"
#include "CsvText.h"
#include "FindBar.h"
#include "GuiHelper.h"
#include "JsonUtil.h"
#include "MethodPanelU.h"
#include "PromptService.h"
#include "QtText.h"
#include "StuffPaths.h"
#include "lang.h"
#include "uConfig.h"

namespace morv {

namespace {

constexpr int kWindowImage = 66;

std::string TextListFilter() {
    return lang::txttextlist() + " (*.txt)|*.txt|" + lang::txtall() + " (*.*)|*.*";
}

void ShowText(QWidget* parent, const std::string& text, TMsgDlgType type) {
    Prompts().MessageBox(parent, AppTitle(), text, type, mbOK);
}

}  // namespace

TMethodFrameList::TMethodFrameList(QWidget* parent) : TMethodFrameOf(parent, "method_list") {
    pnlButtons = new QWidget(this);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    auto* row = new QHBoxLayout(pnlButtons);
    row->setContentsMargins(0, 0, 0, 0);
    btnLoad = new QPushButton(UIQ("methodframelistu.btnload", "Load list"), pnlButtons);
    btnLoad->setObjectName(QStringLiteral("btnLoad"));
    btnSave = new QPushButton(UIQ("methodframelistu.btnsave", "Save list"), pnlButtons);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnPopulate = new QPushButton(UIQ("methodframelistu.btnpopulate", "Populate list"), pnlButtons);
    btnPopulate->setObjectName(QStringLiteral("btnPopulate"));
    btnWindow = new QToolButton(pnlButtons);
    btnWindow->setObjectName(QStringLiteral("btnWindow"));
    btnWindow->setText(QString::fromUtf8("\u2922"));
    btnWindow->setToolTip(UIQ("methodframelistu.btnwindow", "Show in window"));
    for (QWidget* b : {static_cast<QWidget*>(btnLoad), static_cast<QWidget*>(btnSave), static_cast<QWidget*>(btnPopulate)})
        row->addWidget(b);
    // The stretch takes the spare width and so keeps btnWindow at the far end of the row, apart
    // from the list buttons.
    row->addStretch(1);
    row->addWidget(btnWindow);
    Panels->addWidget(pnlButtons);

    pnlFind = new TFindBar(this);
    pnlFind->OnFindNext = [this] { btnFindNextClick(); };
    pnlFind->OnClose = [this] { NewNames->setFocus(); };
    Panels->addWidget(pnlFind);

    NewNames = new QsciScintilla(this);
    NewNames->setObjectName(QStringLiteral("NewNames"));
    NewNames->setUtf8(true);
    // Line breaks typed by the user become LF, the same break that SetEditorLines puts between
    // lines.
    NewNames->setEolMode(QsciScintilla::EolUnix);
    NewNames->setMarginType(0, QsciScintilla::NumberMargin);
    NewNames->setMarginLineNumbers(0, true);
    NewNames->setMarginWidth(0, QStringLiteral("000"));
    NewNames->setMinimumHeight(160);
    NewNames->setContextMenuPolicy(Qt::CustomContextMenu);
    Panels->addWidget(NewNames, 1);

    EditorPopup = new QMenu(this);
    EditorPopup->setObjectName(QStringLiteral("EditorPopup"));
    mniFind = EditorPopup->addAction(UIQ("methodframelistu.mnifind", "Find"));
    mniFind->setObjectName(QStringLiteral("mniFind"));
    // The shortcut works while the focus is in this frame or one of its children, which needs the
    // action added to the frame itself below. Hidden actions do not react to their shortcut, so
    // Find stays off until SetInWindow(true) shows it.
    mniFind->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    mniFind->setVisible(false);
    addAction(mniFind);
    connect(mniFind, &QAction::triggered, this, [this] { mniFindClick(); });
    connect(NewNames, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The editor hands over a new menu at each request and the caller owns it, hence the
        // delete after exec. mniFind belongs to EditorPopup, so deleting this menu leaves the
        // action alive for the next request.
        QMenu* menu = NewNames->createStandardContextMenu();
        if (mniFind->isVisible()) {
            menu->addSeparator();
            menu->addAction(mniFind);
        }
        menu->exec(NewNames->mapToGlobal(at));
        delete menu;
    });

    pnlMsg = new QLabel(this);
    pnlMsg->setObjectName(QStringLiteral("pnlMsg"));
    pnlMsg->setWordWrap(true);
    pnlMsg->setVisible(false);
    Panels->addWidget(pnlMsg);
    BuildApplyToPanel(true, false);

    connect(NewNames, &QsciScintilla::textChanged, this, [this] { ControlChanged(); });
    connect(btnLoad, &QPushButton::clicked, this, [this] { btnLoadClick(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(btnPopulate, &QPushButton::clicked, this, [this] { btnPopulateClick(); });
    connect(btnWindow, &QToolButton::clicked, this, [this] { btnWindowClick(); });
    // Must come after btnWindow is created, because InitControls dereferences it. Called from a
    // constructor, it runs this class's version even when a derived class overrides it.
    InitControls();
}

void TMethodFrameList::InitControls() {
    TMethodFrame::InitControls();
    TAppGuiHelper::LoadButtonGlyph(*btnWindow, kWindowImage);
    TAppGuiHelper::ApplyThemeImageIndex(*btnWindow);
}

void TMethodFrameList::DoLoad() {
    TAppGuiHelper::SetupCodeEditor(*NewNames);
    ShowApplyTo(Method->ApplyTo);
    SetEditorLines(Method->NewNames);
    mniFind->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
}

void TMethodFrameList::DoWrite() {
    Method->ApplyTo = ChosenApplyTo();
    Method->NewNames = EditorLines();
}

std::vector<std::string> TMethodFrameList::EditorLines() const {
    // Every line of the editor, the last one too when it is empty (an empty editor has none).
    const std::string text = FromQ(NewNames->text());
    std::vector<std::string> lines = SplitTextLines(text);
    // A closing line break means one more, empty line: "a\nb\n" gives "a", "b" and "". Without
    // this the last empty name would be lost between the editor and the method.
    if (!text.empty() && (text.back() == '\n' || text.back() == '\r')) lines.emplace_back();
    return lines;
}

// Breaks go between the lines and not after the last one, so that EditorLines gets the same lines
// back: "a", "b", "" becomes "a\nb\n". No lines and one empty line both leave the editor empty,
// which reads back as no lines.
void TMethodFrameList::SetEditorLines(const std::vector<std::string>& lines) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) text += '\n';
        text += lines[i];
    }
    NewNames->setText(ToQ(text));
}

// The warning depends on the RenamePairRename setting; an empty text also hides the label, so it
// takes no room in the panel.
void TMethodFrameList::RefreshState() {
    pnlMsg->setText(Config().RenamePairRename ? ToQ(lang::msg_info_pairrenamingnotrecommened()) : QString());
    pnlMsg->setVisible(!pnlMsg->text().isEmpty());
}

// Popped out, the frame loses its own window button, so no further window can be opened from it,
// and gains Find.
void TMethodFrameList::SetInWindow(bool value) {
    InWindow = value;
    btnWindow->setVisible(!value);
    mniFind->setVisible(value);
}

std::string TMethodFrameList::CutFolderPart(const std::string& line) {
    const size_t at = line.find_last_of("\\/:");
    // Whichever separator comes last wins: "C:\in\a.txt" gives "a.txt". A line that ends in a
    // separator becomes empty, and a line without one is returned whole.
    return at == std::string::npos ? line : line.substr(at + 1);
}

std::vector<std::string> TMethodFrameList::ListFileLines(const std::string& bytes, bool* replaced) {
    std::vector<std::string> lines = SplitTextLines(DecodeCsvBytes(bytes, TFileEncoding::feUtf8, replaced));
    // Lines that end up empty are kept, so the names after them stay at their positions in the
    // list.
    for (std::string& line : lines) line = CutFolderPart(line);
    return lines;
}

// Here the break follows every line, the last one included, unlike in SetEditorLines: "a", "b" is
// written as "a\nb\n", and no lines give an empty file.
std::string TMethodFrameList::ListFileText(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
    }
    return text;
}

std::string TMethodFrameList::PopulateLine(const TRenInfo& item, TApplyTo applyTo) {
    const size_t slash = item.Filename.rfind('/');
    std::string name = slash == std::string::npos ? item.Filename : item.Filename.substr(slash + 1);
    // Folders keep their whole name, whatever part is chosen, since a dot in a folder name starts
    // no extension.
    if (!item.isFile) return name;
    const size_t dot = NameExtensionDot(name);
    switch (applyTo) {
        case TApplyTo::name: return dot == std::string::npos ? name : name.substr(0, dot);
        // The extension keeps its dot: for "photo.jpg" with the dot at 5, name gives "photo" and
        // extension gives ".jpg". A file without an extension gives an empty line, which still
        // holds the item's place.
        case TApplyTo::extension: return dot == std::string::npos ? std::string() : name.substr(dot);
        default: return name;
    }
}

void TMethodFrameList::btnLoadClick() {
    TFileDialogRequest r;
    r.Filter = TextListFilter();
    r.Title = lang::txtloadlist();
    const std::vector<std::string> chosen = Prompts().OpenFiles(this, r);
    if (chosen.empty()) return;
    std::string bytes;
    try {
        bytes = LoadTextFile(chosen.front());
    } catch (const std::exception& e) {
        ShowText(this, e.what(), TMsgDlgType::mtError);
        return;
    }
    // A zero byte marks binary data, or UTF-16 text, where "a" is stored as 61 00. The check comes
    // before the editor is touched, so a refused file leaves the current list as it was.
    if (bytes.find('\0') != std::string::npos) {
        ShowText(this,
                 UIText("methodframelistu.notatextfile", "The file is not a text list") + ": " + chosen.front(),
                 TMsgDlgType::mtError);
        return;
    }
    bool replaced = false;
    SetEditorLines(ListFileLines(bytes, &replaced));
    ControlChanged();
    if (replaced)
        ShowText(this,
                 UIText("methodframelistu.notutf8",
                        "The file is not UTF-8 text; the bytes that are not are shown as \xEF\xBF\xBD."),
                 TMsgDlgType::mtWarning);
}

void TMethodFrameList::btnSaveClick() {
    TFileDialogRequest r;
    r.Filter = TextListFilter();
    r.DefaultExt = ".txt";
    const std::string file = Prompts().SaveFile(this, r);
    if (file.empty()) return;
    struct stat st {};
    // A successful stat means the path already exists; any answer but Yes then leaves it
    // unwritten.
    if (::stat(file.c_str(), &st) == 0) {
        const std::string text = FormatTexts(lang::msg_confirm_overwritefile(), {file});
        if (Prompts().MessageBox(this, AppTitle(), text, TMsgDlgType::mtConfirmation, mbYes | mbNo) != mrYes) return;
    }
    try {
        SaveTextFile(file, ListFileText(EditorLines()));
    } catch (const std::exception& e) {
        ShowText(this, e.what(), TMsgDlgType::mtError);
    }
}

void TMethodFrameList::btnPopulateClick() {
    // A text of nothing but white space counts as empty and is replaced without asking.
    if (!NewNames->text().trimmed().isEmpty() &&
        Prompts().MessageBox(this, AppTitle(), lang::msg_confirm_populatelist(), TMsgDlgType::mtConfirmation,
                             mbYes | mbNo) != mrYes)
        return;
    // An explicitly set PopulateItems goes before the CurrentItems callback. With neither, lines
    // stays empty and the editor is cleared.
    TBatchList* items = PopulateItems;
    if (!items && CurrentItems) items = CurrentItems();
    std::vector<std::string> lines;
    if (items) {
        lines.reserve(static_cast<size_t>(items->Count()));
        for (const TRenInfo* item : items->Items()) lines.push_back(PopulateLine(*item, ChosenApplyTo()));
    }
    {
        // The inner scope ends the guard before ControlChanged, so Loading is held just while the
        // text is replaced and the change is reported after that.
        TLoadingGuard guard(Loading);
        SetEditorLines(lines);
    }
    ControlChanged();
}

void TMethodFrameList::mniFindClick() {
    if (InWindow) pnlFind->Toggle();
}

void TMethodFrameList::btnFindNextClick() { FindInEditor(*NewNames, pnlFind->edtFind->text()); }

void TMethodFrameList::btnWindowClick() {
    if (!Method) return;
    TMethodPanelWnd wnd(this);
    TBatchMethodList copy;
    // The window edits a copy made through JSON, so closing it without OK leaves Method as it was.
    copy.LoadFromJSON(Method->SaveToJSON());
    auto* frame = new TMethodFrameList(&wnd);
    // Handing on both item sources lets Populate in the window read the same items as this frame.
    frame->PopulateItems = PopulateItems;
    frame->CurrentItems = CurrentItems;
    frame->LoadMethod(&copy);
    wnd.SetControl(frame);
    frame->SetInWindow(true);
    frame->InitControls();
    wnd.setWindowTitle(ToQ(Method->GetDisplayName()));
    if (Prompts().ShowModal(wnd) == mrOK) {
        // The window's frame lets go of the copy before its values are taken over. This frame then
        // reloads from Method to show them, and RaiseChange comes last, when both agree.
        frame->DropMethod();
        Method->LoadFromJSON(copy.SaveToJSON());
        LoadMethod(Method);
        RaiseChange();
    }
    // Needed on the cancel path too: copy is declared after wnd and so is destroyed first, while
    // the frame, a child of wnd, still exists.
    frame->DropMethod();
}

}  // namespace morv
