#pragma once
// The find bar of the pop-out editors: a search text and "Find". Enter searches while the
// text has the focus, Escape hides the bar and hands the focus back.
#include <QWidget>
#include <functional>

class QLineEdit;
class QPushButton;
class QsciScintilla;

namespace morv {

class TFindBar : public QWidget {
public:
    explicit TFindBar(QWidget* parent);
    QLineEdit* edtFind = nullptr;
    QPushButton* btnFindNext = nullptr;
    std::function<void()> OnFindNext;
    // After Escape hid the bar (the owner focuses its editor).
    std::function<void()> OnClose;
    // Shows a hidden bar (focusing the search text) or hides a shown one.
    void Toggle();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Searches the editor forward from the caret for the text, not case-sensitive, and
// selects the match; false (selection kept) when there is none.
bool FindInEditor(QsciScintilla& editor, const QString& text);

}  // namespace morv
