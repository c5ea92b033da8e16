#pragma once
// Editor frame of the Script method: the body of the per-item function, applied by the
// user (button or Ctrl+Enter) rather than on every keystroke, with member completion, a
// larger editor window, the pre-batch script and the script log.
#include <string>
#include <vector>

#include "BatchMethod_Script.h"
#include "MethodHeaderFrameU.h"

class QLabel;
class QPushButton;
class QsciLexerJavaScript;
class QsciScintilla;

namespace morv {

class TMethodFrameScript : public TMethodFrameOf<TBatchMethodScript> {
public:
    explicit TMethodFrameScript(QWidget* parent);
    std::string GetSummary() const override { return {}; }
    void InitControls() override;
    void RefreshState() override;

    QLabel* lblScriptTop = nullptr;
    QsciScintilla* Editor = nullptr;
    QsciLexerJavaScript* JSHighlighter = nullptr;
    QLabel* lblScriptBottom = nullptr;
    QPushButton* btnApply = nullptr;
    QPushButton* btnPreScript = nullptr;
    QPushButton* btnLog = nullptr;
    QToolButton* btnWindow = nullptr;

    void EditorChange();
    void btnApplyClick();
    void btnLogClick();
    void btnPreScriptClick();
    void btnWindowClick();
    // Opens the completion list for the object word (as the engine's provider knows it),
    // positioned at the first entry that starts with the prefix typed before the caret.
    bool OpenCompletion(const std::string& word, const std::string& prefix);
    // The completion list is showing.
    bool CompletionShown() const;
    // Inserts what the chosen entry gives in place of the prefix typed since the list opened.
    void CompletionChosen(const std::string& entry);

    // The text an entry inserts: "metadata(...)" calls up to their ':', other entries up to
    // the first non-word character, with "()" when they hold '('.
    static std::string CompletionInsertText(const std::string& entry);
    // The object word before a '.' and the identifier being typed, from the text before the
    // caret ("x = item.na" -> "item", "na"; "ap" -> "", "ap").
    static void CompletionContext(const std::string& beforeCaret, std::string& word, std::string& prefix);
    // The count the log button shows: the log lines, plus one for an error.
    static int LogCount(const std::vector<std::string>& log, const std::string& error);

protected:
    void DoLoad() override;
    void DoWrite() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdatePreScriptButton();
    std::string TextBeforeCaret() const;
    std::string logCaption_;
    int completionStart_ = -1;
};

}  // namespace morv
