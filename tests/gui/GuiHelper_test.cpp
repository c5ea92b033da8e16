// The GUI helper: placements, web addresses, the colour choice, column widths, buttons.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QPushButton>
#include <QTreeWidget>
#include <QWidget>
#include <Qsci/qscicommandset.h>
#include <Qsci/qscilexerjavascript.h>
#include <Qsci/qsciscintilla.h>

#include "DarkStyle.h"
#include "GuiHelper.h"
#include "GuiTestUtil.h"
#include "PromptService.h"
#include "SystemTheme.h"
#include "lang.h"
#include "uConfig.h"

using namespace morv;
using morvtest::TGuiSandbox;

namespace {

// Checks the shared GUI helper in two ways. Window placement is first tested as a pure plan,
// computed from a stored size and an invented desktop, so it needs no real screens; later tests
// save and restore real windows through Config, keyed by object name. The other tests set up a
// sandbox, settings or plain widgets, call one helper and read the widget, the global colours or
// the recorded prompts. Settings and colour mode must be set before the helper that reads them is
// called. Placement builds the stored side of a plan, by default for one monitor and not
// maximized.
TWindowSize Placement(int left, int top, int width, int height, int monitors = 1, bool maximized = false) {
    TWindowSize ws;
    ws.Left = left;
    ws.Top = top;
    ws.Width = width;
    ws.Height = height;
    ws.Monitors = monitors;
    ws.Maximized = maximized;
    return ws;
}

const TDesktopInfo kDesk1920{0, 0, 1920, 1080, 1};

}  // namespace

TEST(GuiHelperPlacement, RulesOverFakeScreens) {
    // The stored place, the desktop and the kind of window go in; the four flags on the last line
    // are the expected plan.
    struct Case {
        const char* name;
        TWindowSize ws;
        TDesktopInfo desk;
        bool isMain;
        bool resizable;
        bool move, centre, resize, maximize;
    };
    // The limits follow from the desktop: 1920 - 150 = 1770 and 1080 - 150 = 930, so a left of
    // 1770 is still restored and 1771 is not. A place that is refused centres a dialog, while the
    // main window is neither moved nor centred. With another monitor count the stored position is
    // not used even if it would fit, but the size is.
    const Case cases[] = {
        {"stored place on screen", Placement(100, 80, 700, 500), kDesk1920, false, true, true, false, true, false},
        {"dialog far right is centred", Placement(5000, 80, 700, 500), kDesk1920, false, true, false, true, true, false},
        {"main window far right keeps its place", Placement(5000, 80, 700, 500), kDesk1920, true, true, false, false,
         true, false},
        {"monitor unplugged: sizes only", Placement(100, 80, 700, 500, 2), kDesk1920, false, true, false, true, true,
         false},
        {"width 80 not restored", Placement(100, 80, 80, 500), kDesk1920, false, true, true, false, false, false},
        {"left at the limit", Placement(1770, 930, 700, 500), kDesk1920, false, true, true, false, true, false},
        {"left one past the limit", Placement(1771, 930, 700, 500), kDesk1920, false, true, false, true, true, false},
        {"negative left on a desktop starting at 0", Placement(-10, 0, 700, 500), kDesk1920, false, true, false, true,
         true, false},
        {"left of a desktop reaching left", Placement(-1000, 0, 700, 500, 2), TDesktopInfo{-1920, 0, 3840, 1080, 2},
         false, true, true, false, true, false},
        {"maximized keeps its normal size", Placement(100, 80, 900, 650, 1, true), kDesk1920, true, true, true, false,
         true, true},
        {"fixed window: no size, no maximize", Placement(100, 80, -1, -1, 1, true), kDesk1920, false, false, true,
         false, false, false},
        {"monitor count 0 counts as 1", Placement(100, 80, 700, 500, 0), kDesk1920, false, true, true, false, true,
         false},
    };
    for (const Case& c : cases) {
        // Adds the case's name to a failure message, since all the cases share the same checks.
        SCOPED_TRACE(c.name);
        const TRestorePlan p = TAppGuiHelper::PlanRestoreWindowSize(c.ws, c.desk, c.isMain, c.resizable, true);
        EXPECT_EQ(p.MoveToStored, c.move);
        EXPECT_EQ(p.CentreOnOwner, c.centre);
        EXPECT_EQ(p.Resize, c.resize);
        EXPECT_EQ(p.Maximize, c.maximize);
        // The planned width and height are compared only when the plan says to resize.
        if (c.resize) {
            EXPECT_EQ(p.Width, c.ws.Width);
            EXPECT_EQ(p.Height, c.ws.Height);
        }
    }
    // All four values zero: the designed position mode stays automatic.
    EXPECT_FALSE(TAppGuiHelper::PlanRestoreWindowSize(Placement(0, 0, 0, 0), kDesk1920, false, true, true)
                     .DesignedPosition);
    // One value other than zero, here the top of 5, is enough to count as a stored place.
    EXPECT_TRUE(TAppGuiHelper::PlanRestoreWindowSize(Placement(0, 5, 0, 0), kDesk1920, false, true, true)
                    .DesignedPosition);
}

TEST(GuiHelperPlacement, MulDivRoundsHalfAwayFromZero) {
    EXPECT_EQ(TAppGuiHelper::MulDiv(180, 96, 144), 120);
    EXPECT_EQ(TAppGuiHelper::MulDiv(90, 96, 144), 60);
    // 3 / 2 is 1.5 and goes to 2, and -1.5 goes to -2, where plain integer division would give 1
    // and -1.
    EXPECT_EQ(TAppGuiHelper::MulDiv(3, 1, 2), 2);
    EXPECT_EQ(TAppGuiHelper::MulDiv(-3, 1, 2), -2);
    // A zero divisor gives -1 instead of a division error.
    EXPECT_EQ(TAppGuiHelper::MulDiv(5, 1, 0), -1);
    // Logical pixels are the 96-per-inch pixels of the settings.
    EXPECT_EQ(TAppGuiHelper::ScaleForMonitor(326, 96), 326);
}

TEST(GuiHelperPlacement, SavedMaximizedReopensMaximizedAtItsNormalSize) {
    TGuiSandbox box;
    {
        QMainWindow w;
        // The object name is the key of the stored size, so the second window below must have the
        // same one.
        w.setObjectName(QStringLiteral("Probe"));
        w.resize(640, 420);
        w.move(30, 40);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        TAppGuiHelper::SaveWindowSize(w);
        w.showMaximized();
        // Lets the event loop handle the change of state before it is checked.
        QTest::qWait(20);
        ASSERT_TRUE(w.isMaximized());
        // The second save, made while maximized, must record that state and yet keep 640 by 420
        // instead of the size of the full screen.
        TAppGuiHelper::SaveWindowSize(w);
    }
    const TWindowSize& ws = Config().GetWindowSize("Probe");
    EXPECT_TRUE(ws.Maximized);
    EXPECT_EQ(ws.Width, 640);
    EXPECT_EQ(ws.Height, 420);
    QMainWindow again;
    again.setObjectName(QStringLiteral("Probe"));
    // Called before show, so the window first appears in its restored state.
    TAppGuiHelper::RestoreWindowSize(again);
    again.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
    EXPECT_TRUE(again.isMaximized());
    // The size the window would go back to, since its present size is the maximized one.
    EXPECT_EQ(again.normalGeometry().size(), QSize(640, 420));
}

TEST(GuiHelperPlacement, FixedDialogStoresNoSize) {
    TGuiSandbox box;
    QDialog d;
    d.setObjectName(QStringLiteral("FixedProbe"));
    d.setFixedSize(300, 200);
    TAppGuiHelper::SaveWindowSize(d);
    const TWindowSize& ws = Config().GetWindowSize("FixedProbe");
    // -1 stands for "no size stored"; the fixed-window case of the plan above takes the same
    // values and does not resize.
    EXPECT_EQ(ws.Width, -1);
    EXPECT_EQ(ws.Height, -1);
    EXPECT_FALSE(ws.Maximized);
}

TEST(GuiHelperWeb, OpenWebPageAddresses) {
    TGuiSandbox box;
    const std::string campaign = "?utm_source=app-linux&utm_medium=software&utm_campaign=morv_4.25";
    const std::string base = kWebsiteBase;
    // A missing leading slash is added, so this and the next form give the same kind of address.
    EXPECT_EQ(TAppGuiHelper::WebPageUrl("download"), base + "/download" + campaign);
    EXPECT_EQ(TAppGuiHelper::WebPageUrl("/forum_show"), base + "/forum_show" + campaign);
    // An address with a query of its own does not get the campaign values.
    EXPECT_EQ(TAppGuiHelper::WebPageUrl("/x?a=1"), base + "/x?a=1");
    // The content value is still added, joined with "&" because the query has already begun.
    EXPECT_EQ(TAppGuiHelper::WebPageUrl("/x?a=1", "main menu"), base + "/x?a=1&utm_content=main%20menu");
    // "&" and "/" are escaped; a bare "&" would end the value and start another parameter.
    EXPECT_EQ(TAppGuiHelper::WebPageUrl("/", "a&b/c"), base + "/" + campaign + "&utm_content=a%26b%2Fc");
    TLang::SetLanguage("de");
    EXPECT_EQ(TAppGuiHelper::WebPageUrl("download"), base + "/lang/de/download" + campaign);
    // The sandbox records the address in OpenedUrls, so the test can read it back. Help pages get
    // the same language part as other pages.
    TAppGuiHelper::OpenHelpPage("gettingstarted");
    ASSERT_EQ(box.Prompts.OpenedUrls.size(), 1u);
    EXPECT_EQ(box.Prompts.OpenedUrls[0], base + "/lang/de/user_guide/v4/gettingstarted" + campaign);
}

TEST(GuiHelperWeb, ContextHelpTakesTheNearestKeyword) {
    TGuiSandbox box;
    QWidget form;
    auto* panel = new QWidget(&form);
    // Has no keyword, so the search must climb from here to the panel and then to the form.
    auto* inner = new QWidget(panel);
    TAppGuiHelper::SetHelpKeyword(form, "formkey");
    TAppGuiHelper::SetHelpKeyword(*panel, "method_replace");
    TAppGuiHelper::ShowContextHelp(&form, inner);
    // An empty keyword counts as none, so the next search passes the panel and reaches the form.
    TAppGuiHelper::SetHelpKeyword(*panel, "");
    TAppGuiHelper::ShowContextHelp(&form, inner);
    TAppGuiHelper::ShowContextHelp(&form, nullptr);
    // Three calls but two pages: the call without a widget opens nothing, even though the form has
    // a keyword.
    ASSERT_EQ(box.Prompts.OpenedUrls.size(), 2u);
    EXPECT_NE(box.Prompts.OpenedUrls[0].find("/user_guide/v4/method_replace?"), std::string::npos);
    EXPECT_NE(box.Prompts.OpenedUrls[1].find("/user_guide/v4/formkey?"), std::string::npos);
}

TEST(GuiHelperColors, ColourModeChoice) {
    // Only the exact lower-case "dark" and "light" override the system. "Dark", "LIGHT", "auto"
    // and an empty text follow it, so their result equals systemDark.
    struct Case {
        const char* mode;
        bool systemDark;
        bool dark;
    };
    const Case cases[] = {
        {"dark", false, true},  {"light", true, false}, {"Dark", false, false}, {"Dark", true, true},
        {"auto", true, true},   {"auto", false, false}, {"", true, true},       {"LIGHT", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + (c.systemDark ? " on a dark system" : " on a light system"));
        TGuiSandbox box;
        // The faked system setting and the mode must both be in place before ApplyColorScheme,
        // which picks the colours from them.
        box.SystemDark = c.systemDark;
        SetPreferredAppMode(ColorModeToPreferredMode(c.mode));
        TAppGuiHelper::ApplyColorScheme();
        EXPECT_EQ(TAppGuiHelper::IsDarkMode(), c.dark);
        EXPECT_EQ(ItemErrorColor, c.dark ? QColor(0xFF, 0x34, 0x44) : QColor(0xFF, 0x1B, 0x25));
        EXPECT_EQ(ItemNoteColor, c.dark ? QColor(0x60, 0xD0, 0xFF) : QColor(0x00, 0x00, 0xFF));
        EXPECT_EQ(SeparatorColor, c.dark ? QColor(0x4D, 0x47, 0x49) : QColor(0xAD, 0xA7, 0xA9));
        // The warning colour is the same in both schemes.
        EXPECT_EQ(ItemWarningColor, QColor(0xFF, 0x80, 0x00));
    }
    EXPECT_EQ(ColorModeToPreferredMode("Dark"), TPreferredAppMode::pamAllowDark);
    EXPECT_EQ(ColorModeToPreferredMode("dark"), TPreferredAppMode::pamForceDark);
    EXPECT_EQ(ColorModeToPreferredMode("light"), TPreferredAppMode::pamForceLight);
}

TEST(GuiHelperColors, NoSessionBusCostsNoTime) {
    TGuiSandbox box;
    // An empty query stands for a system that cannot be asked.
    SetSystemDarkThemeQuery({});
    QElapsedTimer t;
    t.start();
    const bool dark = IsWindowsDarkTheme();
    // Guards against waiting for a reply that cannot come; the limit is in milliseconds.
    EXPECT_LT(t.elapsed(), 100);
    // Without a bus the answer is the platform palette's.
    EXPECT_EQ(dark, QGuiApplication::palette().color(QPalette::Window).lightness() < 128);
}

TEST(GuiHelperColors, ThemeImageIndexPairs) {
    // The first pair spells out its type because the element type of the list is deduced from it.
    // Each pair is tried in both directions, and an index already right for the scheme must come
    // back unchanged.
    for (auto [light, dark] : {std::pair{66, 12}, {71, 19}, {75, 28}, {76, 29}, {54, 35}}) {
        EXPECT_EQ(TAppGuiHelper::ThemeImageIndex(light, true), dark);
        EXPECT_EQ(TAppGuiHelper::ThemeImageIndex(dark, false), light);
        EXPECT_EQ(TAppGuiHelper::ThemeImageIndex(dark, true), dark);
        EXPECT_EQ(TAppGuiHelper::ThemeImageIndex(light, false), light);
    }
    // An index without a partner is returned as it is.
    EXPECT_EQ(TAppGuiHelper::ThemeImageIndex(3, true), 3);
}

TEST(GuiHelperWidgets, ColumnWidthsAsText) {
    TGuiSandbox box;
    QTreeWidget view;
    view.setColumnCount(3);
    // The view's width is the upper limit for a column in the last step below.
    view.resize(600, 300);
    view.setColumnWidth(0, 50);
    view.setColumnWidth(1, 60);
    view.setColumnWidth(2, 70);
    // The count does not match the columns, so none of the values is used.
    TAppGuiHelper::SetColumnWidths(view, "120,130");  // two values, three columns
    EXPECT_EQ(TAppGuiHelper::GetColumnWidths(view), "50,60,70");
    // Values are judged one by one: 120 is set, while "abc" and 0 leave their columns at 60 and
    // 70.
    TAppGuiHelper::SetColumnWidths(view, "120,abc,0");
    EXPECT_EQ(TAppGuiHelper::GetColumnWidths(view), "120,60,70");
    TAppGuiHelper::SetColumnWidths(view, "700,90,80");  // wider than the view: left alone
    EXPECT_EQ(TAppGuiHelper::GetColumnWidths(view), "120,90,80");
}

TEST(GuiHelperWidgets, DialogButtonsAtTheRightEdge) {
    QWidget parent;
    parent.resize(400, 50);
    auto* a = new QPushButton(&parent);
    auto* b = new QPushButton(&parent);
    a->resize(80, 25);
    b->resize(90, 25);
    TAppGuiHelper::ArrangeDialogButtons(a, b);
    // The right button sits 10 from the edge, at 300. The left one ends 10 before it, so it starts
    // at 300 - 10 - 80 = 210.
    EXPECT_EQ(b->x(), 400 - 90 - 10);
    EXPECT_EQ(a->x(), 400 - 90 - 10 - 10 - 80);
    // Placed alone, the button takes the right edge itself and moves from 210 to 310.
    TAppGuiHelper::ArrangeDialogButton(a);
    EXPECT_EQ(a->x(), 400 - 80 - 10);
    TAppGuiHelper::ArrangeDialogButtons(nullptr, b);  // nothing happens
    EXPECT_EQ(b->x(), 300);
}

TEST(GuiHelperWidgets, Combos) {
    TGuiSandbox box;
    QComboBox applyTo;
    TAppGuiHelper::FillApplyToCombo(applyTo);
    // A second fill would double the entries to six if it did not stop at a filled box.
    TAppGuiHelper::FillApplyToCombo(applyTo);  // only when empty
    ASSERT_EQ(applyTo.count(), 3);
    EXPECT_EQ(applyTo.itemText(2).toStdString(), "Name and extension");
    EXPECT_EQ(applyTo.currentIndex(), 0);

    QComboBox modes;
    TAppGuiHelper::FillBatchModeCombo(modes);
    ASSERT_EQ(modes.count(), 3);
    modes.setCurrentIndex(2);
    TAppGuiHelper::FillBatchModeCombo(modes);  // the chosen mode survives a refill
    // Read from the entry's data, since the refill may have rebuilt the entries.
    EXPECT_EQ(modes.currentData().toInt(), 2);
    EXPECT_EQ(modes.currentText().toStdString(), "Copy");

    QComboBox enc;
    TAppGuiHelper::FillEncodingCombo(enc, "UTF-16LE");
    EXPECT_EQ(enc.currentText().toStdString(), "UTF-16LE");
    QComboBox enc2;
    // An unknown name selects the first entry instead of leaving the box without a choice.
    TAppGuiHelper::FillEncodingCombo(enc2, "no such");
    EXPECT_EQ(enc2.currentIndex(), 0);
}

TEST(GuiHelperWidgets, ErrorBoxesGoThroughThePrompts) {
    TGuiSandbox box;
    // One answer is queued for each of the two boxes opened below.
    box.Prompts.AnswerMessage(mrOK);
    box.Prompts.AnswerMessage(mrOK);
    TAppGuiHelper::ShowError("Broken");
    TAppGuiHelper::ShowFieldNotValid("Start position:");
    // The colon of the field's label is cut off before the rest of the sentence is added.
    EXPECT_EQ(box.Prompts.Texts("message"), (std::vector<std::string>{"Broken", "Start position is not valid"}));
    EXPECT_TRUE(box.Prompts.Unexpected.empty());
}

TEST(GuiHelperEditor, SetupCodeEditor) {
    TGuiSandbox box;
    // These must be set before SetupCodeEditor, which reads them.
    Config().ScriptEditorTabSize = 4;
    Config().ScriptEditorFontSize = 13;
    Config().ScriptEditorScrollPastEol = false;
    QsciScintilla editor;
    auto* lexer = new QsciLexerJavaScript(&editor);
    // The lexer is attached first because the font and colours checked below are set on it.
    editor.setLexer(lexer);
    TAppGuiHelper::SetupCodeEditor(editor);
    EXPECT_EQ(editor.tabWidth(), 4);
    EXPECT_TRUE(editor.tabIndents());
    EXPECT_EQ(lexer->font(QsciLexerJavaScript::Default).pointSize(), 13);
    // With scrolling past the line end off, the caret gets no virtual space.
    EXPECT_EQ(editor.SendScintilla(QsciScintillaBase::SCI_GETVIRTUALSPACEOPTIONS), 0);
    EXPECT_EQ(lexer->color(QsciLexerJavaScript::Comment), QColor(0x00, 0x80, 0x00));
    EXPECT_EQ(lexer->color(QsciLexerJavaScript::Keyword), QColor(0x00, 0x00, 0xFF));
    EXPECT_FALSE(lexer->font(QsciLexerJavaScript::Keyword).bold());
    for (QsciCommand* cmd : editor.standardCommands()->commands()) {
        // Strips Ctrl, Shift and Alt from the key, so a digit is found whatever it is combined
        // with. No editor command may have a digit as its key.
        const int base = cmd->key() & ~static_cast<int>(Qt::KeyboardModifierMask);
        EXPECT_FALSE(base >= Qt::Key_0 && base <= Qt::Key_9) << cmd->description().toStdString();
        // These three deletions must not have Ctrl in their key.
        if (cmd->command() == QsciCommand::LineDelete || cmd->command() == QsciCommand::DeleteWordRight ||
            cmd->command() == QsciCommand::DeleteLineRight) {
            EXPECT_FALSE(cmd->key() & Qt::CTRL) << cmd->description().toStdString();
        }
    }
    // Trailing blanks go when a line is ended.
    editor.setText("let a = 1;");
    // Column 10 is the end of the ten-character text, so the blanks typed next are trailing ones.
    editor.setCursorPosition(0, 10);
    editor.show();
    editor.setFocus();
    QTest::keyClicks(&editor, "   ");
    QTest::keyClick(&editor, Qt::Key_Return);
    EXPECT_EQ(editor.text(0).toStdString(), "let a = 1;\n");
    // Blanks and tabs go before both kinds of line end and at the end of the text. The line ends
    // themselves and the leading blank of the last line stay.
    EXPECT_EQ(TAppGuiHelper::TrimTrailingSpaces("a  \r\nb\t\n c "), "a\r\nb\n c");
}

TEST(GuiHelperWidgets, QtFilterText) {
    // Labels and patterns alternate between the bars. A label that already shows its pattern in
    // brackets is used as it is, and ";;" separates the filters.
    EXPECT_EQ(FilterToQt("Morvane files (*.morv)|*.morv|All files (*.*)|*.*"),
              "Morvane files (*.morv);;All files (*.*)");
    // This label shows no pattern, so it is added in brackets, with a blank in place of the
    // semicolon as Qt expects.
    EXPECT_EQ(FilterToQt("Text|*.txt;*.csv"), "Text (*.txt *.csv)");
}
