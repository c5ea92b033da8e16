#pragma once
// The tag builder: one tag as a grid of named rows (tag, fallbacks, parameters, modifiers and
// their arguments), written back as tag text after every edit.
#include <QWidget>
#include <functional>
#include <string>

#include "TagConfigRows.h"

class QAction;
class QMenu;
class QPushButton;
class QTableWidget;

namespace morv {

class TTagConfigFrame : public QWidget {
public:
    explicit TTagConfigFrame(QWidget* owner);

    // Shows the tag; a text that is not exactly one tag empties the grid. Raises no change.
    void LoadTag(const std::string& text);
    // The text as last loaded or built.
    std::string TagText;
    // Raised after every rebuild (sender: the grid).
    std::function<void(QWidget*)> OnChange;

    // The rows as the grid shows them.
    TTagConfigRowList Rows() const;
    // Sets a row's value as the cell editor does (a rebuild follows).
    void SetValue(int row, const std::string& value);

    void Rebuild();
    void mniAddFallbackClick(const std::string& key);
    void pmAddModifierPopup();
    void AddModifierItemClick(QAction* item);
    void pmTagConfigPopup();
    void mniDeleteModifierClick();
    void mniDeleteFallbackClick();

    QTableWidget* lstTagConfig = nullptr;
    QWidget* pnlBottom = nullptr;
    QPushButton* btnAddModifier = nullptr;
    QPushButton* btnAddFallback = nullptr;
    QMenu* pmAddModifier = nullptr;
    QMenu* pmAddFallback = nullptr;
    QAction* mniAddFallbackTag = nullptr;
    QAction* mniAddFallbackText = nullptr;
    QMenu* pmTagConfig = nullptr;
    QAction* mniDeleteModifier = nullptr;
    QAction* mniDeleteFallback = nullptr;

private:
    void ShowRows(const TTagConfigRowList& rows);
    bool loading_ = false;
};

}  // namespace morv
