/*
 * Supplies the shared parts of the method editors and the title bar above each one. TMethodFrame
 * offers helpers that create widgets already wired to ControlChanged, so derived constructors add
 * their panels, call BuildApplyToPanel for the bottom row and finish with InitControls.
 * TMethodHeaderFrame builds its title from the method and, when set, from its Frame, then paints
 * it in colours that depend on the active, expanded and dark states. Both report changes to their
 * owner through optional callbacks.
 */
#include "MethodHeaderFrameU.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <charconv>

#include "BatchMethod.h"
#include "BatchMethodConditionU.h"
#include "GuiHelper.h"
#include "InsertTagWndU.h"
#include "QtText.h"
#include "uConfig.h"

namespace morv {

namespace {

// A panel whose painting and clicks are handed to its owner.
class TPaintPanel : public QWidget {
public:
    TPaintPanel(QWidget* parent, std::function<void(QWidget&)> paint, std::function<void()> click = {})
        : QWidget(parent), paint_(std::move(paint)), click_(std::move(click)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        if (paint_) paint_(*this);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // A click counts when the left button is released inside the panel, so dragging out before
        // letting go cancels it.
        if (click_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) click_();
    }

private:
    std::function<void(QWidget&)> paint_;
    std::function<void()> click_;
};

// Takes 0xRRGGBB and ignores the top byte: 0x336699 gives 51, 102, 153.
QColor Rgb(uint32_t v) { return QColor((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF); }

int Scaled(const QWidget& w, int n) {
    // A widget without a screen is treated as 96 dpi, which leaves sizes unscaled. At 144 dpi an
    // 18 becomes 27.
    const int ppi = w.screen() ? static_cast<int>(w.screen()->logicalDotsPerInch()) : 96;
    return TAppGuiHelper::MulDiv(n, ppi, 96);
}

}  // namespace

// Accepts a whole decimal number and leaves `value` untouched on failure, so callers can keep
// their old one.
bool TryStrToInt32(const std::string& text, int& value) {
    const char* b = text.data();
    const char* e = b + text.size();
    // from_chars takes a minus sign but no plus, so a leading '+' is skipped here: "+5" gives 5. A
    // lone "+" is then empty and fails.
    if (b != e && *b == '+') ++b;
    if (b == e) return false;
    int v = 0;
    auto [p, ec] = std::from_chars(b, e, v);
    // Requires the entire text to be used, so "12a" fails even though 12 was parsed. An
    // out-of-range number such as 2147483648 fails through ec.
    if (ec != std::errc() || p != e) return false;
    value = v;
    return true;
}

TUpDownEdit::TUpDownEdit(QWidget* parent, const QString& editName, int minValue, int maxValue)
    : QWidget(parent), Min(minValue), Max(maxValue) {
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(1);
    Edit = new QLineEdit(this);
    Edit->setObjectName(editName);
    l->addWidget(Edit, 1);
    btnUp = new QToolButton(this);
    btnUp->setArrowType(Qt::UpArrow);
    // Holding the button repeats its clicked signal, so the value keeps stepping.
    btnUp->setAutoRepeat(true);
    btnDown = new QToolButton(this);
    btnDown->setArrowType(Qt::DownArrow);
    btnDown->setAutoRepeat(true);
    l->addWidget(btnUp);
    l->addWidget(btnDown);
    connect(btnUp, &QToolButton::clicked, this, [this] { Step(1); });
    connect(btnDown, &QToolButton::clicked, this, [this] { Step(-1); });
}

void TUpDownEdit::Step(int delta) {
    int v = 0;
    // Text that is no number is left alone rather than replaced by a limit.
    if (!TryStrToInt32(FromQ(Edit->text()), v)) return;
    // Adding in long long avoids int overflow at the extremes before clamping. With Max 10,
    // stepping up from 10 stays at 10, and stepping down from a typed 500 lands on 10. Min must
    // not exceed Max.
    const long long n = std::clamp<long long>(static_cast<long long>(v) + delta, Min, Max);
    Edit->setText(QString::number(n));
}

// ---- TMethodFrame -------------------------------------------------------------------

TMethodFrame::TMethodFrame(QWidget* parent, const std::string& helpKeyword)
    : QWidget(parent), helpKeyword_(helpKeyword) {
    TAppGuiHelper::SetHelpKeyword(*this, helpKeyword);
    // Created in the base constructor because derived constructors append their panels to it
    // straight away.
    Panels = new QVBoxLayout(this);
    Panels->setContentsMargins(4, 2, 4, 4);
    Panels->setSpacing(2);
}

// The null tests are needed: the condition button is created on request, and neither button exists
// before BuildApplyToPanel.
void TMethodFrame::InitControls() {
    if (btnHelp) TAppGuiHelper::ApplyThemeImageIndex(*btnHelp);
    if (btnCondition) TAppGuiHelper::ApplyThemeImageIndex(*btnCondition);
}

void TMethodFrame::btnHelpClick() { TAppGuiHelper::OpenHelpPage(helpKeyword_); }

void TMethodFrame::btnConditionClick() {
    TBatchMethod* m = BaseMethod();
    if (!m) return;
    if (TfrmBatchMethodCondition::EditMethodCondition(*m)) RaiseChange();
    // Also runs after a cancelled dialog, because the click has already flipped the checkable
    // button and its look must follow the method again.
    UpdateCondition();
}

void TMethodFrame::UpdateCondition() {
    if (btnCondition && BaseMethod()) TfrmBatchMethodCondition::UpdateConditionButton(*btnCondition, *BaseMethod());
}

void TMethodFrame::RaiseChange() {
    if (OnChange) OnChange(this);
}

// Needs the combo made by BuildApplyToPanel(true, ...). It is filled before the selection is set,
// and the enum value serves as the row index.
void TMethodFrame::ShowApplyTo(TApplyTo value) {
    TAppGuiHelper::FillApplyToCombo(*cbApplyTo);
    cbApplyTo->setCurrentIndex(static_cast<int>(value));
}

// An empty selection, index -1, is read as the first value.
TApplyTo TMethodFrame::ChosenApplyTo() const { return static_cast<TApplyTo>(std::max(0, cbApplyTo->currentIndex())); }

QLabel* TMethodFrame::AddNote(const char* name, const QString& text) {
    auto* l = new QLabel(text, this);
    l->setObjectName(QString::fromLatin1(name));
    l->setWordWrap(true);
    Panels->addWidget(l);
    return l;
}

QWidget* TMethodFrame::AddPanel(const char* name, QFormLayout** rows) {
    auto* p = new QWidget(this);
    p->setObjectName(QString::fromLatin1(name));
    auto* f = new QFormLayout(p);
    f->setContentsMargins(0, 0, 0, 0);
    f->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    f->setRowWrapPolicy(QFormLayout::DontWrapRows);
    Panels->addWidget(p);
    // The form layout belongs to the new panel; the caller merely borrows the pointer to add rows.
    // Frames can reuse one variable for several panels, since each call overwrites it.
    if (rows) *rows = f;
    return p;
}

QLabel* TMethodFrame::AddRow(QFormLayout* rows, const char* labelName, const QString& caption, QWidget* field) {
    // The layout must already be installed on a widget, which becomes the label's parent.
    auto* l = new QLabel(caption, rows->parentWidget());
    l->setObjectName(QString::fromLatin1(labelName));
    rows->addRow(l, field);
    return l;
}

QLineEdit* TMethodFrame::NewEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    // Qt emits textChanged for setText as well as for typing, so values set from code reach
    // ControlChanged too.
    connect(e, &QLineEdit::textChanged, this, [this] { ControlChanged(); });
    return e;
}

TUpDownEdit* TMethodFrame::NewUpDown(QWidget* parent, const char* editName, int minValue, int maxValue) {
    auto* u = new TUpDownEdit(parent, QString::fromLatin1(editName), minValue, maxValue);
    // Listening to the inner edit covers both typing and the arrow buttons, since Step writes
    // through setText.
    connect(u->Edit, &QLineEdit::textChanged, this, [this] { ControlChanged(); });
    return u;
}

QCheckBox* TMethodFrame::NewCheck(QWidget* parent, const char* name, const QString& caption) {
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QString::fromLatin1(name));
    connect(c, &QCheckBox::toggled, this, [this] { ControlChanged(); });
    return c;
}

QComboBox* TMethodFrame::NewCombo(QWidget* parent, const char* name) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    // Adding the first item to an empty combo also changes its index, so filling one fires this as
    // well.
    connect(c, &QComboBox::currentIndexChanged, this, [this] { ControlChanged(); });
    return c;
}

// The button does nothing until BindTagButton connects it to an edit.
QToolButton* TMethodFrame::NewTagButton(QWidget* parent, const char* name) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QStringLiteral("<>"));
    return b;
}

void TMethodFrame::BindTagButton(QToolButton* button, QLineEdit* edit, bool allowNumeric, QCheckBox* regex) {
    // QPointer turns null when its widget is destroyed, so a late click finds no dangling pointer.
    // `regex` may be null from the start.
    QPointer<QLineEdit> target(edit);
    QPointer<QCheckBox> box(regex);
    connect(button, &QToolButton::clicked, this, [this, target, box, allowNumeric] {
        if (!target) return;
        TInsertTagWnd wnd(this);
        wnd.EditTextField(target, allowNumeric, box);
    });
}

QWidget* TMethodFrame::WithTagButton(QWidget* parent, QWidget* field, QToolButton** tag, const char* tagName) {
    auto* w = new QWidget(parent);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    // The field moves into the wrapper, so callers should place the returned widget in their row,
    // not the field itself.
    field->setParent(w);
    l->addWidget(field, 1);
    QToolButton* b = NewTagButton(w, tagName);
    l->addWidget(b);
    if (tag) *tag = b;
    return w;
}

// Call this after the other panels, since it appends to Panels and so forms the bottom row. It
// also overwrites pnlApplyTo.
void TMethodFrame::BuildApplyToPanel(bool withApplyTo, bool withCondition) {
    pnlApplyTo = new QWidget(this);
    pnlApplyTo->setObjectName(QStringLiteral("pnlApplyTo"));
    auto* row = new QHBoxLayout(pnlApplyTo);
    row->setContentsMargins(0, 0, 0, 0);
    if (withApplyTo) {
        auto* lbl = new QLabel(UIQ("methodframe.lblapplyto", "Apply to:"), pnlApplyTo);
        lbl->setObjectName(QStringLiteral("lblApplyTo"));
        cbApplyTo = NewCombo(pnlApplyTo, "cbApplyTo");
        row->addWidget(lbl);
        row->addWidget(cbApplyTo, 1);
    } else {
        // The stretch takes the combo's room and keeps the buttons at the right edge.
        row->addStretch(1);
    }
    if (withCondition) {
        btnCondition = new QToolButton(pnlApplyTo);
        btnCondition->setObjectName(QStringLiteral("btnCondition"));
        btnCondition->setText(QStringLiteral("{if}"));
        btnCondition->setCheckable(true);
        connect(btnCondition, &QToolButton::clicked, this, [this] { btnConditionClick(); });
        row->addWidget(btnCondition);
    }
    btnHelp = new QToolButton(pnlApplyTo);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnHelp->setText(QStringLiteral("?"));
    connect(btnHelp, &QToolButton::clicked, this, [this] { btnHelpClick(); });
    row->addWidget(btnHelp);
    Panels->addWidget(pnlApplyTo);
}

// ---- TMethodHeaderFrame -------------------------------------------------------------

TMethodHeaderFrame::TMethodHeaderFrame(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("MethodHeader"));
    setFixedHeight(24);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    pnlClient = new QWidget(this);
    pnlClient->setObjectName(QStringLiteral("pnlClient"));
    outer->addWidget(pnlClient);
    auto* row = new QHBoxLayout(pnlClient);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    pnlTitle = new TPaintPanel(pnlClient, [this](QWidget& w) { PaintTitle(w); }, [this] { pnlTitleClick(); });
    pnlTitle->setObjectName(QStringLiteral("pnlTitle"));
    pnlTitle->setCursor(Qt::PointingHandCursor);
    row->addWidget(pnlTitle, 1);
    pnlButtons = new TPaintPanel(pnlClient, [this](QWidget& w) { PaintButtons(w); });
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    pnlButtons->setFixedWidth(50);
    row->addWidget(pnlButtons);
    // `left` is the x position inside the 50-pixel button panel. The two check buttons share x 3
    // and cover 3 to 23, and delete covers 26 to 46.
    auto makeButton = [this](const char* name, const QString& text, int left) {
        auto* b = new QToolButton(pnlButtons);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setAutoRaise(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setGeometry(left, 2, 20, 20);
        return b;
    };
    btnChecked = makeButton("btnChecked", QString::fromUtf8("\u2611"), 3);
    btnUnchecked = makeButton("btnUnchecked", QString::fromUtf8("\u2610"), 3);
    btnDelete = makeButton("btnDelete", QString::fromUtf8("\u2715"), 26);
    connect(btnChecked, &QToolButton::clicked, this, [this] { btnCheckedClick(); });
    connect(btnUnchecked, &QToolButton::clicked, this, [this] { btnUncheckedClick(); });
    connect(btnDelete, &QToolButton::clicked, this, [this] { btnDeleteClick(); });
}

void TMethodHeaderFrame::SetMethod(TBatchMethod* method) {
    Method = method;
    UpdateTitle();
}

void TMethodHeaderFrame::SetIndex(int value) {
    Index = value;
    UpdateTitle();
}

void TMethodHeaderFrame::SetExpanded(bool value) {
    Expanded = value;
    // Expanding changes the colours and the plus or minus sign but not the text, so repainting is
    // enough and UpdateTitle is not needed.
    pnlClient->update();
    pnlTitle->update();
    pnlButtons->update();
}

void TMethodHeaderFrame::UpdateTitle() {
    // With no method the previous title and button states remain.
    if (!Method) return;
    btnUnchecked->move(btnChecked->pos());
    // Just one of the two overlapping buttons shows at a time, chosen by the method's Active flag.
    btnChecked->setVisible(Method->Active);
    btnUnchecked->setVisible(!Method->Active);
    // The frame may be null; the title is then built with an empty summary and a kind count of 0.
    const TMethodTitle t = BuildMethodTitle(Index, Method->GetDisplayName(), Method->Description, Frame != nullptr,
                                            Frame ? Frame->GetSummary() : std::string(),
                                            Frame ? Frame->GetKindCount() : 0, Config().MainMethodDescription);
    Title = t.Text;
    Hint = t.Hint;
    pnlTitle->setToolTip(ToQ(Hint));
    pnlTitle->update();
    pnlButtons->update();
}

void TMethodHeaderFrame::ControlChanged() {
    // The title is refreshed before the owner is told, so a handler reads the current text.
    UpdateTitle();
    if (OnChange) OnChange(this);
}

// The button shows the present state, not the action: clicking the checked one switches the method
// off, and btnUncheckedClick does the reverse.
void TMethodHeaderFrame::btnCheckedClick() {
    if (!Method) return;
    Method->Active = false;
    pnlClient->update();
    ControlChanged();
}

void TMethodHeaderFrame::btnUncheckedClick() {
    if (!Method) return;
    Method->Active = true;
    pnlClient->update();
    ControlChanged();
}

void TMethodHeaderFrame::btnDeleteClick() {
    if (OnDelete) OnDelete(this);
}

void TMethodHeaderFrame::pnlTitleClick() {
    if (OnTitleClick) OnTitleClick(this);
}

THeaderColors TMethodHeaderFrame::Colors() const {
    // A missing method gets the inactive colours.
    return MethodHeaderColors(Method && Method->Active, TAppGuiHelper::IsDarkMode(), Expanded);
}

// Italic marks a method whose condition is active.
bool TMethodHeaderFrame::TitleItalic() const { return Method && Method->Condition.GetActive(); }

void TMethodHeaderFrame::PaintTitle(QWidget& panel) {
    QPainter p(&panel);
    const THeaderColors c = Colors();
    const int w = panel.width();
    const int h = panel.height();
    p.fillRect(panel.rect(), Rgb(c.Fill));
    QFont f = panel.font();
    f.setItalic(TitleItalic());
    p.setFont(f);
    p.setPen(Rgb(c.Text));
    const QFontMetrics fm(f);
    // Centres the line and converts to a baseline, which drawText expects. A height of 24 with a
    // font height of 16 and ascent of 12 gives 4 + 12 = 16.
    const int y = (h - fm.height()) / 2 + fm.ascent();
    p.drawText(Scaled(panel, 18), y, ToQ(Title));
    // The sign sits left of the title, which starts at 18 scaled pixels.
    p.drawText(Expanded ? Scaled(panel, 7) : Scaled(panel, 6), y, Expanded ? QStringLiteral("-") : QStringLiteral("+"));
    p.setPen(Rgb(c.Edge));
    // Draws the left, top and bottom edges. The right one is left to PaintButtons, so the two
    // panels together look like a single framed bar.
    p.drawLine(0, 0, 0, h - 1);
    p.drawLine(0, 0, w, 0);
    p.drawLine(0, h - 1, w, h - 1);
}

void TMethodHeaderFrame::PaintButtons(QWidget& panel) {
    QPainter p(&panel);
    const THeaderColors c = Colors();
    const int w = panel.width();
    const int h = panel.height();
    p.fillRect(panel.rect(), Rgb(c.Fill));
    p.setPen(Rgb(c.Edge));
    p.drawLine(0, 0, w, 0);
    // The right edge closes the frame begun in PaintTitle; w - 1 is the last visible column.
    p.drawLine(w - 1, 0, w - 1, h - 1);
    p.drawLine(0, h - 1, w, h - 1);
}

}  // namespace morv
