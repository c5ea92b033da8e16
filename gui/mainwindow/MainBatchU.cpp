// The main window's test and batch road: auto test, the test and real runs through the
// window runner, the batch settings around the list (mode, output folder, pair renaming,
// collision rule), the status bar and the result and errors panels.
#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <utility>

#include "AddDirU.h"
#include "BatchList.h"
#include "BatchMethod_OutputFolder.h"
#include "BatchResultFrameU.h"
#include "BatchRoad.h"
#include "BatchRunnerGui.h"
#include "ElidedButtons.h"
#include "ErrorsFrameU.h"
#include "GuiHelper.h"
#include "ItemListCommands.h"
#include "ItemsListHelper.h"
#include "ItemsThumbnailGridHelper.h"
#include "MainLayoutU.h"
#include "MainU.h"
#include "MethodList.h"
#include "NameCollisionRule.h"
#include "NameCollisionRuleU.h"
#include "PreRenamingU.h"
#include "ProgressU.h"
#include "PromptService.h"
#include "QtText.h"
#include "column.h"
#include "lang.h"
#include "uConfig.h"

namespace morv {

namespace {

// A bar field is never narrower than its text (or hint), up to a cap, so a narrow window
// squeezes the list instead of the field.
void FitFieldToText(QLineEdit* edit, int least, int cap) {
    // Null is accepted, so callers need not test their widgets first. An empty field is measured
    // by its placeholder, which keeps the hint readable.
    if (!edit) return;
    const QString text = edit->text().isEmpty() ? edit->placeholderText() : edit->text();
    // Two average characters and 8 pixels are added to the text's width. With a text of 200 pixels
    // and an average character of 7, wanted is 200 + 14 + 8 = 222. Limits of 120 and 320 leave
    // that as it is, while a wanted width of 400 becomes 320.
    const int wanted = edit->fontMetrics().horizontalAdvance(text) + 2 * edit->fontMetrics().averageCharWidth() + 8;
    edit->setMinimumWidth(std::clamp(wanted, least, cap));
}

// Interval of StartBatchTimer in milliseconds. RestartAutoTest begins it anew at each change, so
// fast typing ends in one test run instead of one for each key.
constexpr int kAutoTestDelayMs = 400;

// A null color gives the label an empty palette, which makes it inherit its parent's colors again.
// Copying the present palette back would keep an earlier error color.
void SetTextColor(QLabel* label, const QColor* color) {
    QPalette p = label->palette();
    if (color)
        p.setColor(QPalette::WindowText, *color);
    else
        p = QPalette();
    label->setPalette(p);
}

// A status-bar label that reacts to a click.
class TStatusLabel : public QLabel {
public:
    explicit TStatusLabel(QWidget* parent) : QLabel(parent) {}
    // May stay empty; a click then does nothing beyond QLabel's own handling.
    std::function<void()> OnClick;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        QLabel::mouseReleaseEvent(event);
        if (OnClick) OnClick();
    }
};

// Runs its function once the events are handled when a watched widget was resized or its
// layout asked to redo (not within the layout's own pass, which it may change).
class TRelayoutWatch : public QObject {
public:
    TRelayoutWatch(QObject* parent, std::function<void()> changed) : QObject(parent), changed_(std::move(changed)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Events that arrive while a call is pending are absorbed by it, so a burst of resizes and
        // layout requests leads to one call of changed_.
        if ((event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest) && !pending_) {
            pending_ = true;
            // With this as the context object, the queued call is dropped if the watch is
            // destroyed first.
            QTimer::singleShot(0, this, [this] {
                // Cleared before the call, so that layout changes made by changed_ itself can
                // queue another pass. The function must therefore settle: FitBatchBar returns
                // without moving anything once the bar is right.
                pending_ = false;
                changed_();
            });
        }
        // The event is only observed; the base class lets it go on to the watched widget.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> changed_;
    bool pending_ = false;
};

// The panel starts hidden and empty, with a layout that later takes a frame. ShowErrorsPanel and
// ShowBatchResult rely on that layout being there.
QWidget* BottomPanel(QWidget* parent, const char* name) {
    auto* p = new QWidget(parent);
    p->setObjectName(QString::fromLatin1(name));
    auto* l = new QVBoxLayout(p);
    l->setContentsMargins(0, 0, 0, 0);
    p->setVisible(false);
    return p;
}

}  // namespace

// The order matters: the connecting step comes last because it uses the edits, buttons and menus
// the earlier steps create. Texts and check marks set while building therefore do not reach the
// handlers.
void TMorvMain::BuildBatchControls(QWidget* centerPanel) {
    BuildResultPanels(centerPanel);
    BuildBatchSettings();
    BuildItemModeButtons();
    BuildStatusBar();
    ConnectBatchControls();
}

// Result and errors panels under the item list.
void TMorvMain::BuildResultPanels(QWidget* centerPanel) {
    pnlErrors = BottomPanel(centerPanel, "pnlErrors");
    pnlLastResult = BottomPanel(centerPanel, "pnlLastResult");
    // With another kind of layout the panels still exist as children of the center panel but are
    // not placed by it.
    if (auto* v = qobject_cast<QVBoxLayout*>(centerPanel->layout())) {
        v->addWidget(pnlErrors);
        v->addWidget(pnlLastResult);
    }
}

// Batch settings beside the start button.
void TMorvMain::BuildBatchSettings() {
    // May be null when the layout is of another kind. The controls are created all the same, since
    // other methods use them without a test; only placing them in the row is skipped.
    auto* row = qobject_cast<QHBoxLayout*>(pnlBatchRow->layout());
    auto tool = [this](const char* name, const QString& text) {
        auto* b = new QToolButton(pnlBatch);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        return b;
    };
    auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, pnlBatch);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    lblBatchMode = label("lblBatchMode", UIQ("mainu.lblbatchmode", "Batch mode:"));
    lblOutputFolder = label("lblOutputFolder", UIQ("mainu.lbloutputfolder", "Output folder:"));
    btnOutputFolderSelect = tool("btnOutputFolderSelect", QStringLiteral("..."));
    btnOutputFolderSelect->setToolTip(ToQ(lang::txtselectfolder()));
    btnOutputFolderTags = tool("btnOutputFolderTags", QStringLiteral("<>"));
    mniPairRenaming = tool("mniPairRenaming", UIQ("mainu.mnipairrenaming", "Pair renaming"));
    mniPairRenaming->setCheckable(true);
    lblToolbarNameCollisionRule =
        label("lblToolbarNameCollisionRule", UIQ("mainu.lbltoolbarnamecollisionrule", "Name collision rule"));
    // Kept hidden and not placed in the row: its text serves as the caption that UpdateStatusBar
    // and PreRenamingSource read.
    lblToolbarNameCollisionRule->setVisible(false);
    pnlNameCollision = new QWidget(pnlBatch);
    pnlNameCollision->setObjectName(QStringLiteral("pnlNameCollision"));
    auto* collision = new QHBoxLayout(pnlNameCollision);
    collision->setContentsMargins(0, 0, 0, 0);
    // Must come before the row is filled, which puts pnlNameCollisionRuleSettings into the
    // collision group.
    BuildCollisionRuleSettings();
    AutoRefresh = tool("AutoRefresh", UIQ("mainu.autorefresh", "Auto test"));
    AutoRefresh->setCheckable(true);
    // Auto test starts switched on, so the manual test button below starts hidden.
    // AutoRefreshClick keeps the two opposite from then on.
    AutoRefresh->setChecked(true);
    mniTestNames = tool("mniTestNames", UIQ("mainu.mnitestnames", "Test names"));
    mniTestNames->setVisible(false);
    if (row) {
        row->insertWidget(0, lblBatchMode);
        // Positions are looked up again after insertions because each one shifts what follows. If
        // the mode box was at 0, the label put before it moves it to 1, and the folder label goes
        // to 2.
        int at = row->indexOf(cbBatchMode) + 1;
        row->insertWidget(at++, lblOutputFolder);
        at = row->indexOf(edtOutputFolder) + 1;
        row->insertWidget(at++, btnOutputFolderSelect);
        row->insertWidget(at++, btnOutputFolderTags);
        row->insertWidget(at++, mniPairRenaming);
        // The position is taken before the button leaves the row, so the group that now holds it
        // lands in the same place. Having button and settings in one widget lets FitBatchBar move
        // them together.
        at = row->indexOf(btnNameCollisionRule);
        row->removeWidget(btnNameCollisionRule);
        collision->addWidget(btnNameCollisionRule);
        collision->addWidget(pnlNameCollisionRuleSettings);
        row->insertWidget(at++, pnlNameCollision);
        row->insertStretch(at++, 0);  // what the hidden output folder leaves
        row->insertWidget(at++, AutoRefresh);
        row->insertWidget(at++, mniTestNames);
    }
}

// The collision rule's separator, pattern and start edits, each after its label.
void TMorvMain::BuildCollisionRuleSettings() {
    pnlNameCollisionRuleSettings = new QWidget(pnlBatch);
    pnlNameCollisionRuleSettings->setObjectName(QStringLiteral("pnlNameCollisionRuleSettings"));
    auto* rule = new QHBoxLayout(pnlNameCollisionRuleSettings);
    rule->setContentsMargins(0, 0, 0, 0);
    // The last two parameters are references to the window's own pointers, so the helper both
    // creates the widgets and stores them in the members.
    auto ruleEdit = [&](const char* labelName, const QString& caption, const char* name, QLabel*& l, QLineEdit*& e) {
        l = new QLabel(caption, pnlNameCollisionRuleSettings);
        l->setObjectName(QString::fromLatin1(labelName));
        e = new QLineEdit(pnlNameCollisionRuleSettings);
        e->setObjectName(QString::fromLatin1(name));
        // The same limit as the cap ConnectBatchControls passes to FitFieldToText, so the minimum
        // width cannot exceed the maximum.
        e->setMaximumWidth(90);
        rule->addWidget(l);
        rule->addWidget(e);
    };
    ruleEdit("lblNameCollisionRuleSeparator", UIQ("mainu.lblnamecollisionruleseparator", "Separator:"),
             "mnuNameCollisionRuleSeparator", lblNameCollisionRuleSeparator, mnuNameCollisionRuleSeparator);
    ruleEdit("lblNameCollisionRulePattern", UIQ("mainu.lblnamecollisionrulepattern", "Pattern:"),
             "mnuNameCollisionRulePattern", lblNameCollisionRulePattern, mnuNameCollisionRulePattern);
    ruleEdit("lblNameCollisionRuleStart", UIQ("mainu.lblnamecollisionrulestart", "Start:"),
             "mnuNameCollisionRuleStart", lblNameCollisionRuleStart, mnuNameCollisionRuleStart);
}

void TMorvMain::BuildItemModeButtons() {
    // The two item lists, at the left of the list header; the pressed one is shown. They
    // take the room their captions need when there is some, but do not widen the window.
    if (auto* header = qobject_cast<QHBoxLayout*>(pnlListMenu->layout())) {
        auto* modes = new QWidget(pnlListMenu);
        modes->setObjectName(QStringLiteral("pnlItemModes"));
        // An explicit minimum overrides the one the inner layout would ask for, which would follow
        // the captions. It is 1 because Qt takes 0 as not set.
        modes->setMinimumWidth(1);
        auto* modeRow = new QHBoxLayout(modes);
        modeRow->setContentsMargins(0, 0, 0, 0);
        modeRow->setSpacing(2);
        // Iterates over the addresses of the members, so each new button is stored in its member
        // and the address tells which of the two is being built. The captions come later, from
        // UpdateBatchModeControls.
        for (QToolButton** b : {&btnFileMode, &btnFolderMode}) {
            *b = new TElidedToolButton(modes, 20);
            (*b)->setMinimumWidth(4 * (*b)->fontMetrics().averageCharWidth());
            (*b)->setObjectName(b == &btnFileMode ? QStringLiteral("btnFileMode") : QStringLiteral("btnFolderMode"));
            (*b)->setCheckable(true);
            (*b)->setAutoRaise(true);
            modeRow->addWidget(*b);
        }
        header->insertWidget(0, modes);
        btnFileMode->setChecked(true);
        connect(btnFileMode, &QToolButton::clicked, this, [this] { Guarded([this] { btnFileModeClick(); }); });
        connect(btnFolderMode, &QToolButton::clicked, this, [this] { Guarded([this] { btnFolderModeClick(); }); });
    }
}

// Status bar.
void TMorvMain::BuildStatusBar() {
    // Labels appear in the bar from left to right in the order of these calls.
    auto status = [this](const char* name) {
        auto* l = new TStatusLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setContentsMargins(4, 0, 12, 0);
        statusBar()->addWidget(l);
        return l;
    };
    lblStatusItemCount = status("lblStatusItemCount");
    lblStatusErrors = status("lblStatusErrors");
    lblStatusStatus = status("lblStatusStatus");
    // Held in a local first because OnClick belongs to TStatusLabel, a type known only inside this
    // source file.
    auto* lastResult = status("lblStatusLastResult");
    lastResult->setText(UIQ("mainu.lblstatuslastresult", "Last result"));
    lastResult->setCursor(Qt::PointingHandCursor);
    // Hidden until there is a result. ShowLastResultPanel shows it with the panel and leaves it
    // when the panel is closed, so a click can bring the result back.
    lastResult->setVisible(false);
    lastResult->OnClick = [this] { lblStatusLastResultClick(); };
    lblStatusLastResult = lastResult;
    auto* pair = status("lblStatusPairrenaming");
    pair->setCursor(Qt::PointingHandCursor);
    pair->OnClick = [this] { lblStatusPairrenamingClick(); };
    lblStatusPairrenaming = pair;
    auto* collisionStatus = status("lblStatusNameCollisionRule");
    collisionStatus->setCursor(Qt::PointingHandCursor);
    collisionStatus->OnClick = [this] { tbSmallMenuNameCollisionClick(); };
    lblStatusNameCollisionRule = collisionStatus;
    PopupStatusPairRenaming = new QMenu(this);
    PopupStatusPairRenaming->setObjectName(QStringLiteral("PopupStatusPairRenaming"));
    // The two entries are not in an exclusive group, and a click toggles the clicked one by
    // itself. PopupStatusPairRenamingPopup sets both marks from the configuration each time before
    // the menu opens.
    mniStatusPairRenamingEnabled = PopupStatusPairRenaming->addAction(ToQ(lang::txtenabled()));
    mniStatusPairRenamingEnabled->setCheckable(true);
    mniStatusPairRenamingDisabled = PopupStatusPairRenaming->addAction(ToQ(lang::txtdisabled()));
    mniStatusPairRenamingDisabled->setCheckable(true);
    connect(PopupStatusPairRenaming, &QMenu::aboutToShow, this, [this] { PopupStatusPairRenamingPopup(); });
    connect(mniStatusPairRenamingEnabled, &QAction::triggered, this, [this] { mniStatusPairRenamingEnabledClick(); });
    connect(mniStatusPairRenamingDisabled, &QAction::triggered, this,
            [this] { mniStatusPairRenamingDisabledClick(); });
}

// The handlers of the batch controls; the output folder and the rule's edits fit their texts.
void TMorvMain::ConnectBatchControls() {
    StartBatchTimer->setInterval(kAutoTestDelayMs);
    StartBatchTimer->setTimerType(Qt::PreciseTimer);  // not early: the delay counts from the last change
    // The timer repeats by nature; StartBatchTimerTimer stops it first thing, which makes each
    // start count for one run.
    connect(StartBatchTimer, &QTimer::timeout, this, [this] { Guarded([this] { StartBatchTimerTimer(); }); });
    connect(btnStartBatch, &QPushButton::clicked, this, [this] { Guarded([this] { btnStartBatchClick(); }); });
    connect(mniTestNames, &QToolButton::clicked, this, [this] { Guarded([this] { mniTestNamesClick(); }); });
    connect(AutoRefresh, &QToolButton::clicked, this, [this] { Guarded([this] { AutoRefreshClick(AutoRefresh); }); });
    connect(cbBatchMode, &QComboBox::currentIndexChanged, this, [this](int) { Guarded([this] { cbBatchModeSelect(); }); });
    // textChanged also fires for setText, so a folder picked in a dialog reaches
    // edtOutputFolderChange just as typing does. Code that must not restart the test blocks the
    // signals, as UpdateBatchModeControls does.
    connect(edtOutputFolder, &QLineEdit::textChanged, this, [this] {
        FitFieldToText(edtOutputFolder, 120, 320);
        edtOutputFolderChange();
    });
    // The width follows textChanged, so it is also right after UpdateCollisionRuleControls fills
    // the edits from code.
    for (QLineEdit* e : {mnuNameCollisionRuleSeparator, mnuNameCollisionRulePattern, mnuNameCollisionRuleStart}) {
        FitFieldToText(e, 40, 90);
        connect(e, &QLineEdit::textChanged, this, [e] { FitFieldToText(e, 40, 90); });
    }
    FitFieldToText(edtOutputFolder, 120, 320);
    connect(btnOutputFolderSelect, &QToolButton::clicked, this, [this] { btnOutputFolderSelectClick(); });
    connect(btnOutputFolderTags, &QToolButton::clicked, this, [this] { btnOutputFolderTagsClick(); });
    connect(mniPairRenaming, &QToolButton::clicked, this, [this] { mniPairRenamingClick(); });
    connect(mnNameCollisionRule, &QMenu::triggered, this, [this](QAction* chosen) {
        // Makes the menu behave like radio buttons. Clicking the rule that is already checked
        // would have unchecked it, and this loop checks it again. setChecked does not emit
        // triggered, so the handler does not call itself.
        for (QAction* a : mnNameCollisionRule->actions()) a->setChecked(a == chosen);
        mnNameCollisionRuleChange();
    });
    // The bar is fitted again whenever its width or what its rows need changes.
    auto* watch = new TRelayoutWatch(pnlBatch, [this] { FitBatchBar(); });
    // The panel reports changes of its width; the row and the group's widgets report changed
    // needs, such as rule edits that appear or a longer button text. The watch is owned by
    // pnlBatch.
    for (QWidget* w : {pnlBatch, pnlBatchRow, pnlNameCollision, pnlNameCollisionRuleSettings}) w->installEventFilter(watch);
    // textEdited fires for the user's typing only. Values written into the edits by
    // UpdateCollisionRuleControls thus neither go back to the manager nor restart the test.
    connect(mnuNameCollisionRuleSeparator, &QLineEdit::textEdited, this, [this] { mnuNameCollisionRuleSeparatorChange(); });
    connect(mnuNameCollisionRulePattern, &QLineEdit::textEdited, this, [this] { mnuNameCollisionRulePatternChange(); });
    connect(mnuNameCollisionRuleStart, &QLineEdit::textEdited, this, [this] { mnuNameCollisionRuleStartChange(); });
}

void TMorvMain::InitBatchRoad() {
    // The separator rules start with.
    if (CollisionRuleManager && CollisionRuleManager->Separator.empty()) CollisionRuleManager->Separator = "_";
    // Comes after the default separator is set, so the edit shows it. The status bar is updated
    // last.
    UpdateCollisionRuleControls();
    UpdatePairRenamingControls();
    UpdateBatchModeControls();
    UpdateStatusBar();
}

// ---- Runs ----------------------------------------------------------------------------

void TMorvMain::RunBatch(bool testMode) {
    // 1. No nesting: also the runner's own requests during a run are dropped here.
    if (BatchRunning || !CurrentItems || !CollisionRule || !MethodPanels) return;
    // Counts only test runs that passed the guard above; dropped requests are not included.
    if (testMode) ++TestRunCount;
    // 2.
    MethodPanels->UpdateHeaders();
    // 3.
    auto runner = std::make_unique<TBatchRunnerGUI>(*this);
    // The frames show the run's outcome however it ended.
    struct TRunning {
        // Holds references, so the destructor resets the window's own flag. It does so on a normal
        // end and when an exception passes through, otherwise one failed run would block all later
        // ones.
        bool& flag;
        TMethodList& methods;
        TRunning(bool& f, TMethodList& m) : flag(f), methods(m) { flag = true; }
        ~TRunning() {
            // The flag is cleared before the method frames are refreshed, so they are refreshed in
            // a window that no longer counts as running.
            flag = false;
            methods.RefreshStates();
        }
    };
    {
        // Needs a name: an unnamed object would be destroyed at once and the flag would fall
        // before the run. The enclosing braces end the running state before the follow-up test is
        // started.
        const TRunning running(BatchRunning, *MethodPanels);
        // 4.
        runner->Items = CurrentItems;
        runner->ItemsAreFiles = FileMode;
        runner->Methods = MethodPanels->Methods();
        // The box's item data carries the mode as an integer. With nothing selected, the window's
        // last accepted mode is used.
        runner->BatchMode = cbBatchMode->currentIndex() >= 0
                                ? static_cast<TBatchMode>(cbBatchMode->currentData().toInt())
                                : BatchMode;
        runner->OutputFolderMethod = OutputFolderMethod.get();
        // The rule's edits write to the manager only. Copying the values right before the run lets
        // typed changes take effect without creating a new rule object.
        CollisionRule->Separator = CollisionRuleManager->Separator;
        CollisionRule->Pattern = CollisionRuleManager->Pattern;
        CollisionRule->StartValue = CollisionRuleManager->StartValue;
        runner->CollisionRule = CollisionRule.get();
        // 5.
        try {
            runner->Run(testMode);
        } catch (...) {
            // A real batch that ended early: the progress window goes and the window is
            // usable; one that ended and then reports (a journal written elsewhere) keeps
            // its result.
            if (!testMode) {
                // Three cases: without a window or a shown result the progress window is closed;
                // with a result in a hidden window only the main window is enabled again; with a
                // visible result nothing is touched, so the user can still read it.
                TProgress* p = TProgress::Form();
                if (!p || !p->ResultShown())
                    TBatchRunnerGUI::CloseProgressWindow();
                else if (!p->isVisible())
                    setEnabled(true);
            }
            // The status bar must show the state the failed run left behind, because the rethrow
            // skips the rest of this method.
            UpdateStatusBar();
            throw;
        }
    }
    // 6. After a real batch the list holds new and re-added items: they are tested again.
    if (!testMode && AutoTestOn() && CurrentItems->Count() > 0) StartBatchTimer->start();
}

namespace {

// What the summary before a real batch reads of the window.
TPreRenamingSource PreRenamingSource(TMorvMain& main) {
    TPreRenamingSource source;
    // Evaluated when called, not here, so one dialog kept for many batches reads the window's
    // current state each time. It refers to the window, which must outlive the source.
    source.Input = [&main] {
        TPreRenamingInput in;
        const TBatchList* items = main.CurrentItems;
        in.Files = main.FileMode;
        in.Total = items ? items->Count() : 0;
        in.Checked = items ? items->CheckedCount() : 0;
        in.ActiveMethods = main.MethodPanels ? main.MethodPanels->ActiveCount() : 0;
        in.Mode = main.BatchMode;
        if (main.lblBatchMode) in.BatchModeCaption = FromQ(main.lblBatchMode->text());
        if (main.lblOutputFolder) in.OutputFolderCaption = FromQ(main.lblOutputFolder->text());
        if (main.edtOutputFolder) in.OutputFolder = FromQ(main.edtOutputFolder->text());
        if (main.lblToolbarNameCollisionRule) in.CollisionRuleCaption = FromQ(main.lblToolbarNameCollisionRule->text());
        in.CollisionRuleText = main.NameCollisionRuleText();
        if (main.mniPairRenaming) in.PairRenamingCaption = FromQ(main.mniPairRenaming->text());
        in.PairRenaming = Config().RenamePairRename;
        // A pointer into the window and not a copy: it is valid only as long as the window exists.
        in.Counts = &main.StatusCounts;
        return in;
    };
    source.Check = [&main] {
        const int32_t items = main.CurrentItems ? main.CurrentItems->Count() : 0;
        const int32_t methods = main.MethodPanels ? main.MethodPanels->Count() : 0;
        // Takes the counts of all items and all methods, not those of the checked items and active
        // methods that Input reports. A missing list counts as 0.
        return PreRenamingCheck(items, methods, main.BatchMode);
    };
    return source;
}

}  // namespace

void TMorvMain::StartBatch() {
    if (BatchRunning) return;
    // Form() gives a reference to the stored pointer, so the dialog is created once, with this
    // window as parent, and reused for later batches.
    if (!TPreRenaming::Form()) TPreRenaming::Form() = new TPreRenaming(this, PreRenamingSource(*this));
    // The configured skip is tested first, so the dialog is not shown at all then. Otherwise any
    // answer but OK leaves without a run.
    if (!Config().MainSkipPreRenaming && Prompts().ShowModal(*TPreRenaming::Form()) != mrOK) return;
    RunBatch(false);
}

bool TMorvMain::AutoTestOn() const { return AutoRefresh && AutoRefresh->isChecked(); }

void TMorvMain::RestartAutoTest() {
    // Counts each request, also those made while auto test is off.
    ++AutoTestRestarts;
    if (AutoTestOn()) {
        // Begins the delay anew. With changes at 0, 150 and 300 ms the test runs at about 700 ms,
        // once, with the last values.
        StartBatchTimer->stop();
        StartBatchTimer->start();
    } else {
        // No test run follows here that could bring the status bar up to date, so it is done
        // directly.
        UpdateStatusBar();
    }
}

void TMorvMain::StartBatchTimerTimer() {
    // Stopped before the run, so the repeating timer does not fire again while or after the test
    // runs.
    StartBatchTimer->stop();
    // A hidden window starts no test; the request is dropped, not kept for later.
    if (isVisible()) RunBatch(true);
}

void TMorvMain::RefreshItems(bool force, bool delayed, int firstRow, int lastRow) {
    // Rows are counted from 1, with row 0 standing for the header. Five items give rows = 6 and
    // valid rows 1 to 5; the model's own index is one lower.
    const int rows = CurrentItems ? CurrentItems->Count() + 1 : 1;
    if (rows < 2) {
        UpdateStatusBar();  // an emptied list shows its counts too
        return;
    }
    // Each bound is corrected by itself. A caller passing -1 for both, as cbBatchModeSelect does,
    // gets the whole list.
    if (firstRow < 1 || firstRow >= rows) firstRow = 1;
    if (lastRow < 1 || lastRow >= rows) lastRow = rows - 1;
    if (lstItems && lstItems->model()) {
        // At most 200 rows are repainted one by one. For rows 1 to 250 the difference is 249, so
        // the next line repaints the whole viewport instead of looping on.
        for (int r = firstRow; r <= lastRow && r - firstRow < 200; ++r) lstItems->update(lstItems->model()->index(r - 1, 0));
        if (lastRow - firstRow >= 200) lstItems->viewport()->update();
    }
    // force makes the test run even with auto test switched off; without it only the repainting
    // above is done.
    if (!force && !AutoTestOn()) {
        UpdateStatusBar();
        return;
    }
    // The delayed way joins the timer RestartAutoTest uses, so both kinds of requests merge into
    // one run. The direct way is dropped by RunBatch if a run is active.
    if (delayed) {
        StartBatchTimer->stop();
        StartBatchTimer->start();
    } else {
        RunBatch(true);
    }
}

void TMorvMain::AutoRefreshClick(QObject* sender) {
    // A click on the button has already toggled it, so only other senders must do so here.
    // setChecked does not emit clicked, so this handler is not entered again.
    if (sender != AutoRefresh) AutoRefresh->setChecked(!AutoRefresh->isChecked());
    mniTestNames->setVisible(!AutoRefresh->isChecked());
    if (AutoRefresh->isChecked())
        RunBatch(true);
    else
        UpdateStatusBar();
}

// ---- What the runner calls -------------------------------------------------------------

void TMorvMain::RemoveMarkedItems() {
    if (currentView_) currentView_->RemoveMarkedItems();
}

void TMorvMain::InvalidateNewValueColumns() {
    if (listHelper_) listHelper_->InvalidateValueColumns();
    if (grdItemThumbnails) grdItemThumbnails->viewport()->update();
}

// Showing an already shown panel keeps its frame; hiding destroys the frame, so the next showing
// starts with a new one.
void TMorvMain::ShowErrorsPanel(bool show) {
    if (!pnlErrors) return;
    if (show) {
        if (!ErrorsFrame) {
            ErrorsFrame = new TErrorsFrame(*this, pnlErrors);
            pnlErrors->layout()->addWidget(ErrorsFrame);
        }
        pnlErrors->setVisible(true);
    } else {
        pnlErrors->setVisible(false);
        // Deleting the widget also takes it out of its parent and layout. The pointer must be
        // cleared, as it decides above whether a new frame is made.
        delete ErrorsFrame;
        ErrorsFrame = nullptr;
    }
}

void TMorvMain::ShowLastResultPanel(bool show) {
    if (!pnlLastResult) return;
    // Unlike the errors frame, the result frame survives hiding, so the last result can be opened
    // again. It may have been hidden by itself, hence the separate call.
    if (show && ResultFrame) ResultFrame->setVisible(true);
    pnlLastResult->setVisible(show);
    if (show) lblStatusLastResult->setVisible(true);
}

void TMorvMain::ShowBatchResult(const TBatchResultLists& lists) {
    // Only the latest result is kept. Deleting a null pointer does nothing, which covers the first
    // batch.
    delete ResultFrame;
    ResultFrame = new TBatchResultFrame(*this, pnlLastResult, lists);
    pnlLastResult->layout()->addWidget(ResultFrame);
    ShowLastResultPanel(true);
}

void TMorvMain::lblStatusLastResultClick() {
    // Closes only when panel and frame are both visible. If either is hidden, the click shows both
    // again.
    ShowLastResultPanel(!(pnlLastResult->isVisible() && ResultFrame && ResultFrame->isVisible()));
}

void TMorvMain::mniUndoBatchClick() {
    // The undo window is reached through a callable that may be unset; the command then does
    // nothing.
    if (UndoWindow()) UndoWindow()(this);
}

// ---- Status bar ------------------------------------------------------------------------

void TMorvMain::UpdateStatusBar() {
    // Returns when the bar has not been built. The item count label is the first one
    // BuildStatusBar creates and stands for the rest.
    if (!lblStatusItemCount) return;
    const TStatusBarState s = StatusBarState(CurrentItems);
    lblStatusItemCount->setText(ToQ(s.ItemCount));
    lblStatusErrors->setText(ToQ(s.ErrorText));
    lblStatusStatus->setText(ToQ(s.Status));
    // Without errors the null color brings back the normal text color, so a repaired list loses
    // its error color at the next update.
    SetTextColor(lblStatusStatus, s.GotErrors() ? &ItemErrorColor : nullptr);
    SetTextColor(lblStatusErrors, s.GotErrors() ? &ItemErrorColor : nullptr);
    lblStatusPairrenaming->setText(
        ToQ(PairRenamingStatusText(FromQ(mniPairRenaming->text()), Config().RenamePairRename)));
    lblStatusNameCollisionRule->setText(
        ToQ(FromQ(lblToolbarNameCollisionRule->text()) + ": " + NameCollisionRuleText()));
    // Shown with the super-compact toolbar only, which has no room for their controls.
    const bool compact = Layout && Layout->pnlSmallMenu && !Layout->pnlSmallMenu->isHidden();
    // The compact toolbar alone is not enough: with auto test off both labels are hidden too,
    // which is why AutoRefreshClick and RestartAutoTest end here in that case.
    lblStatusPairrenaming->setVisible(compact && AutoTestOn());
    lblStatusNameCollisionRule->setVisible(compact && AutoTestOn());
}

// ---- Batch mode and output folder --------------------------------------------------------

void TMorvMain::cbBatchModeSelect() {
    if (cbBatchMode->currentIndex() < 0) return;
    const auto mode = static_cast<TBatchMode>(cbBatchMode->currentData().toInt());
    // Nothing to test again when the accepted mode is selected anew; only the controls are brought
    // in line.
    if (mode == BatchMode) {
        UpdateBatchModeControls();
        return;
    }
    // Copying is refused for folders. BatchMode changes only on this path, so after a refusal it
    // still holds the mode to go back to.
    if (FileMode || mode != TBatchMode::bmCopy) {
        BatchMode = mode;
        UpdateBatchModeControls();
        RefreshItems(false, false, -1, -1);
        return;
    }
    Prompts().MessageBox(this, AppTitle(), lang::msg_info_batchmodenotsupportedforfolders(),
                         TMsgDlgType::mtInformation, mbOK);
    // Setting the box back would otherwise enter this handler again. findData gives -1 for a mode
    // the box does not hold, and max turns that into the first entry.
    const QSignalBlocker block(cbBatchMode);
    cbBatchMode->setCurrentIndex(std::max(0, cbBatchMode->findData(static_cast<int>(BatchMode))));
}

void TMorvMain::UpdateBatchModeControls() {
    const QString text = cbBatchMode->currentText();
    if (btnFileMode) btnFileMode->setText(text + QStringLiteral(" ") + ToQ(lang::txtfiles()));
    if (btnFolderMode) btnFolderMode->setText(text + QStringLiteral(" ") + ToQ(lang::txtfolders()));
    for (QToolButton* b : {btnFileMode, btnFolderMode})
        if (b) b->setToolTip(b->text());  // the whole caption where the button is narrowed
    // The text is replaced only if it differs, which spares the cursor position. Signals are
    // blocked because a mere display update must not restart the auto test; the field is then
    // fitted by hand, as the blocked handler would have done it.
    if (OutputFolderMethod && edtOutputFolder->text() != ToQ(OutputFolderMethod->OutputFolder)) {
        const QSignalBlocker block(edtOutputFolder);
        edtOutputFolder->setText(ToQ(OutputFolderMethod->OutputFolder));
        FitFieldToText(edtOutputFolder, 120, 320);
    }
    // Renaming leaves the items in their folder, so the output folder controls are shown for the
    // other modes only.
    const bool folder = BatchMode != TBatchMode::bmRename;
    for (QWidget* w : std::initializer_list<QWidget*>{edtOutputFolder, btnOutputFolderSelect, btnOutputFolderTags,
                                                      lblOutputFolder})
        w->setVisible(folder);
    // While the window is hidden, the column and the button geometry are left alone.
    if (!isVisible()) return;
    UpdateNewPathColumn();
    // The mode buttons take their captions' width and 20 pixels (TElidedToolButton).
    for (QToolButton* b : {btnFileMode, btnFolderMode})
        if (b) b->updateGeometry();
}

void TMorvMain::UpdateNewPathColumn() {
    TColumnList* columns = listHelper_ ? listHelper_->Columns() : nullptr;
    if (!columns) return;
    if (BatchMode == TBatchMode::bmRename)
        columns->RemoveNewPathColumn();
    else
        columns->AddNewPathColumn();
    // Rebuilt on both paths, so the list view follows the column set just changed.
    listHelper_->RebuildColumns();
}

void TMorvMain::btnOutputFolderSelectClick() {
    const std::string folder = TAddDir::SelectFolder(FromQ(edtOutputFolder->text()), this);
    // An empty answer keeps the present folder. A new one reaches the method and the auto test
    // through the edit's textChanged signal.
    if (!folder.empty()) edtOutputFolder->setText(ToQ(folder));
}

void TMorvMain::btnOutputFolderTagsClick() {
    TPatternRequest request;
    request.Title = FromQ(lblOutputFolder->text());
    request.Pattern = FromQ(edtOutputFolder->text());
    // The dialog edits the request in place and its pattern is taken over only when it returns
    // true. Without a dialog set, the click does nothing.
    if (PatternDialog() && PatternDialog()(this, request)) edtOutputFolder->setText(ToQ(request.Pattern));
}

void TMorvMain::edtOutputFolderChange() {
    if (OutputFolderMethod) OutputFolderMethod->OutputFolder = FromQ(edtOutputFolder->text());
    RestartAutoTest();
}

// ---- Pair renaming -----------------------------------------------------------------------

void TMorvMain::mniPairRenamingClick() {
    // The configuration holds the setting and the button only mirrors it. The click has already
    // toggled the button, so the update below sets its mark from the configuration.
    Config().RenamePairRename = !Config().RenamePairRename;
    UpdatePairRenamingControls();
    RestartAutoTest();
}

void TMorvMain::mniStatusPairRenamingEnabledClick() {
    // Sets the value instead of toggling it, so choosing the entry that is already checked changes
    // nothing.
    Config().RenamePairRename = true;
    UpdatePairRenamingControls();
    RestartAutoTest();
}

void TMorvMain::mniStatusPairRenamingDisabledClick() {
    Config().RenamePairRename = false;
    UpdatePairRenamingControls();
    RestartAutoTest();
}

void TMorvMain::UpdatePairRenamingControls() {
    mniPairRenaming->setChecked(Config().RenamePairRename);
    // The status label may not exist yet, while the toolbar button is required.
    if (lblStatusPairrenaming)
        lblStatusPairrenaming->setText(
            ToQ(PairRenamingStatusText(FromQ(mniPairRenaming->text()), Config().RenamePairRename)));
}

void TMorvMain::PopupStatusPairRenamingPopup() {
    mniStatusPairRenamingEnabled->setChecked(Config().RenamePairRename);
    mniStatusPairRenamingDisabled->setChecked(!Config().RenamePairRename);
}

void TMorvMain::lblStatusPairrenamingClick() {
    // Opens at the label's upper left corner and returns at once; the choice arrives later through
    // the actions' triggered signals.
    PopupStatusPairRenaming->popup(lblStatusPairrenaming->mapToGlobal(QPoint(0, 0)));
}

// ---- Name-collision rule -----------------------------------------------------------------

namespace {

int CheckedRow(const QMenu* menu) {
    // The row is the number stored in the action's data. Without a checked action row 0 is used.
    for (QAction* a : menu->actions())
        if (a->isChecked()) return a->data().toInt();
    return 0;
}

}  // namespace

std::string TMorvMain::NameCollisionRuleText() const {
    for (QAction* a : mnNameCollisionRule->actions())
        if (a->isChecked()) return FromQ(a->text());
    // With no rule checked, captions built from this text end after their colon.
    return std::string();
}

void TMorvMain::UpdateCollisionRuleControls() {
    if (!CollisionRuleManager || !mnuNameCollisionRuleSeparator) return;
    const std::pair<QLineEdit*, const std::string*> edits[] = {
        {mnuNameCollisionRuleSeparator, &CollisionRuleManager->Separator},
        {mnuNameCollisionRulePattern, &CollisionRuleManager->Pattern},
        {mnuNameCollisionRuleStart, &CollisionRuleManager->StartValue}};
    // Only differing texts are written, so an edit that is already right keeps its cursor
    // position.
    for (const auto& [edit, text] : edits)
        if (edit->text() != ToQ(*text)) edit->setText(ToQ(*text));
    // Shows just the fields the current rule uses. The values of hidden fields stay in the manager
    // and return when a rule needs them.
    const TCollisionRuleFields fields = CollisionRuleFields(CollisionRule.get());
    lblNameCollisionRuleSeparator->setVisible(fields.Separator);
    mnuNameCollisionRuleSeparator->setVisible(fields.Separator);
    lblNameCollisionRulePattern->setVisible(fields.Pattern);
    mnuNameCollisionRulePattern->setVisible(fields.Pattern);
    lblNameCollisionRuleStart->setVisible(fields.Start);
    mnuNameCollisionRuleStart->setVisible(fields.Start);
    btnNameCollisionRule->setText(UIQ("mainu.btnnamecollisionrule", "Name collision") + QStringLiteral(": ") +
                                  ToQ(NameCollisionRuleText()));
    // The menu arrow is drawn in the button's right corner: room for it beside the text.
    const int arrow = btnNameCollisionRule->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr,
                                                                 btnNameCollisionRule);
    // Measured after the new text is set, since the size hint depends on it. A changed width
    // reaches FitBatchBar through the relayout watch.
    btnNameCollisionRule->setMinimumWidth(btnNameCollisionRule->sizeHint().width() + arrow);
}

void TMorvMain::FitBatchBar() {
    auto* row = pnlBatchRow ? qobject_cast<QBoxLayout*>(pnlBatchRow->layout()) : nullptr;
    auto* wrap = pnlBatchWrap ? qobject_cast<QBoxLayout*>(pnlBatchWrap->layout()) : nullptr;
    if (!row || !wrap || !pnlNameCollision || !pnlBatch->layout()) return;
    const bool inRow = row->indexOf(pnlNameCollision) >= 0;
    const int group = pnlNameCollision->minimumSizeHint().width();
    // The width the row needs without the collision group, wherever the group is now. With a row
    // minimum of 700, a group of 250 and a spacing of 6, rest is 444; once the group has left the
    // row, the row itself asks for 444.
    const int rest = row->minimumSize().width() - (inRow ? group + row->spacing() : 0);
    const QMargins m = pnlBatch->layout()->contentsMargins();
    // The window may narrow down to the wrapped bar; the row decides below.
    pnlBatch->setMinimumWidth(std::max(rest, group) + m.left() + m.right());
    // In that example the group fits from 444 + 6 + 250 = 700 pixels inside the margins. The sum
    // is the same in both arrangements, so the bar does not jump back and forth at the limit.
    const bool fits = rest + row->spacing() + group <= pnlBatch->width() - m.left() - m.right();
    // Ends the chain of layout requests a move sets off: the pass that follows finds the group
    // already in place.
    if (fits == inRow) return;
    if (fits) {
        wrap->removeWidget(pnlNameCollision);
        // Goes back right after the pair renaming button, the place BuildBatchSettings gave it.
        row->insertWidget(row->indexOf(mniPairRenaming) + 1, pnlNameCollision);
    } else {
        row->removeWidget(pnlNameCollision);
        wrap->insertWidget(0, pnlNameCollision);
    }
    // The second line takes up space only while it holds the group.
    pnlBatchWrap->setVisible(!fits);
}

void TMorvMain::mnNameCollisionRuleChange() {
    // Reads the menu's check marks, so callers must set them first. The new rule replaces the old
    // one, and the controls are updated after it because their visible fields depend on the rule.
    CollisionRule = CollisionRuleManager->CreateRule(CollisionRuleManager->GetRuleInfo(CheckedRow(mnNameCollisionRule)));
    UpdateCollisionRuleControls();
    RestartAutoTest();
}

void TMorvMain::mnuNameCollisionRuleSeparatorChange() {
    // Only the manager is changed; RunBatch hands the value to the rule when the restarted test
    // begins.
    CollisionRuleManager->Separator = FromQ(mnuNameCollisionRuleSeparator->text());
    RestartAutoTest();
}

void TMorvMain::mnuNameCollisionRulePatternChange() {
    CollisionRuleManager->Pattern = FromQ(mnuNameCollisionRulePattern->text());
    RestartAutoTest();
}

void TMorvMain::mnuNameCollisionRuleStartChange() {
    CollisionRuleManager->StartValue = FromQ(mnuNameCollisionRuleStart->text());
    RestartAutoTest();
}

void TMorvMain::tbSmallMenuNameCollisionClick() {
    TfrmNameCollisionRule dialog(this);
    // Entries are added in menu order, and below the box's index is compared with the actions'
    // data. This needs each action's data to equal its position in the menu.
    for (QAction* a : mnNameCollisionRule->actions()) dialog.mnNameCollisionRule->addItem(a->text());
    dialog.mnNameCollisionRule->setCurrentIndex(CheckedRow(mnNameCollisionRule));
    dialog.mnuNameCollisionRuleSeparator->setText(mnuNameCollisionRuleSeparator->text());
    dialog.mnuNameCollisionRulePattern->setText(mnuNameCollisionRulePattern->text());
    dialog.mnuNameCollisionRuleStart->setText(mnuNameCollisionRuleStart->text());
    // Leaving with anything but OK changes nothing, as the dialog works on copies of the texts.
    if (Prompts().ShowModal(dialog) != mrOK) return;
    const int row = dialog.mnNameCollisionRule->currentIndex();
    for (QAction* a : mnNameCollisionRule->actions()) a->setChecked(a->data().toInt() == row);
    CollisionRuleManager->Separator = FromQ(dialog.mnuNameCollisionRuleSeparator->text());
    CollisionRuleManager->Pattern = FromQ(dialog.mnuNameCollisionRulePattern->text());
    CollisionRuleManager->StartValue = FromQ(dialog.mnuNameCollisionRuleStart->text());
    // Called after the marks and the manager's values are set: it creates the rule from the marks
    // and copies the values back into the toolbar's edits.
    mnNameCollisionRuleChange();
}

}  // namespace morv
