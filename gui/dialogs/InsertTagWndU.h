#pragma once
// The text-field value editor: edits one field as a number or as a tag pattern, with the tag
// picker, the tag builder on the tag at the caret, saved patterns and an optional
// regular-expression option with a live check.
#include <QDialog>
#include <QPointer>
#include <functional>
#include <string>
#include <vector>

class QBoxLayout;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QAction;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;
class QsciScintilla;

namespace morv {

class TInsertTag;
class TLinkLabel;
class TTagConfigFrame;
class TUpDownEdit;

class TInsertTagWnd : public QDialog {
public:
    explicit TInsertTagWnd(QWidget* owner);

    // The method editors' entry: edits the edit's text (and the caller's regular-expression
    // box, when given); true on OK.
    bool EditTextField(QLineEdit* edit, bool allowNumeric, QCheckBox* regexCheckBox);
    // A pattern asked for by the main window: no numeric choice, the regular-expression
    // option when asked. True on OK; pattern and isRegex then hold the answer.
    static bool AskPattern(QWidget* owner, const std::string& caption, std::string& pattern, bool showRegex,
                           bool& isRegex);

    QPointer<QLineEdit> TargetEdit;
    QPointer<QsciScintilla> TargetCodeEditor;
    bool AllowNumeric = false;
    QPointer<QCheckBox> RegexCheckBox;
    bool ShowRegexOption = false;

    TInsertTag* InsertTag = nullptr;
    TTagConfigFrame* TagConfig = nullptr;
    std::string CurrentTag;
    int TagStart = 0;
    int TagLength = 0;

    QRadioButton* rbNumericValue = nullptr;
    QWidget* pnlNumericValue = nullptr;
    TUpDownEdit* udNumericValue = nullptr;
    QLineEdit* edtNumericValue = nullptr;
    QRadioButton* rbPattern = nullptr;
    QWidget* pnlPattern = nullptr;
    QLineEdit* edtPattern = nullptr;
    QWidget* pnlRegex = nullptr;
    QCheckBox* chkUseRegularExpressions = nullptr;
    TLinkLabel* lblRegexHelp = nullptr;
    QTabWidget* pcPatterns = nullptr;
    QWidget* tsTagBuilder = nullptr;
    QWidget* tsSavedPatterns = nullptr;
    QLabel* lblTags = nullptr;
    QWidget* pnlTags = nullptr;
    QLabel* lblTagConfig = nullptr;
    QWidget* pnlTagConfig = nullptr;
    QPushButton* btnAdd = nullptr;
    QListWidget* lstPatterns = nullptr;
    QMenu* PopupSavedPatterns = nullptr;
    QAction* mniSavedPatternsRemove = nullptr;
    QWidget* pnlStatus = nullptr;
    QLabel* lblStatus = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QTimer* ValidationTimer = nullptr;

    // Handlers.
    void RadioChange();
    void RestartValidation();
    void ValidationTimerTimer();
    void UpdateTagConfig();
    void FindTagAtCaret(int caret);
    void TagConfigGridChanged();
    void btnAddClick();
    void lstPatternsClick();
    void lstPatternsDblClick();
    void mniSavedPatternsRemoveClick();
    // Moves a saved pattern as dragging it onto another entry does.
    void MovePattern(int from, int to);
    void btnOKClick();
    void chkUseRegularExpressionsClick();
    // The saved patterns as the list shows them.
    std::vector<std::string> Patterns() const;
    // Characters before the caret of the pattern edit.
    int PatternCaret() const;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int r) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildNumericValue(QBoxLayout& outer);
    void BuildPattern(QBoxLayout& outer);
    void BuildTagBuilderTab();
    void BuildSavedPatternsTab();
    void BuildStatus(QBoxLayout& outer);
    void ConnectControls();
    // The embedded tag picker and tag builder, and the saved patterns.
    void BuildPicker();
    void FormShow();
    void FillPatterns(const std::vector<std::string>& patterns);
    bool shown_ = false;
    int fullHeight_ = 572;
};

// What a pattern dialog asks and answers.
struct TPatternRequest {
    std::string Title;
    std::string Pattern;     // in: the starting text; out: the text entered
    bool ShowRegex = false;  // the regular-expression option is offered
    bool IsRegex = false;    // out
};
// The pattern dialog in use (true on OK); the default one, the text-field value editor, is
// shown through the prompt service.
std::function<bool(QWidget* owner, TPatternRequest& request)>& PatternDialog();

}  // namespace morv
