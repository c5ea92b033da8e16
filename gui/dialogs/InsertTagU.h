#pragma once
// The tag picker: the tags of the tag language as clickable labels on twelve tabs; a click
// inserts the tag at the caret of one target edit. Keeps the favourite tags and the last
// shown tab in the settings.
#include <QColor>
#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QBoxLayout;
class QLineEdit;
class QMenu;
class QScrollArea;
class QTabWidget;
class QTimer;
class QVBoxLayout;

namespace morv {

class TLinkLabel;
struct TTagCatalogueRow;

// One clickable tag label.
class TBLabel : public QLabel {
public:
    TBLabel(const QString& caption, QWidget* parent);
    // What a click inserts.
    std::string InsertText;
    // The tag's own text ("<Album>"), for the names a tab shows.
    std::string TagText;
    std::function<void(TBLabel*)> OnClick;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class TInsertTag : public QWidget {
public:
    explicit TInsertTag(QWidget* owner);

    // Where clicked tags go (not owned; may stay empty).
    QPointer<QLineEdit> TargetEdit;

    // The labels are built when the picker is first shown (or asked for them): a collapsed
    // method panel carries only an empty picker.
    void EnsureBuilt();
    bool Built() const { return built_; }

    void UpdateColors();
    void RefreshFavorites();

    // The page shown (the page to show once built); showing one by code stores nothing.
    int ActivePageIndex() const;
    void SetActivePageIndex(int index);
    int PageCount() const;

    // Handlers.
    void InsertTagClick(TBLabel* label);
    void ToggleMore(QLabel* more);
    // Prepares the pop-up menu for the label it is opened on (null: none).
    void TagPopupPopup(TBLabel* label);
    void Timer1Timer();
    void MenuItemTabClick(int tag);
    void Help1Click();
    void mniAddToFavClick();
    void mniRemoveFromFavClick();
    void mniMoveClick(QAction* item);
    void PageControl1Change(int index);

    // The labels of a page, in order (the "More" rows included).
    std::vector<TBLabel*> Labels(int page) const;
    QScrollArea* ScrollBox(int page) const;
    // The "More" label of a page, or null.
    QLabel* MoreLabel(int page) const;

    QColor LinkColor;
    QColor BackgroundColor;

    QWidget* Panel2 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* pnlHelp = nullptr;
    TLinkLabel* lblLinkTagHelp = nullptr;
    QTimer* Timer1 = nullptr;
    QMenu* TagPopup = nullptr;
    QMenu* mniTags = nullptr;
    QAction* Help1 = nullptr;
    QAction* mniAddToFav = nullptr;
    QAction* mniRemoveFromFav = nullptr;
    QMenu* mniMove = nullptr;
    QAction* mniMoveTop = nullptr;
    QAction* mniMoveUp = nullptr;
    QAction* mniMoveDown = nullptr;
    QAction* mniMoveBottom = nullptr;
    // The label the pop-up menu was opened on.
    QPointer<TBLabel> PopupLabel;

protected:
    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TPage {
        QScrollArea* Box = nullptr;
        QWidget* Content = nullptr;
        QVBoxLayout* Layout = nullptr;
        QWidget* MorePanel = nullptr;
        QLabel* More = nullptr;
        QWidget* MoreRows = nullptr;
        QLabel* NoMore = nullptr;
        bool MoreExpanded = false;
        std::vector<std::string> MoreKeys;  // the keys the rows show
    };
    void Build();
    void BuildMenu();
    void BuildPages();
    void BuildHelpLink(QBoxLayout& v);
    void FillPages();
    TBLabel* AddLabel(QWidget* parent, QVBoxLayout* layout, const QString& caption, const std::string& insert,
                      const std::string& tagText, const QString& hint);
    void AddMore(int page);
    void ApplyColors(QWidget* label);
    int PageOfMoreLabel(const QLabel* more) const;
    void ShowPage(int index);

    bool built_ = false;
    int pendingPage_ = 1;
    bool settingPage_ = false;
    std::vector<TPage> pages_;
};

}  // namespace morv
