/*
 * Turns Enter in the search field and clicks on the button into one callback, OnFindNext, which
 * the owner sets; the bar itself searches nothing. FindInEditor starts at the caret, and a match
 * leaves the caret at its end, so calling it again moves on to the next match.
 */
#include "FindBar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <Qsci/qsciscintilla.h>

#include "QtText.h"

namespace morv {

TFindBar::TFindBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pnlFind"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    edtFind = new QLineEdit(this);
    edtFind->setObjectName(QStringLiteral("edtFind"));
    btnFindNext = new QPushButton(UIQ("findbar.btnfindnext", "Find"), this);
    btnFindNext->setObjectName(QStringLiteral("btnFindNext"));
    btnFindNext->setAutoDefault(false);
    row->addWidget(edtFind, 1);
    row->addWidget(btnFindNext);
    edtFind->installEventFilter(this);
    connect(btnFindNext, &QPushButton::clicked, this, [this] {
        if (OnFindNext) OnFindNext();
    });
    setVisible(false);
}

void TFindBar::Toggle() {
    setVisible(isHidden());
    if (!isHidden()) edtFind->setFocus();
}

// Returning true consumes the key, so Enter does not also press a dialog's default button and
// Escape does not also close the dialog.
bool TFindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edtFind && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (OnFindNext) OnFindNext();
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            setVisible(false);
            if (OnClose) OnClose();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool FindInEditor(QsciScintilla& editor, const QString& text) {
    if (text.isEmpty()) return false;
    int line = 0, index = 0;
    editor.getCursorPosition(&line, &index);
    // The text is taken literally, matches inside words count, and the search stops at the end of
    // the document instead of wrapping.
    return editor.findFirst(text, false, false, false, false, true, line, index, true);
}

}  // namespace morv
