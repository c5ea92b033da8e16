/*
 * Shows tags as clickable labels on tabbed pages and inserts the clicked one into TargetEdit. The
 * controls are made at the first show or by EnsureBuilt; until then built_ is false, and page
 * requests are only remembered in pendingPage_. The position of a page in the catalogue, in pages_
 * and in the tab control is the same number. The favourites page is rebuilt from the settings
 * after each change to them. While settingPage_ is set, a page change made by the code is not
 * stored as the user's choice.
 */
#include "InsertTagU.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "GuiHelper.h"
#include "LinkLabel.h"
#include "QtText.h"
#include "TagCatalogue.h"
#include "metadata.h"
#include "uConfig.h"

namespace morv {

namespace {

constexpr int kLabelHeight = 20;
constexpr int kMoreHeight = 19;
constexpr int kGap = 6;

QString MoreCaption(bool expanded) {
    return ToQ("- " + (expanded ? lang::txtless() : lang::txtmore()) + " -");
}

}  // namespace

TBLabel::TBLabel(const QString& caption, QWidget* parent) : QLabel(caption, parent) {}

void TBLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // As with a button, letting go outside the label cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && OnClick) OnClick(this);
}

TInsertTag::TInsertTag(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("InsertTag"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
}

void TInsertTag::EnsureBuilt() {
    if (!built_) Build();
}

// The first show builds the picker; later ones only bring the favourites up to date.
void TInsertTag::showEvent(QShowEvent* event) {
    if (!built_) {
        Build();
    } else {
        // Another picker may have changed the favourites meanwhile.
        std::vector<std::string> shown;
        for (TBLabel* l : Labels(TTagCatalogue::FavPage)) shown.push_back(l->InsertText);
        // The comparison includes the order, so a favourite that was merely moved also causes a
        // refresh.
        if (shown != Config().FavTags) RefreshFavorites();
    }
    QWidget::showEvent(event);
}

void TInsertTag::Build() {
    // Set first, because UpdateColors, RefreshFavorites and ShowPage, called further down, do
    // nothing or only part of their work while it is false.
    built_ = true;
    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    static_cast<QFrame*>(Panel2)->setFrameShape(QFrame::StyledPanel);
    layout()->addWidget(Panel2);
    auto* v = new QVBoxLayout(Panel2);
    v->setContentsMargins(1, 1, 1, 1);
    v->setSpacing(0);
    PageControl1 = new QTabWidget(Panel2);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setDocumentMode(true);
    PageControl1->setUsesScrollButtons(true);
    v->addWidget(PageControl1, 1);

    BuildPages();
    BuildHelpLink(*v);
    // Needs the pages and the help link to exist, and must precede FillPages, because AddMore
    // colours its link with LinkColor.
    UpdateColors();
    FillPages();
    RefreshFavorites();
    BuildMenu();
    // Connected only after the pages and favourites are in place, so building them stores no page.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int i) { PageControl1Change(i); });
    ShowPage(pendingPage_);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    // Shortly after the event loop takes over, Timer1Timer replaces the page shown above with the
    // one kept in the settings.
    Timer1->setInterval(5);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    Timer1->start();
}

void TInsertTag::BuildPages() {
    const auto& tabs = TTagCatalogue::Tabs();
    // Sized once before the loop, so the references taken to its elements stay valid.
    pages_.resize(tabs.size());
    settingPage_ = true;
    for (size_t i = 0; i < tabs.size(); ++i) {
        TPage& p = pages_[i];
        p.Box = new QScrollArea(PageControl1);
        p.Box->setObjectName(ToQ(tabs[i].ScrollBox));
        p.Box->setFrameShape(QFrame::NoFrame);
        p.Box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        p.Box->setWidgetResizable(true);
        p.Content = new QWidget(p.Box);
        p.Content->setObjectName(ToQ(tabs[i].ScrollBox + "Content"));
        p.Content->setAutoFillBackground(true);
        // The labels inherit the underline from the content widget; a text that is no link has to
        // switch it off itself, as ToggleMore does for its note.
        QFont f = p.Content->font();
        f.setUnderline(true);
        p.Content->setFont(f);
        p.Layout = new QVBoxLayout(p.Content);
        p.Layout->setContentsMargins(2, 1, 2, 1);
        p.Layout->setSpacing(1);
        p.Layout->setAlignment(Qt::AlignTop);
        p.Box->setWidget(p.Content);
        // Wheel events over the labels arrive at the viewport, where eventFilter handles them with
        // its own step.
        p.Box->viewport()->installEventFilter(this);
        QWidget* sheet = p.Box;
        // Help1Click reads this property from the current page to find the help topic.
        sheet->setProperty("HelpKeyword", ToQ(tabs[i].HelpKeyword));
        PageControl1->addTab(sheet, ToQ(TTagCatalogue::TabCaption(static_cast<int>(i))));
        PageControl1->widget(static_cast<int>(i))->setProperty("TabName", ToQ(tabs[i].Name));
    }
    PageControl1->setCurrentIndex(TTagCatalogue::DefaultPage);
    settingPage_ = false;
}

void TInsertTag::BuildHelpLink(QBoxLayout& v) {
    pnlHelp = new QWidget(Panel2);
    pnlHelp->setObjectName(QStringLiteral("pnlHelp"));
    auto* h = new QHBoxLayout(pnlHelp);
    h->setContentsMargins(4, 1, 8, 1);
    h->addStretch(1);
    lblLinkTagHelp = new TLinkLabel(UIQ("inserttagu.lbllinktaghelp", "Tag documentation"), pnlHelp);
    lblLinkTagHelp->setObjectName(QStringLiteral("lblLinkTagHelp"));
    QFont hf = lblLinkTagHelp->font();
    hf.setPointSize(8);
    lblLinkTagHelp->setFont(hf);
    lblLinkTagHelp->OnClick = [this] { Help1Click(); };
    h->addWidget(lblLinkTagHelp);
    v.addWidget(pnlHelp);
}

// The rows of every page, in the catalogue's build order.
void TInsertTag::FillPages() {
    const auto& tabs = TTagCatalogue::Tabs();
    // The build order decides only when a page is filled; the number still addresses the same
    // entry in pages_ and in the catalogue.
    for (int page : TTagCatalogue::BuildOrder()) {
        TPage& p = pages_[static_cast<size_t>(page)];
        for (const TTagCatalogueRow& row : tabs[static_cast<size_t>(page)].Rows) {
            switch (row.Kind) {
            case TTagRowKind::Gap:
                p.Layout->addSpacing(kGap);
                break;
            case TTagRowKind::More:
                AddMore(page);
                break;
            case TTagRowKind::Tag:
                AddLabel(p.Content, p.Layout, ToQ(TTagCatalogue::Caption(row)), TTagCatalogue::InsertTextOf(row),
                         row.TagText, ToQ(row.Hint));
                break;
            }
        }
    }
}

void TInsertTag::BuildMenu() {
    TagPopup = new QMenu(this);
    TagPopup->setObjectName(QStringLiteral("TagPopup"));
    mniTags = TagPopup->addMenu(UIQ("inserttagu.mnitags", "Tags"));
    mniTags->setObjectName(QStringLiteral("mniTags"));
    // Takes its captions from the finished tabs, so the pages must be built first. A hidden
    // favourites tab is listed too, but ShowPage refuses to open it.
    for (int i = 0; i < PageControl1->count(); ++i) {
        QAction* a = mniTags->addAction(PageControl1->tabText(i));
        a->setCheckable(true);
        // Stored one higher than the tab index, so that 0 can mean no tab: the third tab has index
        // 2, stores 3, and MenuItemTabClick calls ShowPage(2).
        a->setData(i + 1);
        connect(a, &QAction::triggered, this, [this, a] { MenuItemTabClick(a->data().toInt()); });
    }
    Help1 = TagPopup->addAction(UIQ("inserttagu.help1", "&Help"));
    Help1->setObjectName(QStringLiteral("Help1"));
    connect(Help1, &QAction::triggered, this, [this] { Help1Click(); });
    TagPopup->addSeparator();
    mniAddToFav = TagPopup->addAction(UIQ("inserttagu.mniaddtofav", "Add to favorites"));
    mniAddToFav->setObjectName(QStringLiteral("mniAddToFav"));
    connect(mniAddToFav, &QAction::triggered, this, [this] { mniAddToFavClick(); });
    mniRemoveFromFav = TagPopup->addAction(UIQ("inserttagu.mniremovefromfav", "Remove from favorites"));
    mniRemoveFromFav->setObjectName(QStringLiteral("mniRemoveFromFav"));
    connect(mniRemoveFromFav, &QAction::triggered, this, [this] { mniRemoveFromFavClick(); });
    mniMove = TagPopup->addMenu(UIQ("inserttagu.mnimove", "Move"));
    mniMove->setObjectName(QStringLiteral("mniMove"));
    // The four actions share one handler, which tells them apart by comparing pointers, so each
    // result must be kept in its member.
    auto move = [this](const char* name, const char* ui, const char* caption) {
        QAction* a = mniMove->addAction(UIQ(ui, caption));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, a] { mniMoveClick(a); });
        return a;
    };
    mniMoveTop = move("mniMoveTop", "inserttagu.mnimovetop", "Top");
    mniMoveUp = move("mniMoveUp", "inserttagu.mnimoveup", "Up");
    mniMoveDown = move("mniMoveDown", "inserttagu.mnimovedown", "Down");
    mniMoveBottom = move("mniMoveBottom", "inserttagu.mnimovebottom", "Bottom");
}

// Common to catalogue tags, favourites and extra metadata tags, so a click on any of them ends in
// InsertTagClick. The caption is only displayed; what gets inserted is InsertText.
TBLabel* TInsertTag::AddLabel(QWidget* parent, QVBoxLayout* layout, const QString& caption, const std::string& insert,
                              const std::string& tagText, const QString& hint) {
    auto* l = new TBLabel(caption, parent);
    l->InsertText = insert;
    l->TagText = tagText;
    l->setFixedHeight(kLabelHeight);
    l->setCursor(Qt::PointingHandCursor);
    if (!hint.isEmpty()) l->setToolTip(hint);
    l->OnClick = [this](TBLabel* label) { InsertTagClick(label); };
    layout->addWidget(l);
    return l;
}

// Places a link and, beneath it, a hidden container in the page. The container stays empty until
// ToggleMore opens it, so the metadata keys are not read while building.
void TInsertTag::AddMore(int page) {
    TPage& p = pages_[static_cast<size_t>(page)];
    p.MorePanel = new QWidget(p.Content);
    p.MorePanel->setObjectName(QStringLiteral("pnlMore"));
    auto* v = new QVBoxLayout(p.MorePanel);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(1);
    auto* more = new TLinkLabel(MoreCaption(false), p.MorePanel);
    more->setObjectName(QStringLiteral("lblMore"));
    more->setFixedHeight(kMoreHeight);
    more->OnClick = [this, more] { ToggleMore(more); };
    p.More = more;
    v->addWidget(more);
    p.MoreRows = new QWidget(p.MorePanel);
    p.MoreRows->setObjectName(QStringLiteral("pnlMoreRows"));
    auto* rows = new QVBoxLayout(p.MoreRows);
    rows->setContentsMargins(0, 3, 0, 0);
    rows->setSpacing(1);
    p.MoreRows->setVisible(false);
    v->addWidget(p.MoreRows);
    p.Layout->addWidget(p.MorePanel);
    // UpdateColors has already run for this page during Build, so the new link must be coloured
    // here.
    ApplyColors(more);
}

// Only link labels need this; the tag labels take their colour from the palette of the page's
// content widget.
void TInsertTag::ApplyColors(QWidget* label) {
    if (auto* link = dynamic_cast<TLinkLabel*>(label)) link->SetLinkColor(LinkColor, true);
}

// Can be called before the build: the two colours are then just stored, and Build applies them by
// calling this again.
void TInsertTag::UpdateColors() {
    if (TAppGuiHelper::IsDarkMode()) {
        LinkColor = QApplication::palette().color(QPalette::WindowText);
        BackgroundColor = QApplication::palette().color(QPalette::Window);
    } else {
        LinkColor = QColor(0, 102, 204);
        BackgroundColor = QColor(255, 255, 255);
    }
    if (!built_) return;
    lblLinkTagHelp->SetLinkColor(LinkColor, true);
    for (TPage& p : pages_) {
        QPalette pal = p.Content->palette();
        pal.setColor(QPalette::Window, BackgroundColor);
        // The tag labels inherit WindowText from the content widget, which is how all of them
        // change colour at once.
        pal.setColor(QPalette::WindowText, LinkColor);
        p.Content->setPalette(pal);
        p.Box->viewport()->setPalette(pal);
        if (p.More) ApplyColors(p.More);
    }
}

int TInsertTag::PageCount() const { return static_cast<int>(TTagCatalogue::Tabs().size()); }

int TInsertTag::ActivePageIndex() const { return built_ ? PageControl1->currentIndex() : pendingPage_; }

// Before the build the page is only noted for Build to show; an index outside the catalogue is
// ignored.
void TInsertTag::SetActivePageIndex(int index) {
    if (index < 0 || index >= PageCount()) return;
    if (built_) ShowPage(index);
    else pendingPage_ = index;
}

void TInsertTag::ShowPage(int index) {
    // A hidden tab is refused as well, so the favourites page cannot be opened while there are no
    // favourites.
    if (!built_ || index < 0 || index >= PageControl1->count() || !PageControl1->isTabVisible(index)) return;
    settingPage_ = true;
    PageControl1->setCurrentIndex(index);
    settingPage_ = false;
}

// Lists the page's own tags first, then those under the link, even while they are folded away.
// Before the build, or for a page out of range, the list is empty.
std::vector<TBLabel*> TInsertTag::Labels(int page) const {
    std::vector<TBLabel*> out;
    if (!built_ || page < 0 || page >= PageCount()) return out;
    const TPage& p = pages_[static_cast<size_t>(page)];
    // The cast skips whatever is not a tag: spacings, which have no widget, and the panel that
    // holds the link.
    for (int i = 0; i < p.Layout->count(); ++i)
        if (auto* l = dynamic_cast<TBLabel*>(p.Layout->itemAt(i)->widget())) out.push_back(l);
    if (p.MoreRows)
        for (int i = 0; i < p.MoreRows->layout()->count(); ++i)
            if (auto* l = dynamic_cast<TBLabel*>(p.MoreRows->layout()->itemAt(i)->widget())) out.push_back(l);
    return out;
}

QScrollArea* TInsertTag::ScrollBox(int page) const {
    if (!built_ || page < 0 || page >= PageCount()) return nullptr;
    return pages_[static_cast<size_t>(page)].Box;
}

QLabel* TInsertTag::MoreLabel(int page) const {
    if (!built_ || page < 0 || page >= PageCount()) return nullptr;
    return pages_[static_cast<size_t>(page)].More;
}

// Gives -1 for a label that is not the link of any page; ToggleMore then does nothing.
int TInsertTag::PageOfMoreLabel(const QLabel* more) const {
    for (size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i].More == more) return static_cast<int>(i);
    return -1;
}

void TInsertTag::InsertTagClick(TBLabel* label) {
    QLineEdit* edit = TargetEdit.data();
    if (!label || !edit || !edit->isVisible()) return;
    const QString ins = ToQ(label->InsertText);
    // The position is read before setText, which clears the selection and moves the cursor.
    // Selected text is kept and the tag goes in front of it: in "abcd" with "bc" selected, "<x>"
    // is inserted at 1, giving "a<x>bcd", and the cursor ends at 1 + 3 = 4.
    const int at = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    QString text = edit->text();
    text.insert(at, ins);
    edit->setText(text);  // the edit's change handler runs here
    edit->setFocus();
    edit->setCursorPosition(at + static_cast<int>(ins.size()));
}

// Deletes and recreates all labels of the page, so pointers to them from before the call must not
// be used afterwards.
void TInsertTag::RefreshFavorites() {
    if (!built_) return;
    TPage& fav = pages_[TTagCatalogue::FavPage];
    // takeAt hands the layout item over to the caller without touching its widget, so both have to
    // be deleted.
    while (QLayoutItem* item = fav.Layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const std::vector<std::string>& favs = Config().FavTags;
    for (const std::string& f : favs) AddLabel(fav.Content, fav.Layout, ToQ(f), f, f, {});
    const bool visible = !favs.empty();
    // Leaving the page and hiding its tab can both change the current tab; without the flag
    // PageControl1Change would store that as the user's choice.
    settingPage_ = true;
    // Switches to the default page before the tab is hidden, so the choice of the next page is not
    // left to the tab control.
    if (!visible && PageControl1->currentIndex() == TTagCatalogue::FavPage)
        PageControl1->setCurrentIndex(TTagCatalogue::DefaultPage);
    PageControl1->setTabVisible(TTagCatalogue::FavPage, visible);
    settingPage_ = false;
}

void TInsertTag::mniAddToFavClick() {
    if (!PopupLabel) return;
    TTagCatalogue::FavAdd(Config().FavTags, PopupLabel->InsertText);
    RefreshFavorites();
}

void TInsertTag::mniRemoveFromFavClick() {
    if (!PopupLabel) return;
    // A copy, because the label itself is deleted when the page is refreshed.
    const std::string text = PopupLabel->InsertText;
    TTagCatalogue::FavRemove(Config().FavTags, text);
    RefreshFavorites();
}

void TInsertTag::mniMoveClick(QAction* item) {
    if (PopupLabel) {
        const std::string text = PopupLabel->InsertText;
        // Whatever is not one of the first three actions counts as a move to the bottom.
        const TFavMove move = item == mniMoveTop    ? TFavMove::Top
                              : item == mniMoveUp   ? TFavMove::Up
                              : item == mniMoveDown ? TFavMove::Down
                                                    : TFavMove::Bottom;
        TTagCatalogue::FavMoveEntry(Config().FavTags, text, move);
    }
    RefreshFavorites();
}

// Adapts the menu to the click before it opens. The label is null when no tag was hit, which hides
// adding, removing and moving. Adding is offered outside the favourites page for a tag not yet in
// the list, removing and moving only on that page.
void TInsertTag::TagPopupPopup(TBLabel* label) {
    EnsureBuilt();
    PopupLabel = label;
    const bool favActive = PageControl1->currentIndex() == TTagCatalogue::FavPage;
    Help1->setVisible(!favActive);
    mniAddToFav->setVisible(label && !favActive && TTagCatalogue::FavIndexOf(Config().FavTags, label->InsertText) < 0);
    mniRemoveFromFav->setVisible(label && favActive);
    mniMove->menuAction()->setVisible(label && favActive);
    // Clicking a checkable action toggles its mark, so all marks are set anew from the current tab
    // at each opening.
    for (QAction* a : mniTags->actions()) a->setChecked(a->data().toInt() - 1 == PageControl1->currentIndex());
}

void TInsertTag::contextMenuEvent(QContextMenuEvent* event) {
    if (!built_) return;
    // The cast gives null for an empty area or any other kind of child.
    TagPopupPopup(dynamic_cast<TBLabel*>(childAt(event->pos())));
    TagPopup->popup(event->globalPos());
}

void TInsertTag::MenuItemTabClick(int tag) {
    if (tag <= 0) return;
    ShowPage(tag - 1);
}

void TInsertTag::Help1Click() {
    if (!built_) return;
    QWidget* page = PageControl1->currentWidget();
    const std::string keyword = page ? FromQ(page->property("HelpKeyword").toString()) : std::string();
    if (!keyword.empty()) TAppGuiHelper::OpenHelpPage(keyword);
}

void TInsertTag::PageControl1Change(int index) {
    // Only a change made by the user, not one made under settingPage_, reaches the settings.
    if (settingPage_ || index < 0) return;
    Config().InsertTagPageIndex = index;
}

void TInsertTag::Timer1Timer() {
    if (Timer1) Timer1->stop();
    if (!built_) return;
    // A reference, so the correction below changes the setting itself: a remembered favourites
    // page that is now hidden becomes the default page, which ShowPage can open.
    int& stored = Config().InsertTagPageIndex;
    if (stored == TTagCatalogue::FavPage && !PageControl1->isTabVisible(TTagCatalogue::FavPage))
        stored = TTagCatalogue::DefaultPage;
    ShowPage(stored);
}

// Opens or folds the extra tags of a page. Their keys are read anew at each opening, so tags that
// became known in the meantime appear; folding only hides the rows, which are reused if the keys
// are unchanged.
void TInsertTag::ToggleMore(QLabel* more) {
    const int page = PageOfMoreLabel(more);
    if (page < 0) return;
    TPage& p = pages_[static_cast<size_t>(page)];
    const TTagCatalogueTab& tab = TTagCatalogue::Tabs()[static_cast<size_t>(page)];
    if (p.MoreExpanded) {
        more->setText(MoreCaption(false));
        p.MoreRows->setVisible(false);
        p.MoreExpanded = false;
        return;
    }
    more->setText(MoreCaption(true));
    p.MoreExpanded = true;
    if (!tab.HasMore) return;
    const std::vector<std::string> keys = TMetaDataDictionary::GetKeyNamesOfType(tab.MoreKind);
    QLayout* rows = p.MoreRows->layout();
    if (keys.empty()) {
        // The note is made once and reused at later openings while there are still no keys.
        if (!p.NoMore) {
            p.NoMore = new QLabel(UIQ("inserttagu.nomoretagsdesc", "No more tags\nAdd files with additional metadata"),
                                  p.MoreRows);
            p.NoMore->setObjectName(QStringLiteral("lblNoMoreTags"));
            p.NoMore->setWordWrap(true);
            QFont f = p.NoMore->font();
            f.setUnderline(false);
            p.NoMore->setFont(f);
            p.NoMore->setMinimumHeight(2 * kMoreHeight);
            rows->addWidget(p.NoMore);
        }
    } else {
        std::vector<std::string> wanted = TTagCatalogue::MoreKeys(keys, TTagCatalogue::ShownNames(page));
        // The rows are rebuilt only if the note stands in their place or the keys differ from
        // those shown last.
        if (p.NoMore || wanted != p.MoreKeys) {
            while (QLayoutItem* item = rows->takeAt(0)) {
                delete item->widget();
                delete item;
            }
            // The loop above has deleted the note along with the rows, so the pointer must be
            // cleared before the next opening tests it.
            p.NoMore = nullptr;
            for (const std::string& k : wanted) {
                const std::string tag = "<" + k + ">";
                AddLabel(p.MoreRows, static_cast<QVBoxLayout*>(rows), ToQ(tag), tag, tag, {});
            }
            p.MoreKeys = std::move(wanted);
        }
    }
    p.MoreRows->setVisible(true);
    if (tab.Name != "tsDocument") {  // the Doc tab stays where it is
        QScrollBar* bar = p.Box->verticalScrollBar();
        // Lets the content grow to its new height first, so the scroll range can cover the opened
        // rows. The page then moves by half the visible height, for example by 150 when 300 are
        // visible.
        p.Content->adjustSize();
        bar->setValue(bar->value() + p.Box->viewport()->height() / 2);
    }
}

bool TInsertTag::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel) {
        for (TPage& p : pages_) {
            if (p.Box && watched == p.Box->viewport()) {
                QScrollBar* bar = p.Box->verticalScrollBar();
                const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
                // A usual wheel notch is 120, so it moves the page by 12. The result is kept in
                // range: scrolling up from 5 gives -7, which becomes 0.
                bar->setValue(std::clamp(bar->value() - delta / 10, 0, bar->maximum()));
                event->accept();
                // Ends the handling here, so the scroll area does not scroll a second time by its
                // own step.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace morv
