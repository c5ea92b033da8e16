// The editor frames and title bars of the method panels: every control writes straight into
// its method, the rules show and enable the right controls, and titles follow.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "BatchMethod.h"
#include "BatchMethodConditionU.h"
#include "BatchMethodRegistry.h"
#include "FrameHost.h"
#include "GuiHelper.h"
#include "GuiTestUtil.h"
#include "JsonUtil.h"
#include "MethodFrameTimestampU.h"
#include "MethodHeaderFrameU.h"
#include "MethodList.h"
#include "MethodPanelU.h"
#include "NameCollisionRuleU.h"
#include "QtText.h"

using namespace morv;
using morvtest::TFrameHost;
using morvtest::TGuiSandbox;

namespace {

// The search goes by object name through all descendants, so a control nested inside a panel is
// found from the frame.
QWidget* Find(QWidget* frame, const std::string& name) {
    QWidget* w = frame->findChild<QWidget*>(ToQ(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Sets a control as a user would: text into an edit, "1"/"0" into a check box, an item
// index into a combo box ("=text" into an editable one).
void Act(QWidget* frame, const std::string& name, const std::string& value) {
    // Qt's setters emit their change signals just as typing or clicking does, so the frame's
    // handlers run. Setting a value the control already has emits nothing.
    QWidget* w = Find(frame, name);
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setText(ToQ(value));
    } else if (auto* c = qobject_cast<QCheckBox*>(w)) {
        // Anything other than "1" clears the box.
        c->setChecked(value == "1");
    } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
        // "=EXIF DateTimeOriginal" loses its first character and becomes the edit text, while "5"
        // is parsed as an index. Other text would make stoi throw.
        if (!value.empty() && value[0] == '=')
            cb->setEditText(ToQ(value.substr(1)));
        else
            cb->setCurrentIndex(std::stoi(value));
    } else {
        // Reached for a widget of another class and also for a name Find did not find, since
        // qobject_cast of a null pointer gives null.
        ADD_FAILURE() << "no control " << name;
    }
}

// isHidden reads the widget's own flag. isVisible would also be false whenever a parent is not on
// screen, which says nothing about the frame's rules.
bool Shown(QWidget* frame, const std::string& name) { return !Find(frame, name)->isHidden(); }
// A control inside a disabled panel counts as disabled too, because isEnabled takes the parents
// into account.
bool Enabled(QWidget* frame, const std::string& name) { return Find(frame, name)->isEnabled(); }

}  // namespace

// The rows run in order, and rows of one kind share a panel, so a row may build on the ones before
// it: timestamp is switched to absolute before the year is typed. Each row must really alter its
// control, or no change would be counted.
TEST(MethodFrames, EveryControlWritesItsKey) {
    struct TCase {
        const char* Kind;
        const char* Control;
        const char* Value;
        const char* Key;
        // The type is compared along with the value. The position of add is expected as the text
        // "3", the skip of renumber as the number 2.
        TJSON Expected;
    } cases[] = {
        {"newname", "edtNewName", "<Name>_x", "mask", "<Name>_x"},
        {"newname", "cbApplyTo", "2", "applyto", "nameandextension"},
        {"add", "edtAdd", "pre_", "add", "pre_"},
        {"add", "edtIndex", "3", "position", "3"},
        {"add", "chkBackwards", "1", "backwards", true},
        {"add", "chkRegularExpressions", "1", "regularexpressions", true},
        {"add", "cbApplyTo", "1", "applyto", "extension"},
        {"move", "edtMoveFrom", "2", "movefrom", "2"},
        {"move", "edtMoveCount", "4", "movecount", "4"},
        {"move", "edtMoveTo", "9", "moveto", "9"},
        {"move", "chkRelative", "1", "relative", true},
        {"move", "chkBackwards", "1", "backwards", true},
        {"move", "chkRegularExpressions", "1", "regularexpressions", true},
        {"remove", "cbRemoveType", "9", "removetype", "notnumbers"},
        {"remove", "edtRemoveCount", "3", "count", "3"},
        {"remove", "edtStartingAt", "2", "start", "2"},
        {"remove", "chkBackwards", "1", "backwards", true},
        {"remove", "edtPattern", "ab", "pattern", "ab"},
        {"remove", "edtCharList", "xyz", "charlist", "xyz"},
        {"remove", "edtCharExceptions", "_", "charexceptions", "_"},
        {"remove", "cbLocation", "2", "location", "end"},
        {"remove", "chkCaseSensitive", "1", "casesensitive", true},
        {"remove", "chkRegularExpressions", "1", "regularexpressions", true},
        {"replace", "edtReplace", "foo", "replace", "foo"},
        {"replace", "edtReplaceWith", "bar", "replacewith", "bar"},
        {"replace", "chkCaseSensitive", "1", "casesensitive", true},
        {"replace", "chkRegularExpressions", "1", "regularexpressions", true},
        {"replace", "cbOccurrence", "3", "occurrence", 3},
        {"removepattern", "edtPattern", "(1)", "pattern", "(1)"},
        {"removepattern", "chkCaseSensitive", "1", "casesensitive", true},
        {"removepattern", "chkRegularExpressions", "1", "regularexpressions", true},
        {"newcase", "cbNewCase", "1", "newcasetype", "upper"},
        {"newcase", "cbLocation", "4", "newcaselocation", "position"},
        {"newcase", "edtPosition", "2", "posstart", "2"},
        {"newcase", "edtCount", "5", "poscount", "5"},
        {"newcase", "cbLocation", "3", "newcaselocation", "pattern"},
        {"newcase", "edtPattern", "abc", "pattern", "abc"},
        {"newcase", "chkRegularExpressions", "1", "regularexpressions", true},
        {"renumber", "edtNumberPosition", "2", "numberposition", 2},
        {"renumber", "edtNewNumber", "-5", "newnumber", -5},
        {"renumber", "edtSkip", "2", "skip", 2},
        {"renumber", "cbChangeTo", "1", "change", "relative"},
        {"renumber", "edtNumberDifference", "-3", "numberdifference", -3},
        {"renumber", "chkNegative", "1", "negativenumbers", true},
        {"renumber", "cbPadding", "1", "zeropad", "manual"},
        {"renumber", "edtLength", "4", "numberlength", 4},
        {"trim", "edtTrim", "_-", "characters", "_-"},
        {"trim", "chkCaseSensitive", "1", "casesensitive", true},
        {"trim", "cbLocation", "3", "location", "all"},
        {"trim", "chkInverseMatch", "1", "inversematch", true},
        {"swap", "edtSwap", " - ", "separator", " - "},
        {"swap", "cbOccurrence", "2", "occurrence", 3},
        {"timestamp", "cbSetTo", "5", "change", "absolute"},
        {"timestamp", "edtYear", "2020", "year", 2020},
        {"timestamp", "edtSec", "7", "second", 7},
        {"timestamp", "cbSetTo", "7", "change", "filenamepattern"},
        {"timestamp", "edtPattern", "<Year>", "pattern", "<Year>"},
        {"timestamp", "cbSetTo", "9", "change", "metadata"},
        {"timestamp", "cbMetadataField", "=EXIF DateTimeOriginal", "metadatafield", "EXIF DateTimeOriginal"},
        {"timestamp", "cbSetTo", "0", "change", "now"},
    };
    TGuiSandbox box;
    TFrameHost host;
    // One panel for each kind, made at its first row. The map does not own the panels.
    std::map<std::string, TMethodUI*> byKind;
    // Index and saved number need not agree. In replace index 3 is occurrence 3, whereas in swap
    // index 2 is occurrence 3, because its list starts with "1st" at index 0.
    for (const TCase& c : cases) {
        // A reference into the map, so the panel created on the next line is stored for later rows
        // of the same kind.
        TMethodUI*& ui = byKind[c.Kind];
        if (!ui) ui = host.Add(c.Kind);
        // Read after the panel is made, so that creating it does not count. The check for exactly
        // one more catches both a handler that reports nothing and one that reports twice.
        const int before = host.Changes;
        Act(ui->Frame, c.Control, c.Value);
        // Read from the method and not from the control, which shows that the value was written
        // through at once.
        const TJSON j = ui->Method->SaveToJSON();
        EXPECT_EQ(j[c.Key], c.Expected) << c.Kind << " " << c.Control;
        EXPECT_EQ(host.Changes, before + 1) << c.Kind << " " << c.Control;
    }
}

TEST(MethodFrames, LoadingRaisesNoChangeAndShowsTheMethod) {
    TGuiSandbox box;
    TFrameHost host;
    // An occurrence of 12 is shown as "All".
    TMethodUI* ui = host.Add("replace", R"({"replace": "a", "replacewith": "b", "occurrence": 12,
                                          "regularexpressions": true})");
    // Filling the controls sets off the same Qt signals as a user's edit, and none of them may be
    // reported as a change.
    EXPECT_EQ(host.Changes, 0);
    EXPECT_EQ(qobject_cast<QLineEdit*>(Find(ui->Frame, "edtReplace"))->text(), "a");
    EXPECT_EQ(qobject_cast<QComboBox*>(Find(ui->Frame, "cbOccurrence"))->currentText(), "All");
    // The description label goes with plain text matching: it is hidden while regular expressions
    // are on and returns when they are switched off.
    EXPECT_FALSE(Shown(ui->Frame, "lblDescription"));
    Act(ui->Frame, "chkRegularExpressions", "0");
    EXPECT_TRUE(Shown(ui->Frame, "lblDescription"));
}

TEST(MethodFrames, RemoveShowsThePanelsOfItsType) {
    TGuiSandbox box;
    TFrameHost host;
    TMethodUI* ui = host.Add("remove", R"({"removetype": "notnumbers"})");
    QWidget* f = ui->Frame;
    // The panel name is added to the message, since the loop would otherwise not tell which one
    // failed.
    for (const char* p : {"pnlPosition", "pnlPattern", "pnlCharList", "pnlPatternOptions", "pnlMsg"})
        EXPECT_FALSE(Shown(f, p)) << p;
    EXPECT_TRUE(Shown(f, "pnlCharExceptions"));
    EXPECT_TRUE(Shown(f, "pnlLocation"));
    EXPECT_EQ(ui->Frame->GetSummary(), "Not numbers");

    // Index 1 removes by pattern, which brings up the pattern, message and location panels
    // together.
    Act(f, "cbRemoveType", "1");
    // Typed now so that it can be looked for after the type has changed twice.
    Act(f, "edtPattern", "keep");
    EXPECT_TRUE(Shown(f, "pnlPattern") && Shown(f, "pnlMsg") && Shown(f, "pnlLocation"));
    EXPECT_TRUE(Enabled(f, "chkRegularExpressions"));
    Act(f, "cbRemoveType", "3");  // word characters
    EXPECT_FALSE(Shown(f, "pnlPattern") || Shown(f, "pnlMsg"));
    EXPECT_TRUE(Shown(f, "pnlCharExceptions") && Shown(f, "pnlLocation"));
    Act(f, "cbRemoveType", "5");  // upper case: neither Except nor Location
    EXPECT_FALSE(Shown(f, "pnlCharExceptions") || Shown(f, "pnlLocation"));
    // Hiding a panel does not clear its value: "keep" is still saved although upper case makes no
    // use of a pattern.
    EXPECT_EQ(ui->Method->SaveToJSON()["pattern"], "keep");

    // Loaded with regular expressions already on, so the state comes from loading and not from a
    // click. The summary gives the start, then the count.
    TMethodUI* pos = host.Add("remove", R"({"removetype": "position", "start": "2", "count": "3",
                                           "regularexpressions": true})");
    EXPECT_EQ(pos->Frame->GetSummary(), "2, 3");
    EXPECT_FALSE(Enabled(pos->Frame, "chkBackwards"));  // also right after loading
}

TEST(MethodFrames, RegularExpressionsDisableBackwardsAndRelative) {
    TGuiSandbox box;
    TFrameHost host;
    // Regular expressions block both options in move, but in add the check is on backwards alone.
    // Switching them off makes the options available again.
    TMethodUI* move = host.Add("move", R"({"regularexpressions": true, "movefrom": "1", "moveto": "4"})");
    EXPECT_FALSE(Enabled(move->Frame, "chkBackwards"));
    EXPECT_FALSE(Enabled(move->Frame, "chkRelative"));
    EXPECT_EQ(move->Frame->GetSummary(), "1, 4");
    Act(move->Frame, "chkRegularExpressions", "0");
    EXPECT_TRUE(Enabled(move->Frame, "chkBackwards") && Enabled(move->Frame, "chkRelative"));
    TMethodUI* add = host.Add("add", R"({"regularexpressions": true})");
    EXPECT_FALSE(Enabled(add->Frame, "chkBackwards"));
    Act(add->Frame, "chkRegularExpressions", "0");
    EXPECT_TRUE(Enabled(add->Frame, "chkBackwards"));
}

TEST(MethodFrames, NumbersThatAreNotIntegersKeepTheOldValue) {
    TGuiSandbox box;
    TFrameHost host;
    TMethodUI* ui = host.Add("renumber", R"({"newnumber": 7})");
    EXPECT_EQ(ui->Frame->GetSummary(), "7");
    // Text that is no integer is ignored by the method, which keeps 7. A minus sign is accepted,
    // so "-5" goes through.
    Act(ui->Frame, "edtNewNumber", "abc");
    EXPECT_EQ(ui->Method->SaveToJSON()["newnumber"], 7);
    Act(ui->Frame, "edtNewNumber", "-5");
    EXPECT_EQ(ui->Method->SaveToJSON()["newnumber"], -5);
    // Index 1 is the relative change, which puts the panel for the difference in place of the one
    // for the new number.
    Act(ui->Frame, "cbChangeTo", "1");
    EXPECT_TRUE(Shown(ui->Frame, "pnlRelativeNumber"));
    EXPECT_FALSE(Shown(ui->Frame, "pnlAbsoluteNumber"));
    Act(ui->Frame, "edtNumberDifference", "2");
    // A positive difference gets a plus sign in the summary, so that it cannot be taken for an
    // absolute number. -3 already shows its own sign.
    EXPECT_EQ(ui->Frame->GetSummary(), "+2");
    Act(ui->Frame, "edtNumberDifference", "-3");
    EXPECT_EQ(ui->Frame->GetSummary(), "-3");
    EXPECT_FALSE(Shown(ui->Frame, "lblLength"));
    // The length matters for manual padding, so its label appears with that choice.
    Act(ui->Frame, "cbPadding", "1");
    EXPECT_TRUE(Shown(ui->Frame, "lblLength"));

    // The up/down buttons step only integer text.
    auto* up = ui->Frame->findChild<TUpDownEdit*>(QStringLiteral("upLength"));
    ASSERT_NE(up, nullptr);
    // Starts one below the upper limit: the first step reaches 999 and the second leaves it there.
    up->Edit->setText("998");
    up->Step(1);
    up->Step(1);
    EXPECT_EQ(up->Edit->text(), "999");
    up->Edit->setText("abc");
    // There is no number to step from, so the text stays as it is instead of being replaced.
    up->Step(1);
    EXPECT_EQ(up->Edit->text(), "abc");
}

TEST(MethodFrames, SwapNewCaseTrimAndTimestampRules) {
    TGuiSandbox box;
    TFrameHost host;
    // One value below and one above what the list offers. Both fall back to the first item.
    for (int occ : {0, 20}) {
        TMethodUI* s = host.Add("swap", R"({"occurrence": )" + std::to_string(occ) + "}");
        EXPECT_EQ(qobject_cast<QComboBox*>(Find(s->Frame, "cbOccurrence"))->currentText(), "1st");
    }
    TMethodUI* nc = host.Add("newcase", R"({"newcasetype": "upper", "newcaselocation": "position"})");
    EXPECT_TRUE(Shown(nc->Frame, "pnlPosition"));
    EXPECT_FALSE(Shown(nc->Frame, "pnlPattern"));
    EXPECT_EQ(nc->Frame->GetSummary(), "Upper case, Position");
    // Trim has no summary, even with characters set.
    EXPECT_EQ(host.Add("trim", R"({"characters": "x"})")->Frame->GetSummary(), "");

    // The year is loaded although "now" makes no use of it. It is the old value that must survive
    // the bad input below.
    TMethodUI* ts = host.Add("timestamp", R"({"change": "now", "year": 1999})");
    QWidget* f = ts->Frame;
    EXPECT_EQ(f->findChild<QComboBox*>("cbSetTo")->currentText(), "Now");
    EXPECT_FALSE(Shown(f, "pnlDateTimeParts") || Shown(f, "pnlPattern") || Shown(f, "pnlMetadata"));
    EXPECT_EQ(ts->Frame->GetSummary(), "Now");
    Act(f, "cbSetTo", "5");  // absolute
    EXPECT_TRUE(Shown(f, "pnlDateTimeParts"));
    Act(f, "edtYear", "x");
    EXPECT_EQ(ts->Method->SaveToJSON()["year"], 1999);
    // Emptied under absolute and checked under relative, so the day has to be 0 after the switch
    // without any further typing.
    Act(f, "edtDay", "");
    Act(f, "cbSetTo", "6");  // relative: a text that is no number gives 0
    EXPECT_EQ(ts->Method->SaveToJSON()["day"], 0);
    // All three are cleared first, so the result does not depend on which ones were set at the
    // start.
    for (const char* c : {"chkApplyToCreated", "chkApplyToAccessed", "chkApplyToModified"}) Act(f, c, "0");
    Act(f, "chkApplyToModified", "1");
    EXPECT_EQ(ts->Method->SaveToJSON()["applyto"], "modified");
    // Modified was ticked first but is saved last: the order in the text is fixed and does not
    // follow the clicks.
    Act(f, "chkApplyToCreated", "1");
    Act(f, "chkApplyToAccessed", "1");
    EXPECT_EQ(ts->Method->SaveToJSON()["applyto"], "created,accessed,modified");
    for (const std::string& key : TMethodFrameTimestamp::DateTimeKeyNames()) {
        std::string lower = key;
        // The cast to unsigned char is needed because tolower is undefined for negative values
        // other than EOF.
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_TRUE(lower.find("date") != std::string::npos || lower.find("time") != std::string::npos) << key;
    }
}

TEST(MethodHeader, TitlesFollowKindCountsDescriptionAndSetting) {
    TGuiSandbox box;
    TFrameHost host;
    TMethodUI* a = host.Add("replace", R"({"replace": "foo"})");
    // The titles are worked out here for the whole list, so it is called again after every step
    // that may affect them.
    host.List.UpdateHeaders();
    EXPECT_EQ(a->Header->Title, "1: Replace");
    TMethodUI* b = host.Add("replace", R"({"replace": "bar"})");
    host.List.UpdateHeaders();
    // With two methods of one kind the kind alone no longer tells them apart, so the summary is
    // added, also to the title of the earlier one.
    EXPECT_EQ(a->Header->Title, "1: Replace: foo");
    EXPECT_EQ(b->Header->Title, "1: Replace: bar");  // numbering is the window's pass
    // The setting drops the summary made from the values, while a description the user wrote is
    // still shown.
    Config().MainMethodDescription = mdNever;
    a->Method->Description = "mine";
    host.List.UpdateHeaders();
    EXPECT_EQ(a->Header->Title, "1: Replace: mine");
    EXPECT_EQ(b->Header->Title, "1: Replace");
}

TEST(MethodHeader, CheckImageTogglesActiveAndColours) {
    TGuiSandbox box;
    TFrameHost host;
    TMethodUI* ui = host.Add("trim");
    // Two buttons share the place of the check image and exactly one of them is shown. Clicking it
    // flips Active and brings up the other.
    EXPECT_FALSE(ui->Header->btnChecked->isHidden());
    const int before = host.Changes;
    ui->Header->btnChecked->click();
    EXPECT_FALSE(ui->Method->Active);
    EXPECT_TRUE(ui->Header->btnChecked->isHidden());
    EXPECT_FALSE(ui->Header->btnUnchecked->isHidden());
    EXPECT_EQ(ui->Header->Colors().Fill, 0xD2D2D2u);  // inactive, light, expanded
    EXPECT_EQ(host.Changes, before + 1);
    ui->Header->btnUnchecked->click();
    EXPECT_TRUE(ui->Method->Active);
    EXPECT_EQ(ui->Header->Colors().Fill, 0xB8E2FFu);
}

TEST(ConditionDialog, MethodConditionEditedThroughTheButton) {
    TGuiSandbox box;
    TFrameHost host;
    int titles = 0;
    // The callback is static and holds a reference to the local counter, so it has to be removed
    // before this test ends.
    TfrmBatchMethodCondition::TitlesChanged() = [&] { ++titles; };
    TMethodUI* ui = host.Add("replace");
    auto* btn = ui->Frame->findChild<QToolButton*>("btnCondition");
    ASSERT_NE(btn, nullptr);
    // Off: every field disabled but the switch; switched on and confirmed.
    box.Prompts.AnswerModal([](QDialog& d) {
        auto& c = static_cast<TfrmBatchMethodCondition&>(d);
        EXPECT_FALSE(c.cbField->isEnabled());
        EXPECT_FALSE(c.edtPattern->isEnabled());
        EXPECT_TRUE(c.lblMatch->isEnabled());
        // The switch takes effect inside the open dialog, so the fields can be filled in before
        // OK.
        c.chkActive->setChecked(true);
        EXPECT_TRUE(c.edtPattern->isEnabled());
        c.cbField->setCurrentIndex(2);
        c.cbMatch->setCurrentIndex(3);
        c.edtPattern->setText("jpg");
        c.btnOK->click();
        return mrNone;
    });
    // The click returns once the dialog has closed, which is why the answer is queued beforehand.
    btn->click();
    // One confirmed edit shows in several places: the condition itself, the pressed and bold
    // button, the italic title and a single call of the callback.
    EXPECT_TRUE(ui->Method->Condition.GetActive());
    EXPECT_TRUE(btn->isChecked());
    EXPECT_TRUE(btn->font().bold());
    EXPECT_TRUE(ui->Header->TitleItalic());
    EXPECT_EQ(titles, 1);
    const TJSON cond = ui->Method->SaveToJSON()["condition"];
    EXPECT_EQ(cond["pattern"], "jpg");
    // Cancel leaves it as it was.
    box.Prompts.AnswerModal([](QDialog& d) {
        auto& c = static_cast<TfrmBatchMethodCondition&>(d);
        // Both edits are made on the dialog alone. Cancel drops them together, so the condition
        // stays active with "jpg".
        c.chkActive->setChecked(false);
        c.edtPattern->setText("zzz");
        c.btnCancel->click();
        return mrNone;
    });
    btn->click();
    EXPECT_TRUE(ui->Method->Condition.GetActive());
    EXPECT_EQ(ui->Method->Condition.GetPattern(), "jpg");
    // OK with the switch off keeps the new values and leaves it off.
    box.Prompts.AnswerModal([](QDialog& d) {
        auto& c = static_cast<TfrmBatchMethodCondition&>(d);
        c.chkActive->setChecked(false);
        c.chkNotMatching->setChecked(true);
        c.btnOK->click();
        return mrNone;
    });
    btn->click();
    // Being switched off does not discard the settings: NotMatching is taken over while the button
    // and the title return to their plain look.
    EXPECT_FALSE(ui->Method->Condition.GetActive());
    EXPECT_TRUE(ui->Method->Condition.NotMatching);
    EXPECT_FALSE(btn->isChecked());
    EXPECT_FALSE(ui->Header->TitleItalic());
    EXPECT_TRUE(box.Prompts.Unexpected.empty());
    TfrmBatchMethodCondition::TitlesChanged() = {};
}

TEST(ConditionDialog, FreeStandingNeedsAPattern) {
    TGuiSandbox box;
    TBatchMethodCondition cond;
    box.Prompts.AnswerModal([](QDialog& d) {
        auto& c = static_cast<TfrmBatchMethodCondition&>(d);
        // Without a method there is nothing to switch on or off, so the switch is hidden and the
        // pattern decides whether OK is available.
        EXPECT_TRUE(c.chkActive->isHidden());
        EXPECT_FALSE(c.btnOK->isEnabled());
        c.edtPattern->setText("a");
        EXPECT_TRUE(c.btnOK->isEnabled());
        EXPECT_EQ(c.windowTitle(), "Mark by condition");
        c.btnOK->click();
        return mrNone;
    });
    EXPECT_TRUE(TfrmBatchMethodCondition::EditCondition(cond, "Mark by condition"));
    // Confirming makes the condition active by itself, as the user had no switch to tick.
    EXPECT_TRUE(cond.GetActive());
    EXPECT_EQ(cond.GetPattern(), "a");
}

TEST(CollisionRuleDialog, ParameterPanelsFollowTheRule) {
    TGuiSandbox box;
    TfrmNameCollisionRule d(nullptr);
    // The dialog is built directly here, so the test fills the list. The order matters, because
    // the rule is taken from the row.
    for (const char* c : {"Fail", "Ignore", "Append number", "Append character", "Append image sub second",
                          "Append pattern", "New name"})
        d.mnNameCollisionRule->addItem(c);
    d.mnNameCollisionRule->setCurrentIndex(3);
    d.show();  // the rule applies on show, before any change
    struct TRow {
        int Row;
        bool Separator, Pattern, Start;
    } rows[] = {{3, true, false, true},  {0, false, false, false}, {1, false, false, false}, {2, true, false, true},
                {4, true, false, false}, {5, true, true, false},   {6, false, true, false}};
    // The first entry is the row already selected. Choosing it again emits no change signal, so
    // its panels can only be right if showing the dialog applied the rule.
    for (const TRow& r : rows) {
        d.mnNameCollisionRule->setCurrentIndex(r.Row);
        // The panels depend on the row alone: "Append character" needs a separator and a start,
        // "New name" just a pattern, "Fail" none of them.
        EXPECT_EQ(!d.pnlSeparator->isHidden(), r.Separator) << r.Row;
        EXPECT_EQ(!d.pnlPattern->isHidden(), r.Pattern) << r.Row;
        EXPECT_EQ(!d.pnlStart->isHidden(), r.Start) << r.Row;
    }
}

TEST(MethodPanelWindow, HostsAControlAndRemembersItsPlacement) {
    TGuiSandbox box;
    Config().Save();
    TMethodPanelWnd wnd(nullptr);
    // Created without a parent. SetControl puts it under pnlClient, and from then on Qt deletes it
    // together with that panel.
    auto* edit = new QLineEdit();
    wnd.SetControl(edit);
    EXPECT_EQ(edit->parentWidget(), wnd.pnlClient);
    box.Prompts.AnswerModal([](QDialog& d) {
        static_cast<TMethodPanelWnd&>(d).btnOK->click();
        return mrNone;
    });
    EXPECT_EQ(Prompts().ShowModal(wnd), mrOK);
    // Read from the file on disk and not from Config(), which shows that closing the window also
    // saved its placement.
    EXPECT_TRUE(LoadJSONFile(box.ConfigFile())["windowsizes"].contains("MethodPanelWnd"));
}

TEST(MethodFrames, HelpButtonOpensTheKindsPage) {
    TGuiSandbox box;
    TFrameHost host;
    // The sandbox records the address instead of opening a browser.
    host.Add("swap")->Frame->btnHelp->click();
    ASSERT_EQ(box.Prompts.OpenedUrls.size(), 1u);
    // Just the path is compared, whose last part is made from the kind: "swap" gives method_swap.
    EXPECT_NE(box.Prompts.OpenedUrls[0].find("/user_guide/v4/method_swap"), std::string::npos);
}

TEST(MethodHeader, DarkSchemeColours) {
    TGuiSandbox box;
    TFrameHost host;
    TMethodUI* ui = host.Add("trim");
    TAppGuiHelper::SetDarkMode(true);
    // The header was made under the light scheme, so it has to be refreshed before it shows the
    // dark colours.
    host.List.RefreshStyles();
    EXPECT_EQ(ui->Header->Colors().Fill, 0x2E4863u);
    // Collapsing selects another fill at once, with no further refresh.
    ui->SetExpanded(false);
    EXPECT_EQ(ui->Header->Colors().Fill, 0x213853u);
    // The scheme is global, so it is put back for the tests that run afterwards.
    TAppGuiHelper::SetDarkMode(false);
}
