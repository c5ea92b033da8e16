/*
 * Lets the user edit one value as either a number or a tag pattern and writes it back on OK. The
 * constructor builds and connects the controls; target and options must be set before the first
 * show, when FormShow loads them. Pattern edits restart a short timer that refreshes the status
 * text, while key and mouse releases look up the tag at the caret, which the configuration frame
 * can then rewrite in place. Tag positions count characters but the edit counts UTF-16 units, so
 * they are converted both ways. Saved patterns stay in the list widget until OK stores them.
 */
#include "InsertTagWndU.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <Qsci/qsciscintilla.h>

#include "GuiHelper.h"
#include "InsertTagU.h"
#include "LinkLabel.h"
#include "MethodHeaderFrameU.h"
#include "PromptService.h"
#include "QtText.h"
#include "TagConfigFrameU.h"
#include "TextFieldValue.h"
#include "uConfig.h"

namespace morv {

namespace {

// Characters (code points) in the first `units` UTF-16 units of the text.
int CodePoints(const QString& text, int units) {
    int n = 0;
    // A surrogate pair counts once, through its high half: with one emoji before "<", 2 units give
    // 1 and 3 units give 2. Units past the end of the text are ignored.
    for (int i = 0; i < units && i < text.size(); ++i)
        if (!text.at(i).isLowSurrogate()) ++n;
    return n;
}

// The UTF-16 index of the character position (characters before it).
int Utf16Index(const QString& text, int codePoints) {
    int i = 0;
    // Steps over a surrogate pair as a whole, so position 1 after a leading emoji becomes index 2.
    for (int n = 0; n < codePoints && i < text.size(); ++n) i += text.at(i).isHighSurrogate() ? 2 : 1;
    // A lone high surrogate at the end would step one past the text, hence the limit.
    return std::min(i, static_cast<int>(text.size()));
}

// Enables every control of a panel; panels inside are walked, their own state is left alone.
void EnableControls(QWidget* panel, bool on) {
    for (QWidget* c : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // The exact class is compared, so only plain QWidget panels and scroll areas are walked. A
        // tab widget is switched as a whole, and Qt passes its disabled state on to its pages.
        if (c->metaObject() == &QWidget::staticMetaObject || qobject_cast<QScrollArea*>(c)) EnableControls(c, on);
        else c->setEnabled(on);
    }
}

QLabel* NewLabel(QWidget* parent, const char* name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// Makes a plain QWidget on purpose of EnableControls, which recognises a panel by exactly that
// class.
QWidget* NewPanel(QWidget* parent, const char* name) {
    auto* w = new QWidget(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

}  // namespace

TInsertTagWnd::TInsertTagWnd(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("TInsertTagWnd"));
    setWindowTitle(UIQ("inserttagwndu.caption", "Text field value"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    BuildNumericValue(*outer);
    BuildPattern(*outer);
    BuildStatus(*outer);
    ValidationTimer = new QTimer(this);
    ValidationTimer->setObjectName(QStringLiteral("ValidationTimer"));
    // Single shot with restart on every change: the check runs once the input has rested for 250
    // ms.
    ValidationTimer->setSingleShot(true);
    ValidationTimer->setInterval(250);
    // Needs the timer and all controls of the three Build steps above, since it connects to them
    // directly.
    ConnectControls();
    BuildPicker();
    setFixedSize(868, fullHeight_);
    TAppGuiHelper::RestoreWindowSize(*this);
}

void TInsertTagWnd::BuildNumericValue(QBoxLayout& outer) {
    rbNumericValue = new QRadioButton(UIQ("inserttagwndu.rbnumericvalue", "Numeric value"), this);
    rbNumericValue->setObjectName(QStringLiteral("rbNumericValue"));
    outer.addWidget(rbNumericValue);
    pnlNumericValue = NewPanel(this, "pnlNumericValue");
    auto* numRow = new QHBoxLayout(pnlNumericValue);
    numRow->setContentsMargins(18, 0, 0, 0);
    udNumericValue = new TUpDownEdit(pnlNumericValue, QStringLiteral("edtNumericValue"), 1, 999);
    udNumericValue->setObjectName(QStringLiteral("udNumericValue"));
    edtNumericValue = udNumericValue->Edit;
    // Three digits are enough for the upper limit of 999.
    edtNumericValue->setMaxLength(3);
    edtNumericValue->setText(QStringLiteral("1"));
    udNumericValue->setFixedWidth(90);
    numRow->addWidget(udNumericValue);
    numRow->addStretch(1);
    outer.addWidget(pnlNumericValue);
}

void TInsertTagWnd::BuildPattern(QBoxLayout& outer) {
    rbPattern = new QRadioButton(UIQ("inserttagwndu.rbpattern", "Pattern"), this);
    rbPattern->setObjectName(QStringLiteral("rbPattern"));
    outer.addWidget(rbPattern);
    pnlPattern = NewPanel(this, "pnlPattern");
    auto* pat = new QVBoxLayout(pnlPattern);
    pat->setContentsMargins(18, 0, 0, 0);
    edtPattern = new QLineEdit(pnlPattern);
    edtPattern->setObjectName(QStringLiteral("edtPattern"));
    // The filter reports key and mouse releases, from which the tag at the caret is looked up
    // again.
    edtPattern->installEventFilter(this);
    pat->addWidget(edtPattern);
    pnlRegex = NewPanel(pnlPattern, "pnlRegex");
    auto* rx = new QHBoxLayout(pnlRegex);
    rx->setContentsMargins(0, 0, 0, 0);
    chkUseRegularExpressions =
        new QCheckBox(UIQ("inserttagwndu.chkuseregularexpressions", "Use regular expressions"), pnlRegex);
    chkUseRegularExpressions->setObjectName(QStringLiteral("chkUseRegularExpressions"));
    lblRegexHelp = new TLinkLabel(UIQ("inserttagwndu.lblregexhelp", "Help with regular expressions"), pnlRegex);
    lblRegexHelp->setObjectName(QStringLiteral("lblRegexHelp"));
    lblRegexHelp->OnClick = [] { TAppGuiHelper::OpenHelpPage("regular_expresions"); };
    if (TAppGuiHelper::IsDarkMode()) lblRegexHelp->SetLinkColor(palette().color(QPalette::WindowText), true);
    rx->addWidget(chkUseRegularExpressions);
    rx->addWidget(lblRegexHelp);
    rx->addStretch(1);
    pat->addWidget(pnlRegex);

    pcPatterns = new QTabWidget(pnlPattern);
    pcPatterns->setObjectName(QStringLiteral("pcPatterns"));
    BuildTagBuilderTab();
    BuildSavedPatternsTab();
    pat->addWidget(pcPatterns, 1);
    outer.addWidget(pnlPattern, 1);
}

void TInsertTagWnd::BuildTagBuilderTab() {
    tsTagBuilder = NewPanel(pcPatterns, "tsTagBuilder");
    auto* builder = new QHBoxLayout(tsTagBuilder);
    auto* left = new QVBoxLayout();
    lblTags = NewLabel(tsTagBuilder, "lblTags", UIQ("inserttagwndu.lbltags", "Tags:"));
    pnlTags = NewPanel(tsTagBuilder, "pnlTags");
    // The layout stays empty here; BuildPicker reaches it through layout() and adds the picker.
    // The configuration panel below works the same way.
    new QVBoxLayout(pnlTags);
    pnlTags->layout()->setContentsMargins(0, 0, 0, 0);
    left->addWidget(lblTags);
    left->addWidget(pnlTags, 1);
    auto* right = new QVBoxLayout();
    lblTagConfig = NewLabel(tsTagBuilder, "lblTagConfig", UIQ("inserttagwndu.lbltagconfig", "Tag configuration:"));
    pnlTagConfig = NewPanel(tsTagBuilder, "pnlTagConfig");
    new QVBoxLayout(pnlTagConfig);
    pnlTagConfig->layout()->setContentsMargins(0, 0, 0, 0);
    pnlTagConfig->setMinimumWidth(300);
    right->addWidget(lblTagConfig);
    right->addWidget(pnlTagConfig, 1);
    builder->addLayout(left, 3);
    builder->addLayout(right, 2);
    // Label and panel stay hidden until FindTagAtCaret finds a tag.
    lblTagConfig->setVisible(false);
    pnlTagConfig->setVisible(false);
    pcPatterns->addTab(tsTagBuilder, UIQ("inserttagwndu.tstagbuilder", "Tag builder"));
}

void TInsertTagWnd::BuildSavedPatternsTab() {
    tsSavedPatterns = NewPanel(pcPatterns, "tsSavedPatterns");
    auto* saved = new QVBoxLayout(tsSavedPatterns);
    QWidget* pnlSavedPatternsButtons = NewPanel(tsSavedPatterns, "pnlSavedPatternsButtons");
    auto* sb = new QHBoxLayout(pnlSavedPatternsButtons);
    sb->setContentsMargins(0, 0, 0, 0);
    btnAdd = new QPushButton(UIQ("inserttagwndu.btnadd", "Add"), pnlSavedPatternsButtons);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    sb->addWidget(btnAdd);
    sb->addStretch(1);
    saved->addWidget(pnlSavedPatternsButtons);
    lstPatterns = new QListWidget(tsSavedPatterns);
    lstPatterns->setObjectName(QStringLiteral("lstPatterns"));
    lstPatterns->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Dragging reorders the rows in the widget itself, and Patterns() later reads them in that
    // order.
    lstPatterns->setDragDropMode(QAbstractItemView::InternalMove);
    // Without this policy the list would not emit the signal that opens the Remove menu.
    lstPatterns->setContextMenuPolicy(Qt::CustomContextMenu);
    saved->addWidget(lstPatterns, 1);
    PopupSavedPatterns = new QMenu(this);
    PopupSavedPatterns->setObjectName(QStringLiteral("PopupSavedPatterns"));
    mniSavedPatternsRemove = PopupSavedPatterns->addAction(UIQ("inserttagwndu.mnisavedpatternsremove", "Remove"));
    mniSavedPatternsRemove->setObjectName(QStringLiteral("mniSavedPatternsRemove"));
    pcPatterns->addTab(tsSavedPatterns, UIQ("inserttagwndu.tssavedpatterns", "Saved patterns"));
}

void TInsertTagWnd::BuildStatus(QBoxLayout& outer) {
    pnlStatus = NewPanel(this, "pnlStatus");
    auto* status = new QHBoxLayout(pnlStatus);
    status->setContentsMargins(0, 4, 0, 0);
    lblStatus = NewLabel(pnlStatus, "lblStatus", QString());
    QPalette sp = lblStatus->palette();
    // Falls back to a fixed red when no valid error colour is set.
    sp.setColor(QPalette::WindowText, ItemErrorColor.isValid() ? ItemErrorColor : QColor(0xFF, 0x1B, 0x25));
    lblStatus->setPalette(sp);
    status->addWidget(lblStatus, 1);
    btnOK = new QPushButton(UIQ("inserttagwndu.btnok", "OK"), pnlStatus);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(UIQ("inserttagwndu.btncancel", "Cancel"), pnlStatus);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    status->addWidget(btnOK);
    status->addWidget(btnCancel);
    outer.addWidget(pnlStatus);
}

void TInsertTagWnd::ConnectControls() {
    connect(ValidationTimer, &QTimer::timeout, this, [this] { ValidationTimerTimer(); });
    // Both radio buttons emit toggled when the choice switches, one going off and one on. Acting
    // on the one going on runs RadioChange once per switch.
    connect(rbNumericValue, &QRadioButton::toggled, this, [this](bool on) {
        if (on) RadioChange();
    });
    connect(rbPattern, &QRadioButton::toggled, this, [this](bool on) {
        if (on) RadioChange();
    });
    // textChanged also fires for setText from code, so a saved pattern or a rewritten tag is
    // validated like typed text.
    connect(edtPattern, &QLineEdit::textChanged, this, [this] { RestartValidation(); });
    connect(chkUseRegularExpressions, &QCheckBox::toggled, this, [this] { chkUseRegularExpressionsClick(); });
    connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    connect(lstPatterns, &QListWidget::itemClicked, this, [this] { lstPatternsClick(); });
    connect(lstPatterns, &QListWidget::itemDoubleClicked, this, [this] { lstPatternsDblClick(); });
    // A scroll area reports this position in viewport coordinates, so the viewport has to do the
    // mapping to the screen.
    connect(lstPatterns, &QListWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupSavedPatterns->popup(lstPatterns->viewport()->mapToGlobal(p)); });
    connect(mniSavedPatternsRemove, &QAction::triggered, this, [this] { mniSavedPatternsRemoveClick(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    // Cancel leaves the target, the caller's check box and the stored patterns as they were.
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

void TInsertTagWnd::BuildPicker() {
    // The embedded picker and builder.
    InsertTag = new TInsertTag(this);
    InsertTag->TargetEdit = edtPattern;
    pnlTags->layout()->addWidget(InsertTag);
    InsertTag->SetActivePageIndex(0);
    TagConfig = new TTagConfigFrame(this);
    pnlTagConfig->layout()->addWidget(TagConfig);
    TagConfig->OnChange = [this](QWidget*) { TagConfigGridChanged(); };
    FillPatterns(Config().Patterns);
}

// The fields are set before ShowModal because FormShow reads them on the first show only, so one
// instance serves one edit. A null regexCheckBox also hides the regex option. The new text is
// already in the edit when this returns true.
bool TInsertTagWnd::EditTextField(QLineEdit* edit, bool allowNumeric, QCheckBox* regexCheckBox) {
    TargetEdit = edit;
    ShowRegexOption = regexCheckBox != nullptr;
    AllowNumeric = allowNumeric;
    RegexCheckBox = regexCheckBox;
    return Prompts().ShowModal(*this) == mrOK;
}

// Works without a target edit: the pattern goes straight into edtPattern and is read back after
// OK. On any other result both pattern and isRegex keep the caller's values. When the option is
// not offered, OK sets isRegex to false.
bool TInsertTagWnd::AskPattern(QWidget* owner, const std::string& caption, std::string& pattern, bool showRegex,
                               bool& isRegex) {
    TInsertTagWnd wnd(owner);
    if (!caption.empty()) wnd.setWindowTitle(ToQ(caption));
    wnd.ShowRegexOption = showRegex;
    wnd.edtPattern->setText(ToQ(pattern));
    if (Prompts().ShowModal(wnd) != mrOK) return false;
    pattern = FromQ(wnd.edtPattern->text());
    isRegex = showRegex && wnd.chkUseRegularExpressions->isChecked();
    return true;
}

// Clearing the list also drops its selection and current row, so a caller that needs one must set
// it again.
void TInsertTagWnd::FillPatterns(const std::vector<std::string>& patterns) {
    lstPatterns->clear();
    for (const std::string& p : patterns) lstPatterns->addItem(ToQ(p));
}

std::vector<std::string> TInsertTagWnd::Patterns() const {
    std::vector<std::string> out;
    for (int i = 0; i < lstPatterns->count(); ++i) out.push_back(FromQ(lstPatterns->item(i)->text()));
    return out;
}

void TInsertTagWnd::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A dialog can get further show events, for example after being hidden; loading again would
    // overwrite what the user has typed.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TInsertTagWnd::FormShow() {
    TAppGuiHelper::AdjustButtons(*this);
    std::string value;
    if (TargetEdit) value = FromQ(TargetEdit->text());
    else if (TargetCodeEditor) value = FromQ(TargetCodeEditor->text());
    if (!AllowNumeric) {
        // The height is cut by the size hints of the two hidden rows: hints of 20 and 24 make the
        // dialog 44 lower than fullHeight_.
        const int shrink = rbNumericValue->sizeHint().height() + pnlNumericValue->sizeHint().height();
        rbNumericValue->setVisible(false);
        pnlNumericValue->setVisible(false);
        setFixedSize(width(), fullHeight_ - shrink);
    }
    if (AllowNumeric && TTextFieldValue::IsNumericValue(value)) {
        // Checking the button runs RadioChange through its signal, which enables the matching
        // panel before the focus is set.
        rbNumericValue->setChecked(true);
        edtNumericValue->setText(QString::number(TTextFieldValue::NumericPosition(value)));
        edtNumericValue->setFocus();
    } else {
        rbPattern->setChecked(true);
        // An empty value must not clear the edit, since AskPattern may have filled it before the
        // show.
        if (!value.empty()) edtPattern->setText(ToQ(value));
        edtPattern->setFocus();
    }
    if (!ShowRegexOption) pnlRegex->setVisible(false);
    if (RegexCheckBox) chkUseRegularExpressions->setChecked(RegexCheckBox->isChecked());
    // Called directly because setChecked emits nothing when the state stays the same; the help
    // link still has to be shown or hidden.
    chkUseRegularExpressionsClick();
}

// The radio buttons lie outside both panels, so they stay usable. Validation restarts because the
// status depends on which button is checked.
void TInsertTagWnd::RadioChange() {
    EnableControls(pnlNumericValue, rbNumericValue->isChecked());
    EnableControls(pnlPattern, rbPattern->isChecked());
    RestartValidation();
}

// Every call starts the wait afresh: changes at 0, 100 and 200 ms lead to one check at about 450
// ms.
void TInsertTagWnd::RestartValidation() {
    ValidationTimer->stop();
    ValidationTimer->start();
}

void TInsertTagWnd::ValidationTimerTimer() {
    ValidationTimer->stop();
    // The check box counts only while its option is offered; a hidden one is treated as off.
    const bool useRegex = ShowRegexOption && chkUseRegularExpressions->isChecked();
    lblStatus->setText(ToQ(TTextFieldValue::PatternStatus(FromQ(edtPattern->text()), rbPattern->isChecked(), useRegex)));
}

void TInsertTagWnd::chkUseRegularExpressionsClick() {
    lblRegexHelp->setVisible(chkUseRegularExpressions->isChecked());
    RestartValidation();
}

int TInsertTagWnd::PatternCaret() const { return CodePoints(edtPattern->text(), edtPattern->cursorPosition()); }

// A selection means no current tag. TagStart and TagLength then keep old values, which is harmless
// because TagConfigGridChanged stops on an empty CurrentTag.
void TInsertTagWnd::UpdateTagConfig() {
    if (edtPattern->hasSelectedText()) {
        CurrentTag.clear();
        lblTagConfig->setVisible(false);
        pnlTagConfig->setVisible(false);
    } else {
        FindTagAtCaret(PatternCaret());
    }
    TagConfig->LoadTag(CurrentTag);
}

// Start and length are in characters and hold only for the present text, so the lookup must be
// repeated after the text changes.
void TInsertTagWnd::FindTagAtCaret(int caret) {
    const TTagAtCaret t = TTextFieldValue::FindTagAtCaret(FromQ(edtPattern->text()), caret);
    CurrentTag = t.CurrentTag;
    TagStart = t.TagStart;
    TagLength = t.TagLength;
    lblTagConfig->setVisible(!CurrentTag.empty());
    pnlTagConfig->setVisible(!CurrentTag.empty());
}

void TInsertTagWnd::TagConfigGridChanged() {
    const std::string built = TagConfig->TagText;
    // There is nothing to replace without a current tag or a built text, and an unchanged tag
    // would only reset the caret.
    if (edtPattern->hasSelectedText() || built.empty() || CurrentTag.empty() || built == CurrentTag) return;
    const std::string text = TTextFieldValue::ReplaceTag(FromQ(edtPattern->text()), TagStart, TagLength, built);
    edtPattern->setText(ToQ(text));
    // setText moves the cursor to the end, so it is put back at the tag. With an emoji before the
    // tag, TagStart 1 becomes index 2.
    edtPattern->setCursorPosition(Utf16Index(edtPattern->text(), TagStart));
    // One character past the start lies inside the tag, so the lookup picks up its new text and
    // length for the next change.
    FindTagAtCaret(TagStart + 1);
}

void TInsertTagWnd::btnAddClick() {
    std::vector<std::string> patterns = Patterns();
    // AddSavedPattern changes the copy; the list is refilled only when it reports success.
    if (TTextFieldValue::AddSavedPattern(patterns, FromQ(edtPattern->text()))) FillPatterns(patterns);
}

void TInsertTagWnd::lstPatternsClick() {
    QListWidgetItem* item = lstPatterns->currentItem();
    if (item && !item->text().isEmpty()) edtPattern->setText(item->text());
}

void TInsertTagWnd::lstPatternsDblClick() {
    // Loads the pattern before accepting. The list is usable only while the pattern button is
    // checked, so OK takes this text as the value.
    lstPatternsClick();
    btnOKClick();
}

void TInsertTagWnd::MovePattern(int from, int to) {
    std::vector<std::string> patterns = Patterns();
    if (!TTextFieldValue::MoveSavedPattern(patterns, from, to)) return;
    FillPatterns(patterns);
    // FillPatterns has dropped the current row, so the moved pattern is made current at its new
    // place.
    lstPatterns->setCurrentRow(to);
}

void TInsertTagWnd::mniSavedPatternsRemoveClick() {
    // Deleting an item also takes it out of the list widget; selectedItems returns a separate
    // list, so the loop is not disturbed.
    for (QListWidgetItem* item : lstPatterns->selectedItems()) delete item;
}

void TInsertTagWnd::btnOKClick() {
    // Additions, removals and reordering reach the settings here and nowhere else in the dialog.
    Config().Patterns = Patterns();
    Config().Save();
    std::string value;
    if (rbNumericValue->isChecked()) value = FromQ(edtNumericValue->text());
    else if (rbPattern->isChecked()) value = FromQ(edtPattern->text());
    if (RegexCheckBox) RegexCheckBox->setChecked(chkUseRegularExpressions->isChecked());
    if (TargetEdit) TargetEdit->setText(ToQ(value));
    else if (TargetCodeEditor) TargetCodeEditor->setText(ToQ(value));
    done(mrOK);
}

// Escape and the window's close button also end here, through QDialog::reject, so the size is
// saved and the pending check stopped however the dialog closes.
void TInsertTagWnd::done(int r) {
    ValidationTimer->stop();
    TAppGuiHelper::SaveWindowSize(*this);
    QDialog::done(r);
}

void TInsertTagWnd::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        InsertTag->Help1Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TInsertTagWnd::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edtPattern && (event->type() == QEvent::KeyRelease || event->type() == QEvent::MouseButtonRelease)) {
        // The base result is passed on so that the edit still gets the event. By the time of a
        // release, the press has already moved the caret.
        const bool handled = QDialog::eventFilter(watched, event);
        UpdateTagConfig();
        return handled;
    }
    return QDialog::eventFilter(watched, event);
}

// Returns a reference to one shared function, so assigning to it replaces the dialog for later
// callers. The default is set up on the first call.
std::function<bool(QWidget*, TPatternRequest&)>& PatternDialog() {
    static std::function<bool(QWidget*, TPatternRequest&)> dialog = [](QWidget* owner, TPatternRequest& request) {
        return TInsertTagWnd::AskPattern(owner, request.Title, request.Pattern, request.ShowRegex, request.IsRegex);
    };
    return dialog;
}

}  // namespace morv
