// The Script editor frame, its windows (larger editor, console, load-script question) and
// the completion, with the prompts answering.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <Qsci/qscilexerjavascript.h>
#include <Qsci/qsciscintilla.h>

#include "BatchList.h"
#include "BatchMethodRegistry.h"
#include "BatchMethod_Script_QuickJS.h"
#include "DeferTimer.h"
#include "FindBar.h"
#include "GuiHelper.h"
#include "FrameHost.h"
#include "GuiTestUtil.h"
#include "JSConsoleU.h"
#include "JSScriptU.h"
#include "JsonUtil.h"
#include "LoadScriptU.h"
#include "MethodFrameScriptU.h"
#include "MethodList.h"
#include "QtText.h"

using namespace morv;
using morvtest::ReadFile;
using morvtest::TGuiSandbox;

namespace {

// Sets up one Script frame with its method, starting from the given JSON settings. Frame and
// Method are plain pointers to what the base class set up, so they must not be used after the host
// is gone.
struct THost : morvtest::TFrameHost {
    TMethodFrameScript* Frame = nullptr;
    TBatchMethodScript* Method = nullptr;
    explicit THost(const std::string& settings = "{}") {
        Frame = AddFrame<TMethodFrameScript>("script", settings);
        Method = dynamic_cast<TBatchMethodScript*>(List[0]->Method);
        // Showing the container comes last, when the frame is in it; the tests then send keys and
        // ask for visible states.
        Container.show();
    }
};

// Sends a key event for each character, so the editor reacts as it does to typing. setText would
// replace the text without those events, and the completion after a dot depends on them.
void TypeInto(QWidget* w, const QString& text) {
    w->setFocus();
    QTest::keyClicks(w, text);
}

// Runs a script over the items as the Script method does.
void RunScript(TBatchList& items, const std::string& script) {
    // The engine is local, but its results are not: the tests read the error through the static
    // ErrorText() and the log count through the frame after this function has returned.
    TBatchMethod_Script_QuickJS engine;
    engine.Items = items.Items();
    engine.Script = script;
    engine.Execute();
}

}  // namespace

TEST(ScriptEditor, CompletionInsertsTheNameOfTheEntry) {
    // The type after the colon is cut and a parameter list shrinks to "()". The metadata entries
    // are the exception: they keep what stands in the brackets, so metadata('Date-Taken') is
    // inserted whole.
    struct TCase {
        std::string Entry, Inserted;
    } cases[] = {
        {"currentIndex: integer [readonly]", "currentIndex"},
        {"log(str)", "log()"},
        {"readFileText(filename, index, count): string", "readFileText()"},
        {"metadata('Date-Taken'): string", "metadata('Date-Taken')"},
        {"metadata(fieldName): string", "metadata(fieldName)"},
        {"ImageWidth: string", "ImageWidth"},
        {"app: object", "app"},
    };
    for (const auto& c : cases) EXPECT_EQ(TMethodFrameScript::CompletionInsertText(c.Entry), c.Inserted) << c.Entry;

    // The word is the name before the last dot and the prefix is what has been typed after it. "x
    // = item.na" gives item and na. Without a dot there is only a prefix, and after a bracket, as
    // in "foo().ba", the word stays empty.
    struct TContext {
        std::string Before, Word, Prefix;
    } contexts[] = {{"x = item.na", "item", "na"}, {"  app.", "app", ""}, {"ap", "", "ap"}, {"a + ", "", ""},
                    {"foo().ba", "", "ba"}};
    for (const auto& c : contexts) {
        std::string word, prefix;
        TMethodFrameScript::CompletionContext(c.Before, word, prefix);
        EXPECT_EQ(word, c.Word) << c.Before;
        EXPECT_EQ(prefix, c.Prefix) << c.Before;
    }
}

TEST(ScriptEditor, TypingAppliesOnlyWithExactlyCtrlEnter) {
    TGuiSandbox box;
    THost host(R"({"script": "return 1;"})");
    TMethodFrameScript* f = host.Frame;
    EXPECT_FALSE(f->btnApply->isEnabled());
    // "return 1;" has 9 characters, so column 9 is the end of the line and the typed text is
    // appended.
    f->Editor->setCursorPosition(0, 9);
    TypeInto(f->Editor, QStringLiteral(" // x   "));
    EXPECT_TRUE(f->btnApply->isEnabled());
    // Typing only enables the Apply button. The method keeps the old script and no change is
    // reported until the text is applied.
    EXPECT_EQ(host.Method->Script, "return 1;");
    EXPECT_EQ(host.Changes, 0);
    // An additional Shift or Alt must not apply the text, so the method and the count of changes
    // stay as they were.
    QTest::keyClick(f->Editor, Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(f->Editor, Qt::Key_Return, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(host.Method->Script, "return 1;");
    EXPECT_EQ(host.Changes, 0);
    QTest::keyClick(f->Editor, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(host.Changes, 1);
    EXPECT_EQ(host.Method->Script, "return 1; // x");  // trailing blanks cut
    EXPECT_FALSE(f->btnApply->isEnabled());
    QTest::keyClick(f->Editor, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
    // The button went off with the first apply, so the keypad's Enter finds no difference and
    // reports no second change.
    EXPECT_EQ(host.Changes, 1);  // nothing left to apply
    // A pasted megabyte stays in the editor until applied.
    const QString big(1 << 20, QLatin1Char('a'));
    // The text has 1 << 20, that is 1048576, characters. Setting it must leave the applied script
    // alone; the click then hands over the full length.
    f->Editor->setText(big);
    EXPECT_EQ(host.Method->Script, "return 1; // x");
    f->btnApply->click();
    EXPECT_EQ(host.Method->Script.size(), size_t(1) << 20);
}

TEST(ScriptEditor, CompletionAfterADotFollowsTheSetting) {
    TGuiSandbox box;
    THost host(R"({"script": ""})");
    TMethodFrameScript* f = host.Frame;
    // The setting is read when the dot is typed, so it can be switched between the two halves of
    // this test without making a new frame.
    Config().ScriptEditorSuggestions = true;
    f->Editor->setText(QString());
    TypeInto(f->Editor, QStringLiteral("item."));
    EXPECT_TRUE(f->CompletionShown());
    // The chosen entry is reduced to its name before it goes in, so "item." plus "newBasename:
    // string" becomes "item.newBasename".
    f->CompletionChosen("newBasename: string");
    EXPECT_EQ(f->Editor->text(), QStringLiteral("item.newBasename"));
    // Closes a list that may still be open; otherwise it could be taken for one opened by the next
    // dot.
    f->Editor->cancelList();
    Config().ScriptEditorSuggestions = false;
    f->Editor->setText(QString());
    TypeInto(f->Editor, QStringLiteral("app."));
    // With the setting off the dot opens nothing, but Ctrl+Space still opens the list on request.
    EXPECT_FALSE(f->CompletionShown());
    TypeInto(f->Editor, QStringLiteral("lo"));
    QTest::keyClick(f->Editor, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_TRUE(f->CompletionShown());
    // The typed prefix is replaced and not kept in front: "app.lo" becomes "app.log()", not
    // "app.lolog()".
    f->CompletionChosen("log(str)");
    EXPECT_EQ(f->Editor->text(), QStringLiteral("app.log()"));
    // A word without known members has no entries, so no list is opened and the call returns
    // false.
    EXPECT_FALSE(f->OpenCompletion("nothing", ""));
}

TEST(ScriptEditor, DarkSchemeDrawsEveryOtherStyleInTheTextColour) {
    TGuiSandbox box;
    THost host;
    // The host was built under the light scheme. Switching the mode alone is not enough:
    // InitControls has to run again before the lexer's colours are read.
    TAppGuiHelper::SetDarkMode(true);
    host.Frame->InitControls();
    const QsciLexerJavaScript* js = host.Frame->JSHighlighter;
    // The default style gives the text colour that the operator and number styles must share,
    // while comments and keywords have colours of their own.
    const QColor text = js->color(QsciLexerJavaScript::Default);
    EXPECT_EQ(js->color(QsciLexerJavaScript::Operator), text);
    EXPECT_EQ(js->color(QsciLexerJavaScript::Number), text);
    EXPECT_EQ(js->color(QsciLexerJavaScript::Comment), QColor(0xC6, 0xF0, 0xBF));
    EXPECT_EQ(js->color(QsciLexerJavaScript::Keyword), QColor(0x96, 0xB7, 0xDB));
    // The mode is static, so it is put back for the tests that follow.
    TAppGuiHelper::SetDarkMode(false);
}

TEST(ScriptEditor, LogButtonCountsLinesAndTheError) {
    TGuiSandbox box;
    THost host;
    TBatchList items;
    items.Add(new TRenInfo("/p/a.txt", true));
    // Three log lines and the thrown error make the count of 4 on the button, and the bold font
    // marks that there is something to read.
    RunScript(items, "app.log('1'); app.log('2'); app.log('3'); throw new Error('bad');");
    ASSERT_FALSE(TBatchMethod_Script_QuickJS::ErrorText().empty());
    host.Frame->RefreshState();
    EXPECT_EQ(host.Frame->btnLog->text(), QStringLiteral("Log... (4)"));
    EXPECT_TRUE(host.Frame->btnLog->font().bold());
    // A run without output replaces the earlier state: the count falls to 0 and the bold font
    // goes, once RefreshState has been called.
    RunScript(items, "return 'x';");
    host.Frame->RefreshState();
    EXPECT_EQ(host.Frame->btnLog->text(), QStringLiteral("Log... (0)"));
    EXPECT_FALSE(host.Frame->btnLog->font().bold());
    items.Clear();
}

TEST(ScriptEditor, PreBatchAndLargerWindows) {
    TGuiSandbox box;
    THost host(R"({"script": "return 1;"})");
    TMethodFrameScript* f = host.Frame;
    // Answers are queued before the click that opens the window. The handler works on the open
    // dialog, and its return value closes it; mrNone is returned where the handler has pressed a
    // button itself.
    box.Prompts.AnswerModal([](QDialog& d) {
        auto& w = static_cast<TfrmJSScript&>(d);
        EXPECT_FALSE(w.lblDescriptionPreScript->isHidden());
        w.Editor->setText(QStringLiteral("var n = 0;"));
        return mrCancel;
    });
    f->btnPreScript->click();
    // Cancel drops the edited text, so the method still has no pre-batch script and the button is
    // not bold.
    EXPECT_EQ(host.Method->PreScript, "");
    EXPECT_FALSE(f->btnPreScript->font().bold());
    box.Prompts.AnswerModal([](QDialog& d) {
        // A script of blanks only counts as no script, so the button stays plain even when the
        // window is left through its close button.
        static_cast<TfrmJSScript&>(d).Editor->setText(QStringLiteral("   "));
        static_cast<TfrmJSScript&>(d).btnClose->click();
        return mrNone;
    });
    f->btnPreScript->click();
    EXPECT_FALSE(f->btnPreScript->font().bold());
    box.Prompts.AnswerModal([](QDialog& d) {
        static_cast<TfrmJSScript&>(d).Editor->setText(QStringLiteral("var n = 5;"));
        return mrOK;
    });
    // The count is taken right before the click, so the check below covers this window alone: one
    // accepted script is one reported change.
    const int before = host.Changes;
    f->btnPreScript->click();
    EXPECT_EQ(host.Method->PreScript, "var n = 5;");
    EXPECT_TRUE(f->btnPreScript->font().bold());
    EXPECT_EQ(host.Changes, before + 1);

    box.Prompts.AnswerModal([](QDialog& d) {
        auto& w = static_cast<TfrmJSScript&>(d);
        // The same window class serves the main script; here it shows the function head and starts
        // with the script in use.
        EXPECT_EQ(w.lblScriptBegin->text(), QStringLiteral("function(index, item) {"));
        EXPECT_EQ(w.Editor->text(), QStringLiteral("return 1;"));
        w.mniFind->trigger();
        EXPECT_FALSE(w.pnlFind->isHidden());
        w.Editor->setText(QStringLiteral("return n;"));
        return mrOK;
    });
    f->btnWindow->click();
    // The accepted text has to reach both places, the method and the small editor, without a
    // further Apply.
    EXPECT_EQ(host.Method->Script, "return n;");
    EXPECT_EQ(f->Editor->text(), QStringLiteral("return n;"));
    // The text after << is evaluated only when the expectation fails, and then the list has a
    // first entry.
    EXPECT_TRUE(box.Prompts.Unexpected.empty()) << box.Prompts.Unexpected[0];
}

TEST(ScriptConsole, FiltersByItem) {
    TBatchList items;
    for (const char* p : {"/p/Alpha.txt", "/p/beta.txt", "/p/gamma.jpg"}) items.Add(new TRenInfo(p, true));
    // The logs end their lines with a carriage return and a line feed, while the console text is
    // joined with line feeds alone.
    items[0]->SetScriptLog("a1\r\na2\r\n");
    items[1]->SetScriptLog("b1\r\n");
    items[2]->SetScriptLog("g1\r\n");
    items[2]->SetErrorCode(116);
    const std::vector<std::string> log = {"a1", "a2", "b1", "g1"};
    // Choice 0 shows the whole log with the error first. 1 takes an item by its number from 1, so
    // "3" is items[2], whose error text becomes the description. 2 looks for a part of the path
    // and 3 for a pattern, both without letter case: "^/p/[ab]" finds Alpha and beta.
    struct TCase {
        int Choice;
        std::string Number, Match, Error, Text, Desc;
    } cases[] = {
        {0, "", "", "", "a1\na2\nb1\ng1", ""},
        {0, "", "", "Error: bad", "Error: bad\na1\na2\nb1\ng1", ""},
        {1, "3", "", "", "g1", items[2]->GetErrorText()},
        {1, "0", "", "", "", ""},
        {1, "", "", "", "", ""},
        {1, "9", "", "", "", ""},
        {2, "", "ALPHA", "", "a1\na2", "1 matches"},
        {2, "", ".txt", "", "a1\na2\nb1", "2 matches"},
        {2, "", "", "", "", "0 matches"},
        {3, "", "^/p/[ab]", "", "a1\na2\nb1", "2 matches"},
        {3, "", "(", "", "", "0 matches"},
        {3, "", "", "", "", "0 matches"},
    };
    // Input that names nothing gives an empty text and not an error: the numbers 0 and 9, an empty
    // field, an empty match, and the pattern "(", which cannot be compiled.
    for (const auto& c : cases) {
        std::string desc;
        EXPECT_EQ(TfrmJSConsole::FilterText(c.Choice, c.Number, c.Match, items.Items(), log, c.Error, desc), c.Text)
            << c.Choice << " " << c.Match;
        EXPECT_EQ(desc, c.Desc) << c.Choice << " " << c.Match;
    }
    items.Clear();
}

TEST(ScriptConsole, RemembersItsFilter) {
    TGuiSandbox box;
    TBatchList items;
    items.Add(new TRenInfo("/p/a.txt", true));
    items[0]->SetScriptLog("hello\r\n");
    {
        // The console lives in its own block, so it is closed and destroyed before the
        // configuration file is read.
        TfrmJSConsole c(nullptr);
        c.Items = items.Items();
        c.show();
        c.cbFilter->setCurrentIndex(2);
        // The text filter shows the match field and hides the number field with its arrows.
        EXPECT_FALSE(c.edtMatch->isHidden());
        EXPECT_TRUE(c.udMatchNumber->isHidden());
        c.edtMatch->setText(QStringLiteral("a.t"));
        // Typing only starts a timer, and the list is filtered when it fires. Flushing the timers
        // makes that happen at once, so the test does not have to wait.
        EXPECT_TRUE(c.timerChange->isActive());
        FlushDeferTimers();
        EXPECT_EQ(c.Editor->text(), QStringLiteral("hello"));
        EXPECT_EQ(c.lblDesc->text(), QStringLiteral("1 matches"));
        EXPECT_TRUE(c.Editor->isReadOnly());
        // "x" is not a number; the stored index is then 1, as the check of matchindex below shows.
        c.edtMatchNumber->setText(QStringLiteral("x"));
        c.reject();
    }
    const TJSON cfg = TJSON::parse(ReadFile(box.ConfigFile()));
    EXPECT_EQ(cfg["jsconsole.filter.index"], 2);
    EXPECT_EQ(cfg["jsconsole.filter.match"], "a.t");
    EXPECT_EQ(cfg["jsconsole.filter.matchindex"], 1);
    // A new console takes its filter from the stored settings, with no item given to it.
    TfrmJSConsole again(nullptr);
    EXPECT_EQ(again.cbFilter->currentIndex(), 2);
    items.Clear();
}

TEST(LoadScript, AnswersAndWhatIsRemembered) {
    TGuiSandbox box;
    // Reads the file anew at each call, so the checks see what was stored on disk and not only
    // what is in memory.
    auto cfg = [&] { return TJSON::parse(ReadFile(box.ConfigFile())); };
    // "Don't ask again" with Active: the next question is answered unasked.
    box.Prompts.AnswerModal([](QDialog& d) {
        auto& w = static_cast<TfrmLoadScript&>(d);
        // Without a stored choice the question starts with Inactive.
        EXPECT_TRUE(w.rbInactive->isChecked());
        w.rbActive->setChecked(true);
        w.chkDontAskAgain->setChecked(true);
        w.btnOK->click();
        return mrNone;
    });
    EXPECT_EQ(TfrmLoadScript::AskLoadScript(nullptr), 1);
    EXPECT_EQ(cfg()["script.load.state"], "active");
    EXPECT_EQ(cfg()["script.load.ask"], false);
    // The answer comes from the settings this time: no dialog is queued, and the count of
    // questions stays at 1. The result 1 stands for active, 2 for skip and 0 for a window closed
    // without OK.
    EXPECT_EQ(TfrmLoadScript::AskLoadScript(nullptr), 1);
    EXPECT_EQ(box.Prompts.Texts("modal").size(), 1u);

    // Skip unchecks and disables "Don't ask again", so it is never remembered unasked.
    Config().ScriptLoadAsk = true;
    box.Prompts.AnswerModal([](QDialog& d) {
        auto& w = static_cast<TfrmLoadScript&>(d);
        // The choice stored by the first question is preselected here, even though the asking had
        // been turned off in between.
        EXPECT_TRUE(w.rbActive->isChecked());
        // The box is checked first so that choosing Skip has something to undo; in the other order
        // the unchecking would not be seen.
        w.chkDontAskAgain->setChecked(true);
        w.rbSkip->setChecked(true);
        EXPECT_FALSE(w.chkDontAskAgain->isChecked());
        EXPECT_FALSE(w.chkDontAskAgain->isEnabled());
        w.btnOK->click();
        return mrNone;
    });
    EXPECT_EQ(TfrmLoadScript::AskLoadScript(nullptr), 2);
    EXPECT_EQ(cfg()["script.load.ask"], true);

    // Closed without OK: 0, the choice stored, "Don't ask again" not.
    box.Prompts.AnswerModal([](QDialog& d) {
        auto& w = static_cast<TfrmLoadScript&>(d);
        // Both controls are changed before the window is closed, to tell apart what is stored on
        // closing and what needs OK.
        w.rbActive->setChecked(true);
        w.chkDontAskAgain->setChecked(true);
        w.reject();
        return mrNone;
    });
    EXPECT_EQ(TfrmLoadScript::AskLoadScript(nullptr), 0);
    EXPECT_EQ(cfg()["script.load.state"], "active");
    EXPECT_EQ(cfg()["script.load.ask"], true);
    EXPECT_TRUE(box.Prompts.Unexpected.empty()) << box.Prompts.Unexpected[0];
}
