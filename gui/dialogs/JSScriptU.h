#pragma once
// The larger editor window of one script text of the Script method (the pre-batch script or
// the script run for every item), with a find bar.
#include <QDialog>

class QBoxLayout;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QsciLexerJavaScript;
class QsciScintilla;

namespace morv {

class TFindBar;

// A script editor as both script editors have it: line numbers, the JavaScript lexer,
// auto indent, bracket highlighting, spaces for tabs, then the code-editor set-up.
void SetupScriptEditor(QsciScintilla& editor, QsciLexerJavaScript* lexer);

class TfrmJSScript : public QDialog {
public:
    explicit TfrmJSScript(QWidget* owner);

    TFindBar* pnlFind = nullptr;
    QWidget* pnlTop = nullptr;
    QLabel* lblDescriptionPreScript = nullptr;
    QLabel* lblDescriptionScript = nullptr;
    QLabel* lblScriptBegin = nullptr;
    QLabel* lblScriptEnd = nullptr;
    QsciScintilla* Editor = nullptr;
    QsciLexerJavaScript* JSHighlighter = nullptr;
    QMenu* EditorPopup = nullptr;
    QAction* mniFind = nullptr;
    QWidget* pnlBottom = nullptr;
    QPushButton* btnClose = nullptr;

    void mniFindClick();
    void btnFindNextClick();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int r) override;

private:
    void BuildDescriptions(QBoxLayout& layout);
    void BuildEditor(QBoxLayout& layout);
    void BuildBottom(QBoxLayout& layout);
    // The editor's menu with Find, and the signals.
    void BuildMenu();
};

}  // namespace morv
