/*
 * Builds a code editor for the per-item script body and moves text between it and the method.
 * DoLoad fills the editor, later edits just enable the apply button, and btnApplyClick stores the
 * text; DoWrite therefore carries nothing but the apply-to choice. The two dialogs, once
 * confirmed, end in that same btnApplyClick. Completion starts from a typed dot or Ctrl+Space,
 * goes through OpenCompletion, which records in completionStart_ where the replaced text begins,
 * and ends in CompletionChosen, which uses and resets that position.
 */
#include "MethodFrameScriptU.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <Qsci/qscilexerjavascript.h>
#include <Qsci/qsciscintilla.h>

#include "BatchMethod_Script_QuickJS.h"
#include "GuiHelper.h"
#include "JSConsoleU.h"
#include "JSScriptU.h"
#include "BatchList.h"
#include "PromptService.h"
#include "QtText.h"
#include "uConfig.h"

namespace morv {

namespace {

constexpr int kWindowImage = 66;
// Passed to showUserList and handed back by userListActivated, so the handler can ignore lists
// opened under another id.
constexpr int kCompletionList = 1;

// ASCII only: bytes of a multi-byte UTF-8 character fail the test and end an identifier scan.
bool IsWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The identifier that ends at `end` (its start).
size_t IdentifierStart(const std::string& text, size_t end) {
    // `end` must not exceed text.size(). For "x = item.na" and end 11 the scan stops after the dot
    // and returns 9; when no identifier ends there, the result equals `end` and the identifier is
    // empty.
    size_t start = end;
    while (start > 0 && (IsWordChar(text[start - 1]) || text[start - 1] == '$')) --start;
    return start;
}

void SetBold(QPushButton& button, bool bold) {
    QFont f = button.font();
    f.setBold(bold);
    button.setFont(f);
}

// 40 pixels at 96 dpi, scaled to the widget's vertical dpi: 144 dpi gives 60.
int Scaled40(const QWidget& w) { return TAppGuiHelper::MulDiv(40, w.logicalDpiY(), 96); }

}  // namespace

TMethodFrameScript::TMethodFrameScript(QWidget* parent) : TMethodFrameOf(parent, "method_script") {
    auto* top = new QWidget(this);
    auto* topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(0, 0, 0, 0);
    lblScriptTop = new QLabel(QStringLiteral("function(index, item) {"), top);
    lblScriptTop->setObjectName(QStringLiteral("lblScriptTop"));
    btnApply = new QPushButton(UIQ("methodframescriptu.btnapply", "Apply script"), top);
    btnApply->setObjectName(QStringLiteral("btnApply"));
    btnApply->setEnabled(false);
    btnWindow = new QToolButton(top);
    btnWindow->setObjectName(QStringLiteral("btnWindow"));
    btnWindow->setText(QString::fromUtf8("\u2922"));
    btnWindow->setToolTip(UIQ("methodframescriptu.btnwindow", "Show in window"));
    topRow->addWidget(lblScriptTop, 1);
    topRow->addWidget(btnApply);
    topRow->addWidget(btnWindow);
    Panels->addWidget(top);

    Editor = new QsciScintilla(this);
    Editor->setObjectName(QStringLiteral("Editor"));
    Editor->setMinimumHeight(180);
    JSHighlighter = new QsciLexerJavaScript(Editor);
    JSHighlighter->setObjectName(QStringLiteral("JSHighlighter"));
    Editor->installEventFilter(this);
    Panels->addWidget(Editor, 1);

    auto* bottom = new QWidget(this);
    auto* bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(0, 0, 0, 0);
    lblScriptBottom = new QLabel(QStringLiteral("}"), bottom);
    lblScriptBottom->setObjectName(QStringLiteral("lblScriptBottom"));
    btnPreScript = new QPushButton(UIQ("methodframescriptu.btnprescript", "Pre batch script..."), bottom);
    btnPreScript->setObjectName(QStringLiteral("btnPreScript"));
    btnLog = new QPushButton(UIQ("methodframescriptu.btnlog", "Log..."), bottom);
    btnLog->setObjectName(QStringLiteral("btnLog"));
    bottomRow->addWidget(lblScriptBottom, 1);
    bottomRow->addWidget(btnPreScript);
    bottomRow->addWidget(btnLog);
    Panels->addWidget(bottom);
    // Adds the apply-to combo but no condition button, so btnCondition is not created for this
    // frame.
    BuildApplyToPanel(true, false);

    connect(Editor, &QsciScintilla::textChanged, this, [this] { EditorChange(); });
    connect(Editor, &QsciScintillaBase::SCN_CHARADDED, this, [this](int ch) {
        if (ch != '.' || !Config().ScriptEditorSuggestions || Loading) return;
        std::string before = TextBeforeCaret();
        // Scintilla sends SCN_CHARADDED after the insertion, so the text ends with the dot:
        // "item." becomes "item". After ")." no identifier is left and no list opens.
        if (!before.empty()) before.pop_back();  // the dot just typed
        const std::string word = before.substr(IdentifierStart(before, before.size()));
        if (!word.empty()) OpenCompletion(word, "");
    });
    // Scintilla inserts nothing by itself for a user list; it just reports the choice, so
    // CompletionChosen has to edit the text.
    connect(Editor, &QsciScintilla::userListActivated, this, [this](int id, const QString& text) {
        if (id == kCompletionList) CompletionChosen(FromQ(text));
    });
    connect(btnApply, &QPushButton::clicked, this, [this] { btnApplyClick(); });
    connect(btnPreScript, &QPushButton::clicked, this, [this] { btnPreScriptClick(); });
    connect(btnLog, &QPushButton::clicked, this, [this] { btnLogClick(); });
    connect(btnWindow, &QToolButton::clicked, this, [this] { btnWindowClick(); });
    // Must come after the widgets exist, because the override below dereferences Editor and
    // btnWindow.
    InitControls();
}

void TMethodFrameScript::InitControls() {
    TMethodFrame::InitControls();
    TAppGuiHelper::ApplyCodeEditorTheme(*Editor);
    TAppGuiHelper::LoadButtonGlyph(*btnWindow, kWindowImage);
    TAppGuiHelper::ApplyThemeImageIndex(*btnWindow);
}

void TMethodFrameScript::DoLoad() {
    SetupScriptEditor(*Editor, JSHighlighter);
    // The labels copy the editor's font after SetupScriptEditor has run, so that the function
    // header and closing brace match the code between them.
    lblScriptTop->setFont(Editor->font());
    lblScriptBottom->setFont(Editor->font());
    Editor->setText(ToQ(Method->Script));
    // setText emits textChanged, which can lead to EditorChange enabling the button. Disabling it
    // after the text is set marks the loaded script as having nothing to apply.
    btnApply->setEnabled(false);
    ShowApplyTo(Method->ApplyTo);
    UpdatePreScriptButton();
    btnApply->setToolTip(QString::fromUtf8("Ctrl + \u23CE"));
}

// Editor text is left out on purpose of the call: it waits for btnApplyClick, and PreScript is
// stored by its own dialog.
void TMethodFrameScript::DoWrite() { Method->ApplyTo = ChosenApplyTo(); }

void TMethodFrameScript::UpdatePreScriptButton() {
    // Bold tells the user that a pre-batch script exists. One made of whitespace alone counts as
    // none, and so does a null Method.
    SetBold(*btnPreScript, Method && !QString::fromStdString(Method->PreScript).trimmed().isEmpty());
}

void TMethodFrameScript::EditorChange() {
    if (!Loading) btnApply->setEnabled(true);
}

void TMethodFrameScript::btnApplyClick() {
    if (!Method) return;
    // The trimmed text goes to the method; the editor keeps what was typed, so the caret does not
    // jump.
    Method->Script = TAppGuiHelper::TrimTrailingSpaces(FromQ(Editor->text()));
    btnApply->setEnabled(false);
    ControlChanged();
}

bool TMethodFrameScript::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Editor && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Keypad Enter carries KeypadModifier, which would spoil the exact comparison with
        // ControlModifier. With it masked out both Enter keys match, while Ctrl+Shift+Enter still
        // does not.
        const Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeypadModifier;
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && mods == Qt::ControlModifier) {
            if (btnApply->isEnabled()) btnApplyClick();
            // The key is swallowed even when there is nothing to apply, so it does not reach the
            // editor as input.
            return true;
        }
        if (k->key() == Qt::Key_Space && mods == Qt::ControlModifier) {
            std::string word, prefix;
            // With "item.na" before the caret this asks for the members of "item" and preselects
            // by "na". Without a dot the word is empty and is passed on as such.
            CompletionContext(TextBeforeCaret(), word, prefix);
            OpenCompletion(word, prefix);
            return true;
        }
    }
    return TMethodFrameOf::eventFilter(watched, event);
}

// Reads just the caret's own line, so an object word on the line above is not found.
std::string TMethodFrameScript::TextBeforeCaret() const {
    int line = 0, index = 0;
    Editor->getCursorPosition(&line, &index);
    const std::string text = FromQ(Editor->text(line));
    return text.substr(0, std::min(text.size(), static_cast<size_t>(index)));
}

bool TMethodFrameScript::OpenCompletion(const std::string& word, const std::string& prefix) {
    std::vector<std::string> items;
    TBatchMethod_Script_QuickJS::GetCompletionItems(word, items);
    // Leaving here keeps completionStart_ and any list already showing untouched.
    if (items.empty()) return false;
    QStringList list;
    list.reserve(static_cast<qsizetype>(items.size()));
    for (const std::string& s : items) list << ToQ(s);
    const long pos = Editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    // Scintilla positions count bytes, as does prefix.size(). With the caret at 120 and the prefix
    // "na" the start is 118; after a typed dot the prefix is empty and the start is the caret.
    completionStart_ = static_cast<int>(pos - static_cast<long>(prefix.size()));
    Editor->SendScintilla(QsciScintillaBase::SCI_AUTOCSETIGNORECASE, 1UL);
    Editor->SendScintilla(QsciScintillaBase::SCI_AUTOCSETMAXHEIGHT, 12UL);
    // Custom order shows the entries as supplied; otherwise Scintilla expects an alphabetically
    // sorted list.
    Editor->SendScintilla(QsciScintillaBase::SCI_AUTOCSETORDER, static_cast<unsigned long>(QsciScintillaBase::SC_ORDER_CUSTOM));
    // Scintilla's default type separator is '?', which would cut an entry containing that
    // character. Control character 5 takes its place.
    Editor->SendScintilla(QsciScintillaBase::SCI_AUTOCSETTYPESEPARATOR, 5UL);
    Editor->showUserList(kCompletionList, list);
    if (!prefix.empty()) {
        // The first entry that starts with the typed text, ignoring case.
        for (const std::string& s : items) {
            if (QString::fromStdString(s).startsWith(ToQ(prefix), Qt::CaseInsensitive)) {
                // Selecting works on a list that is already open, so this has to follow
                // showUserList. If nothing matches, the list stays at its initial entry.
                Editor->SendScintilla(QsciScintillaBase::SCI_AUTOCSELECT, 0UL, s.c_str());
                break;
            }
        }
    }
    return true;
}

bool TMethodFrameScript::CompletionShown() const { return Editor->isListActive(); }

void TMethodFrameScript::CompletionChosen(const std::string& entry) {
    const long pos = Editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    // Text typed while the list was open is replaced too: start 118 and caret 121 replace three
    // bytes. With no recorded start, or a caret that moved before it, the selection is empty and
    // the entry is inserted at the caret.
    const long start = completionStart_ >= 0 && completionStart_ <= pos ? completionStart_ : pos;
    Editor->SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(start), pos);
    Editor->replaceSelectedText(ToQ(CompletionInsertText(entry)));
    completionStart_ = -1;
}

std::string TMethodFrameScript::CompletionInsertText(const std::string& entry) {
    const bool call = entry.find('(') != std::string::npos;
    // rfind with position 0 is a prefix test. "metadata(x): text" gives "metadata(x)"; without a
    // colon find returns npos and the whole entry is kept.
    if (call && entry.rfind("metadata(", 0) == 0) return entry.substr(0, entry.find(':'));
    size_t end = 0;
    while (end < entry.size() && IsWordChar(entry[end])) ++end;
    // "name: text" gives "name", and "trim(a)" gives "trim()".
    return entry.substr(0, end) + (call ? "()" : "");
}

void TMethodFrameScript::CompletionContext(const std::string& beforeCaret, std::string& word, std::string& prefix) {
    const size_t start = IdentifierStart(beforeCaret, beforeCaret.size());
    prefix = beforeCaret.substr(start);
    word.clear();
    // The start > 0 test guards the index. For "a.b.c" the prefix is "c" and the word is "b", not
    // the whole chain; for "f().na" the word is empty, because ')' ends the scan.
    if (start > 0 && beforeCaret[start - 1] == '.') {
        const size_t wordStart = IdentifierStart(beforeCaret, start - 1);
        word = beforeCaret.substr(wordStart, start - 1 - wordStart);
    }
}

int TMethodFrameScript::LogCount(const std::vector<std::string>& log, const std::string& error) {
    return static_cast<int>(log.size()) + (error.empty() ? 0 : 1);
}

void TMethodFrameScript::RefreshState() {
    if (!TBatchMethod_Script_QuickJS::HasRun()) return;
    // The plain caption is saved once, before a count is added. Reading it from the button on each
    // refresh would pile counts up, as in "Log (2) (3)".
    if (logCaption_.empty()) logCaption_ = FromQ(btnLog->text());
    const int n = LogCount(TBatchMethod_Script_QuickJS::LogList(), TBatchMethod_Script_QuickJS::ErrorText());
    btnLog->setText(ToQ(logCaption_ + " (" + std::to_string(n) + ")"));
    SetBold(*btnLog, n > 0);
}

void TMethodFrameScript::btnLogClick() {
    TfrmJSConsole console(this);
    // CurrentItems may be unset or may return null; the console then opens with its Items as
    // constructed.
    if (TBatchList* items = CurrentItems ? CurrentItems() : nullptr) console.Items = items->Items();
    Prompts().ShowModal(console);
}

void TMethodFrameScript::btnPreScriptClick() {
    if (!Method) return;
    TfrmJSScript wnd(this);
    wnd.lblDescriptionPreScript->setVisible(true);
    wnd.pnlTop->setFixedHeight(Scaled40(*this));
    wnd.Editor->setText(ToQ(Method->PreScript));
    if (Prompts().ShowModal(wnd) != mrOK) return;
    Method->PreScript = TAppGuiHelper::TrimTrailingSpaces(FromQ(wnd.Editor->text()));
    UpdatePreScriptButton();
    // Besides reporting the change, this stores any unapplied text of the main editor, since
    // btnApplyClick reads Editor.
    btnApplyClick();
}

void TMethodFrameScript::btnWindowClick() {
    if (!Method) return;
    TfrmJSScript wnd(this);
    wnd.lblDescriptionScript->setVisible(true);
    wnd.pnlTop->setFixedHeight(Scaled40(*this));
    wnd.lblScriptBegin->setText(lblScriptTop->text());
    wnd.lblScriptEnd->setText(lblScriptBottom->text());
    // The window starts from the editor's text, unapplied edits included, not from Method->Script.
    wnd.Editor->setText(Editor->text());
    if (Prompts().ShowModal(wnd) != mrOK) return;
    // The text has to be back in Editor first, because btnApplyClick takes the script from there.
    // Cancelling leaves both editor and method as they were.
    Editor->setText(wnd.Editor->text());
    btnApplyClick();
}

}  // namespace morv
