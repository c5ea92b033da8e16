/*
 * Builds a dialog around a script editor, with a find bar and description labels above it and a
 * button that closes it with mrOK. It neither loads nor stores the script: the text stays in the
 * public Editor, and both descriptions start hidden for other code to show. The constructor adds
 * the parts from top to bottom, and BuildMenu must follow BuildEditor and BuildBottom because it
 * connects to the editor and the close button. The lexer and the look are applied on showing,
 * through SetupScriptEditor.
 */
#include "JSScriptU.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <Qsci/qscilexerjavascript.h>
#include <Qsci/qsciscintilla.h>

#include "FindBar.h"
#include "GuiHelper.h"
#include "PromptService.h"
#include "QtText.h"

namespace morv {

void SetupScriptEditor(QsciScintilla& editor, QsciLexerJavaScript* lexer) {
    editor.setUtf8(true);
    // Sets the break that newly typed lines get; breaks already in the text are not converted.
    editor.setEolMode(QsciScintilla::EolUnix);
    // With a null lexer the editor keeps whatever lexer it has.
    if (lexer) editor.setLexer(lexer);
    editor.setMarginType(0, QsciScintilla::NumberMargin);
    editor.setMarginLineNumbers(0, true);
    // The width is measured from the sample text, which leaves room for four digits.
    editor.setMarginWidth(0, QStringLiteral("0000"));
    editor.setAutoIndent(true);
    editor.setBraceMatching(QsciScintilla::SloppyBraceMatch);
    editor.setIndentationsUseTabs(false);
    editor.setBackspaceUnindents(true);
    // Called last, so the shared set-up has the final say over the settings above.
    TAppGuiHelper::SetupCodeEditor(editor);
}

TfrmJSScript::TfrmJSScript(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmJSScript"));
    setWindowTitle(UIQ("jsscriptu.caption", "Script"));
    setMinimumSize(625, 625);
    TAppGuiHelper::SetHelpKeyword(*this, "scriptwindow");
    auto* layout = new QVBoxLayout(this);
    pnlFind = new TFindBar(this);
    // Editor is still null at this point. The callbacks read it when they run, and by then
    // BuildEditor has set it.
    pnlFind->OnFindNext = [this] { btnFindNextClick(); };
    pnlFind->OnClose = [this] { Editor->setFocus(); };
    layout->addWidget(pnlFind);
    BuildDescriptions(*layout);
    BuildEditor(*layout);
    BuildBottom(*layout);
    BuildMenu();
    TAppGuiHelper::RestoreWindowSize(*this);
}

void TfrmJSScript::BuildDescriptions(QBoxLayout& layout) {
    pnlTop = new QWidget(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    auto* top = new QVBoxLayout(pnlTop);
    top->setContentsMargins(0, 0, 0, 0);
    lblDescriptionPreScript = new QLabel(
        UIQ("jsscriptu.lbldescriptionprescript",
            "This script will be executed only once and prior to iterating and processing all the items in the list. "
            "Use it to set up any initial values."),
        pnlTop);
    lblDescriptionPreScript->setObjectName(QStringLiteral("lblDescriptionPreScript"));
    lblDescriptionScript =
        new QLabel(UIQ("jsscriptu.lbldescriptionscript", "This script will be executed one time for every item in the list."),
                   pnlTop);
    lblDescriptionScript->setObjectName(QStringLiteral("lblDescriptionScript"));
    for (QLabel* l : {lblDescriptionPreScript, lblDescriptionScript}) {
        l->setWordWrap(true);
        l->setVisible(false);
        top->addWidget(l);
    }
    top->addStretch(1);
    layout.addWidget(pnlTop);
}

void TfrmJSScript::BuildEditor(QBoxLayout& layout) {
    lblScriptBegin = new QLabel(this);
    lblScriptBegin->setObjectName(QStringLiteral("lblScriptBegin"));
    layout.addWidget(lblScriptBegin);
    Editor = new QsciScintilla(this);
    Editor->setObjectName(QStringLiteral("Editor"));
    // The editor is the parent and so owns the lexer, but the lexer is not attached until
    // showEvent passes it to SetupScriptEditor.
    JSHighlighter = new QsciLexerJavaScript(Editor);
    // Makes a right click emit the signal that BuildMenu answers; otherwise the menu would open
    // without Find.
    Editor->setContextMenuPolicy(Qt::CustomContextMenu);
    layout.addWidget(Editor, 1);
    lblScriptEnd = new QLabel(this);
    lblScriptEnd->setObjectName(QStringLiteral("lblScriptEnd"));
    layout.addWidget(lblScriptEnd);
}

void TfrmJSScript::BuildBottom(QBoxLayout& layout) {
    pnlBottom = new QWidget(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    auto* bottom = new QHBoxLayout(pnlBottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addStretch(1);
    btnClose = new QPushButton(UIQ("jsscriptu.btnclose", "Close and apply script"), pnlBottom);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // Buttons in a QDialog are auto-default, so without this Return in the find bar could close
    // the window and apply the script.
    btnClose->setAutoDefault(false);
    bottom->addWidget(btnClose);
    layout.addWidget(pnlBottom);
}

void TfrmJSScript::BuildMenu() {
    EditorPopup = new QMenu(this);
    EditorPopup->setObjectName(QStringLiteral("EditorPopup"));
    mniFind = EditorPopup->addAction(UIQ("jsscriptu.mnifind", "Find"));
    mniFind->setObjectName(QStringLiteral("mniFind"));
    mniFind->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    mniFind->setShortcutContext(Qt::WindowShortcut);
    // The dialog gets the action as well, so that Ctrl+F works without the menu being open.
    addAction(mniFind);
    connect(mniFind, &QAction::triggered, this, [this] { mniFindClick(); });
    connect(Editor, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The standard menu is made anew for each click and deleted after exec returns. That
        // leaves mniFind alive, since EditorPopup owns it.
        QMenu* menu = Editor->createStandardContextMenu();
        menu->addSeparator();
        menu->addAction(mniFind);
        menu->exec(Editor->mapToGlobal(at));
        delete menu;
    });
    connect(btnClose, &QPushButton::clicked, this, [this] { done(mrOK); });
}

void TfrmJSScript::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Must come before the labels copy the editor's font, which the set-up can change.
    SetupScriptEditor(*Editor, JSHighlighter);
    lblScriptBegin->setFont(Editor->font());
    lblScriptEnd->setFont(Editor->font());
}

void TfrmJSScript::keyPressEvent(QKeyEvent* event) {
    // Plain F1 opens help for the control with the focus; F1 with a modifier goes on to QDialog
    // like other keys.
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        TAppGuiHelper::ShowContextHelp(this, focusWidget());
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmJSScript::mniFindClick() { pnlFind->Toggle(); }

void TfrmJSScript::btnFindNextClick() { FindInEditor(*Editor, pnlFind->edtFind->text()); }

void TfrmJSScript::done(int r) {
    TAppGuiHelper::SaveWindowSize(*this);
    // Any result other than mrOK is reported as mrCancel.
    QDialog::done(r == mrOK ? mrOK : mrCancel);
}

}  // namespace morv
