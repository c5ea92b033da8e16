/*
 * Shows script output in a read-only editor and narrows it by a filter. A new filter choice
 * rebuilds the text at once, while typing in the match controls restarts a timer that leads to the
 * same rebuild. cbFilterChange reads the controls, passes their values with Items and the Script
 * method's log and error to FilterText, and shows the result in the editor and the label. Items
 * should be filled before the window is shown, because showEvent does the first rebuild. The
 * filter settings are read from the configuration on construction and written back in done.
 */
#include "JSConsoleU.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <Qsci/qsciscintilla.h>

#include "BatchMethod_Script_QuickJS.h"
#include "DeferTimer.h"
#include "GuiHelper.h"
#include "MethodHeaderFrameU.h"
#include "PromptService.h"
#include "QtText.h"
#include "Regex.h"
#include "Utf8.h"
#include "lang.h"
#include "uConfig.h"

namespace morv {

namespace {

// Limits the number control alone; FilterText checks the number against the real item count.
constexpr int kMaxItemNumber = 27008;

// An item's log as one entry: its lines without the break after the last.
std::string LogEntry(const std::string& log) {
    std::string s;
    s.reserve(log.size());
    for (size_t i = 0; i < log.size(); ++i) {
        // A CR is dropped when an LF follows it, and a lone CR inside the text stays. "a\r\nb\r\n"
        // becomes "a\nb\n" here and "a\nb" once the trailing breaks are cut.
        if (log[i] == '\r' && i + 1 < log.size() && log[i + 1] == '\n') continue;
        s += log[i];
    }
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

// The break goes before an entry and is left out while text is empty. Empty entries at the start
// therefore leave no trace, but a later one gives a blank line: "a", "" and "b" become "a\n\nb".
void AddEntry(std::string& text, const std::string& entry) {
    if (!text.empty()) text += '\n';
    text += entry;
}

int NumberOf(const std::string& text, int otherwise) {
    int v = 0;
    return TryStrToInt32(text, v) ? v : otherwise;
}

}  // namespace

// Works on its arguments alone, without touching a control. Entries keep the order of log or
// items, and desc stays empty for choice 0 and for a number outside the list.
std::string TfrmJSConsole::FilterText(int choice, const std::string& numberText, const std::string& matchText,
                                      const TRenInfoList& items, const std::vector<std::string>& log,
                                      const std::string& error, std::string& desc) {
    desc.clear();
    std::string text;
    if (choice <= 0) {
        if (!error.empty()) AddEntry(text, error);
        for (const std::string& line : log) AddEntry(text, line);
        return text;
    }
    if (choice == 1) {
        // The user counts from 1, so "3" gives index 2. Text that is no number counts as 0 and
        // gives -1, which must be rejected before the cast to size_t would turn it into a huge
        // index.
        const int index = NumberOf(numberText, 0) - 1;
        if (index >= 0 && static_cast<size_t>(index) < items.size()) {
            AddEntry(text, LogEntry(items[static_cast<size_t>(index)]->ScriptLog()));
            desc = items[static_cast<size_t>(index)]->GetErrorText();
        }
        return text;
    }
    int matches = 0;
    if (choice == 2) {
        // Lowered once for all items, as it is compared with LowerFilename. An empty text would be
        // found in every name, so it is skipped and counts 0 matches.
        const std::string find = Utf8LowerCase(matchText);
        if (!find.empty())
            for (TRenInfo* item : items)
                if (item->LowerFilename().find(find) != std::string::npos) {
                    AddEntry(text, LogEntry(item->ScriptLog()));
                    ++matches;
                }
    } else if (!matchText.empty()) {
        // Every choice above 2 comes here. An empty expression does not, so it also counts 0
        // matches.
        TRegex regex(matchText, true);
        bool compiled = true;
        try {
            regex.Compile();
        } catch (const std::exception&) {
            compiled = false;  // an expression that does not compile matches nothing
        }
        for (TRenInfo* item : items) {
            if (!compiled) break;
            bool found = false;
            // The try sits inside the loop so that a failure on one name leaves the remaining
            // items to be tested.
            try {
                found = regex.Exec(item->Filename);
            } catch (const std::exception&) {
                // A match the engine cannot finish (its match limit) is no match.
            }
            if (!found) continue;
            AddEntry(text, LogEntry(item->ScriptLog()));
            ++matches;
        }
    }
    desc = std::to_string(matches) + " " + Utf8LowerCase(lang::txtmatches());
    return text;
}

TfrmJSConsole::TfrmJSConsole(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmJSConsole"));
    setWindowTitle(UIQ("jsconsoleu.caption", "JS Console"));
    resize(700, 480);
    QFont tahoma = font();
    tahoma.setFamily(QStringLiteral("Tahoma"));
    setFont(tahoma);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    lblFilter = new QLabel(UIQ("jsconsoleu.lblfilter", "Filter:"), this);
    cbFilter = new QComboBox(this);
    cbFilter->setObjectName(QStringLiteral("cbFilter"));
    lblMatch = new QLabel(UIQ("jsconsoleu.lblmatch", "Match:"), this);
    lblMatch->setObjectName(QStringLiteral("lblMatch"));
    edtMatch = new QLineEdit(this);
    edtMatch->setObjectName(QStringLiteral("edtMatch"));
    udMatchNumber = new TUpDownEdit(this, QStringLiteral("edtMatchNumber"), 1, kMaxItemNumber);
    udMatchNumber->setObjectName(QStringLiteral("udMatchNumber"));
    edtMatchNumber = udMatchNumber->Edit;
    edtMatchNumber->setText(QStringLiteral("1"));
    lblDesc = new QLabel(this);
    lblDesc->setObjectName(QStringLiteral("lblDesc"));
    top->addWidget(lblFilter);
    top->addWidget(cbFilter);
    top->addSpacing(8);
    top->addWidget(lblMatch);
    edtMatch->setMinimumWidth(220);
    top->addWidget(edtMatch);
    top->addWidget(udMatchNumber);
    top->addSpacing(12);
    top->addWidget(lblDesc);
    top->addStretch(1);
    // These stay hidden until cbFilterChange shows the ones that suit the choice. The casts give
    // the braced list a single element type, which the loop needs.
    for (QWidget* w : {static_cast<QWidget*>(lblMatch), static_cast<QWidget*>(edtMatch),
                       static_cast<QWidget*>(udMatchNumber), static_cast<QWidget*>(lblDesc)})
        w->setVisible(false);
    layout->addLayout(top);
    Editor = new QsciScintilla(this);
    Editor->setObjectName(QStringLiteral("Editor"));
    layout->addWidget(Editor, 1);
    timerChange = new TDeferTimer(this, 500, [this] { cbFilterChange(); });

    TAppGuiHelper::RestoreWindowSize(*this);
    // The shared set-up goes first, so that it cannot overwrite the console's own margins, caret
    // and font set below.
    TAppGuiHelper::SetupCodeEditor(*Editor);
    Editor->setUtf8(true);
    Editor->setReadOnly(true);
    Editor->setCaretWidth(0);
    for (int m = 0; m < 5; ++m) Editor->setMarginWidth(m, 0);
    QFont courier(QStringLiteral("Courier New"));
    courier.setStyleHint(QFont::Monospace);
    courier.setPointSize(Editor->font().pointSize());
    Editor->setFont(courier);
    Editor->setTabWidth(2);
    for (const std::string& t : {lang::jsconsolefiltereverything(), lang::jsconsolefilteritemnumber(),
                                 lang::jsconsolefilterfilenamematch(), lang::jsconsolefilterfilenameregexmatch()})
        cbFilter->addItem(ToQ(t));
    const TConfig& cfg = Config();
    const int choice = cfg.JsConsoleFilterIndex;
    // A stored index outside the list, such as 7 with four entries, falls back to 0.
    cbFilter->setCurrentIndex(choice >= 0 && choice < cbFilter->count() ? choice : 0);
    edtMatch->setText(ToQ(cfg.JsConsoleFilterMatch));
    edtMatchNumber->setText(QString::number(cfg.JsConsoleFilterMatchIndex));

    // Connected last, so that filling the controls above starts neither a rebuild nor the timer.
    connect(cbFilter, &QComboBox::currentIndexChanged, this, [this] { cbFilterChange(); });
    connect(edtMatch, &QLineEdit::textChanged, this, [this] { activateTimer(); });
    connect(edtMatchNumber, &QLineEdit::textChanged, this, [this] { activateTimer(); });
}

void TfrmJSConsole::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    TAppGuiHelper::ApplyCodeEditorTheme(*Editor);
    cbFilterChange();
}

void TfrmJSConsole::activateTimer() { timerChange->Restart(); }

void TfrmJSConsole::cbFilterChange() {
    // A pending timer call is no longer needed, because this call already reads the current text
    // of both edits.
    timerChange->stop();
    const int choice = std::max(0, cbFilter->currentIndex());
    lblMatch->setVisible(choice > 0);
    edtMatch->setVisible(choice == 2 || choice == 3);
    udMatchNumber->setVisible(choice == 1);
    lblDesc->setVisible(choice > 0);
    std::string desc;
    const std::string text =
        FilterText(choice, FromQ(edtMatchNumber->text()), FromQ(edtMatch->text()), Items,
                   TBatchMethod_Script_QuickJS::LogList(), TBatchMethod_Script_QuickJS::ErrorText(), desc);
    lblDesc->setText(ToQ(desc));
    // Read-only mode is lifted just for the replacement; left off, it would let the user type into
    // the log.
    Editor->setReadOnly(false);
    Editor->setText(ToQ(text));
    Editor->setReadOnly(true);
}

void TfrmJSConsole::done(int r) {
    TAppGuiHelper::SaveWindowSize(*this);
    TConfig& cfg = Config();
    cfg.JsConsoleFilterIndex = std::max(0, cbFilter->currentIndex());
    cfg.JsConsoleFilterMatch = FromQ(edtMatch->text());
    // Text that is no number is saved as 1, the first item.
    cfg.JsConsoleFilterMatchIndex = NumberOf(FromQ(edtMatchNumber->text()), 1);
    cfg.Save();
    QDialog::done(r == mrOK ? mrOK : mrCancel);
}

}  // namespace morv
