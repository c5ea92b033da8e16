// The tag picker, the tag builder and the text-field value editor as widgets, with the
// prompt service answering every dialog.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "BatchMethodRegistry.h"
#include "BatchMethod_Add.h"
#include "BatchMethod_NewName.h"
#include "Batchmethod_Replace.h"
#include "GuiTestUtil.h"
#include "InsertTagU.h"
#include "InsertTagWndU.h"
#include "JsonUtil.h"
#include "LinkLabel.h"
#include "MethodFrameAddU.h"
#include "MethodFrameNewNameU.h"
#include "MethodList.h"
#include "QtText.h"
#include "TagConfigFrameU.h"
#include "metadata.h"

#include <Qsci/qsciscintilla.h>

using namespace morv;
using morvtest::TGuiSandbox;

namespace {

// A picker on a window with a target edit, as the hosts hold it.
struct TPickerHost {
    // The edit and the picker are children of Window and are deleted with it, so the plain
    // pointers below own nothing.
    QWidget Window;
    QLineEdit* Edit = nullptr;
    TInsertTag* Picker = nullptr;
    int Changes = 0;
    TPickerHost() {
        auto* v = new QVBoxLayout(&Window);
        Edit = new QLineEdit(&Window);
        v->addWidget(Edit);
        Picker = new TInsertTag(&Window);
        v->addWidget(Picker);
        Picker->TargetEdit = Edit;
        // textChanged also fires for setText from code, so a test that counts changes sets Changes
        // to zero after preparing the text.
        QObject::connect(Edit, &QLineEdit::textChanged, [this] { ++Changes; });
        Window.resize(640, 400);
        Window.show();
        // The picker builds its tabs when it is shown, so the show events have to be handled
        // before a test asks for labels.
        QApplication::processEvents();
    }
    // Finds a label by the exact text it inserts, not by its caption. A miss is recorded as a test
    // failure and gives nullptr.
    TBLabel* Label(int page, const std::string& insert) const {
        for (TBLabel* l : Picker->Labels(page))
            if (l->InsertText == insert) return l;
        ADD_FAILURE() << "no label " << insert;
        return nullptr;
    }
};

// The click goes to a point near the top left corner instead of the centre, which QTest would use
// by default.
void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3)); }

// Reads the bytes unchanged, so two readings can be compared for equality. A file that cannot be
// opened gives an empty string.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The registry's keys of one media kind are taken away for the test and put back after.
struct TKeysOfKindAway {
    std::unordered_map<std::string, TMetaKey> Saved;
    explicit TKeysOfKindAway(TMetaFileType kind) {
        auto& reg = MetaKeyRegistry();
        // erase returns the iterator after the removed entry, so the loop steps forward by itself
        // only when nothing was erased. Stepping from an erased iterator would be undefined.
        for (auto it = reg.begin(); it != reg.end();) {
            if (it->second.MediaTypes.Contains(kind)) {
                Saved.insert(*it);
                it = reg.erase(it);
            } else {
                ++it;
            }
        }
    }
    ~TKeysOfKindAway() {
        // insert leaves an existing key alone, so a test that registers keys of the same name has
        // to erase them before this runs.
        for (auto& kv : Saved) MetaKeyRegistry().insert(kv);
    }
};

}  // namespace

TEST(TagPicker, ClickInsertsAtTheCaretAndSetsTheTextOnce) {
    TGuiSandbox sandbox;
    TPickerHost h;
    ASSERT_TRUE(h.Picker->Built());
    h.Edit->setText("IMG_.jpg");
    h.Edit->setCursorPosition(4);
    // The setText above has already been counted.
    h.Changes = 0;
    Click(h.Label(1, "<Inc Nr:1>"));
    EXPECT_EQ(FromQ(h.Edit->text()), "IMG_<Inc Nr:1>.jpg");
    // The caret ends behind the tag: 4 characters before it plus the 10 of <Inc Nr:1> make 14.
    EXPECT_EQ(h.Edit->cursorPosition(), 14);
    EXPECT_FALSE(h.Edit->hasSelectedText());
    // One signal shows that the new text is set as a whole, so listeners never see a half-finished
    // state.
    EXPECT_EQ(h.Changes, 1);

    // A selection stays in the text, after the tag.
    h.Edit->setText("abc.jpg");
    h.Edit->setSelection(0, 3);
    // The tag goes to the start of the selection, position 0, although the caret of this selection
    // stands at 3. The caret then follows the 6 characters of <Name>.
    h.Picker->InsertTagClick(h.Label(1, "<Name>"));
    EXPECT_EQ(FromQ(h.Edit->text()), "<Name>abc.jpg");
    EXPECT_EQ(h.Edit->cursorPosition(), 6);

    // A hidden target, or none, takes nothing.
    h.Edit->hide();
    h.Picker->InsertTagClick(h.Label(1, "<Ext>"));
    EXPECT_EQ(FromQ(h.Edit->text()), "<Name>abc.jpg");
    h.Edit->show();
    h.Picker->TargetEdit = nullptr;
    h.Picker->InsertTagClick(h.Label(1, "<Ext>"));
    EXPECT_EQ(FromQ(h.Edit->text()), "<Name>abc.jpg");
}

TEST(TagPicker, TabsCaptionsHintsAndTheRememberedTab) {
    TGuiSandbox sandbox;
    // Page 0 is the Fav tab, which is hidden while there are no favourites, so this stored value
    // cannot be shown.
    Config().InsertTagPageIndex = 0;
    TPickerHost h;
    QTabWidget* tabs = h.Picker->PageControl1;
    ASSERT_EQ(tabs->count(), 12);
    EXPECT_EQ(FromQ(tabs->tabText(7)), "Audio");
    EXPECT_FALSE(tabs->isTabVisible(0));  // no favourites
    EXPECT_EQ(tabs->currentIndex(), 1);
    TBLabel* incNr = h.Label(1, "<Inc Nr:1>");
    EXPECT_EQ(FromQ(incNr->text()), "<Inc Nr> - Incrementing number");
    EXPECT_EQ(FromQ(incNr->toolTip()), "<Inc Nr:Start:Step>");
    // The stored Fav tab, hidden, opens the Default tab and stores that.
    ASSERT_TRUE(h.Picker->Timer1->isActive());
    // The handler is called directly so that the test does not have to wait for the timer.
    h.Picker->Timer1Timer();
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(Config().InsertTagPageIndex, 1);
    // A tab the user picks is stored; one shown by code is not.
    tabs->tabBar()->setCurrentIndex(3);
    EXPECT_EQ(Config().InsertTagPageIndex, 3);
    // The argument is one more than the page index: 5 shows page 4. The 0 further down would be
    // page -1 and leaves the tab as it is.
    h.Picker->MenuItemTabClick(5);
    EXPECT_EQ(tabs->currentIndex(), 4);
    EXPECT_EQ(Config().InsertTagPageIndex, 3);
    h.Picker->MenuItemTabClick(0);
    EXPECT_EQ(tabs->currentIndex(), 4);
    // A new picker opens on the remembered tab once its timer ran.
    TPickerHost h2;
    h2.Picker->Timer1Timer();
    // The 3 comes from the tab picked by the user in the first picker, not from page 4, which was
    // shown there by code.
    EXPECT_EQ(h2.Picker->PageControl1->currentIndex(), 3);
    // Help of the active tab.
    h2.Picker->Help1Click();
    ASSERT_EQ(sandbox.Prompts.OpenedUrls.size(), 1u);
    EXPECT_NE(sandbox.Prompts.OpenedUrls[0].find("/user_guide/v4/tags_datetime"), std::string::npos);
}

TEST(TagPicker, FavouritesThroughThePopupMenu) {
    TGuiSandbox sandbox;
    TPickerHost h;
    QTabWidget* tabs = h.Picker->PageControl1;
    TBLabel* incNr = h.Label(1, "<Inc Nr:1>");
    // This call stands for the menu opening on a label. It decides which items show, and the items
    // triggered afterwards act on that label, so it has to come before each trigger.
    h.Picker->TagPopupPopup(incNr);
    EXPECT_TRUE(h.Picker->Help1->isVisible());
    EXPECT_TRUE(h.Picker->mniAddToFav->isVisible());
    EXPECT_FALSE(h.Picker->mniRemoveFromFav->isVisible());
    EXPECT_FALSE(h.Picker->mniMove->menuAction()->isVisible());
    h.Picker->mniAddToFav->trigger();
    EXPECT_EQ(Config().FavTags, (std::vector<std::string>{"<Inc Nr:1>"}));
    EXPECT_TRUE(tabs->isTabVisible(0));
    ASSERT_EQ(h.Picker->Labels(0).size(), 1u);
    // A label on the Fav tab shows the bare tag, without the description it has on its own tab.
    EXPECT_EQ(FromQ(h.Picker->Labels(0)[0]->text()), "<Inc Nr:1>");
    // Already a favourite: not offered again.
    h.Picker->TagPopupPopup(incNr);
    EXPECT_FALSE(h.Picker->mniAddToFav->isVisible());
    h.Picker->TagPopupPopup(h.Label(1, "<Name>"));
    h.Picker->mniAddToFav->trigger();

    // On the Fav tab: remove and move.
    tabs->setCurrentIndex(0);
    // The favourites are kept in the order they were added, so index 1 is <Name>.
    h.Picker->TagPopupPopup(h.Picker->Labels(0)[1]);
    EXPECT_FALSE(h.Picker->Help1->isVisible());
    EXPECT_TRUE(h.Picker->mniRemoveFromFav->isVisible());
    EXPECT_TRUE(h.Picker->mniMove->menuAction()->isVisible());
    h.Picker->mniMoveTop->trigger();
    EXPECT_EQ(Config().FavTags, (std::vector<std::string>{"<Name>", "<Inc Nr:1>"}));
    EXPECT_EQ(FromQ(h.Picker->Labels(0)[0]->text()), "<Name>");
    // Clicking a favourite inserts it.
    h.Edit->setText("");
    // The labels are fetched again after each change of the favourites; after the move, index 1 is
    // <Inc Nr:1>.
    Click(h.Picker->Labels(0)[1]);
    EXPECT_EQ(FromQ(h.Edit->text()), "<Inc Nr:1>");
    for (int i = 0; i < 2; ++i) {
        // After the first removal the other favourite moves up to index 0, so the same index
        // serves both rounds.
        h.Picker->TagPopupPopup(h.Picker->Labels(0)[0]);
        h.Picker->mniRemoveFromFav->trigger();
    }
    EXPECT_TRUE(Config().FavTags.empty());
    EXPECT_FALSE(tabs->isTabVisible(0));
    // The Fav tab was the current one; removing its last entry hides it and the Default tab takes
    // over.
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_TRUE(h.Picker->Labels(0).empty());

    // A favourite added in another picker shows here the next time this one is shown.
    TPickerHost other;
    other.Picker->TagPopupPopup(other.Label(1, "<Ext>"));
    // Both pickers share the list in the settings, but the first one is not told of the change. It
    // reads the list again in its show event, hence the hide and show below.
    other.Picker->mniAddToFav->trigger();
    h.Window.hide();
    h.Window.show();
    ASSERT_EQ(h.Picker->Labels(0).size(), 1u);
    EXPECT_EQ(h.Picker->Labels(0)[0]->InsertText, "<Ext>");
    EXPECT_TRUE(tabs->isTabVisible(0));
}

TEST(TagPicker, MoreListsTheKeysOfTheTabsKind) {
    TGuiSandbox sandbox;
    // Declared before the picker so that the keys are gone when it is built and come back only
    // after it is destroyed.
    TKeysOfKindAway away(mftAudio);
    TPickerHost h;
    QLabel* more = h.Picker->MoreLabel(7);
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(FromQ(more->text()), "- More -");
    // Labels up to this count belong to the tab itself; those behind it were added by the
    // expansion.
    const size_t fixed = h.Picker->Labels(7).size();
    // No audio keys: the note, once however often it is toggled.
    for (int i = 0; i < 3; ++i) {
        h.Picker->ToggleMore(more);
        EXPECT_EQ(FromQ(more->text()), "- Less -");
        h.Picker->ToggleMore(more);
        EXPECT_EQ(FromQ(more->text()), "- More -");
    }
    h.Picker->ToggleMore(more);
    EXPECT_EQ(h.Picker->ScrollBox(7)->findChildren<QLabel*>("lblNoMoreTags").size(), 1u);
    h.Picker->ToggleMore(more);
    // Keys learnt meanwhile appear at the next expansion; one shown on the tab is not repeated,
    // one that differs in case is.
    RegisterKey("album", "Album", mftAudio);
    RegisterKey("bitrate", "Bitrate", mftAudio);
    RegisterKey("zzcustom", "album ", mftAudio);
    h.Picker->ToggleMore(more);
    std::vector<std::string> added;
    const auto labels = h.Picker->Labels(7);
    for (size_t i = fixed; i < labels.size(); ++i) added.push_back(labels[i]->InsertText);
    // The order is checked too: "album " stands before "Bitrate", which a plain byte comparison
    // would turn round, as capital letters come first there.
    EXPECT_EQ(added, (std::vector<std::string>{"<album >", "<Bitrate>"}));
    EXPECT_TRUE(h.Picker->ScrollBox(7)->findChildren<QLabel*>("lblNoMoreTags").empty());
    h.Edit->setText("");
    h.Picker->InsertTagClick(labels.back());
    EXPECT_EQ(FromQ(h.Edit->text()), "<Bitrate>");
    // These have to go before the saved keys are put back, because an existing key would keep its
    // saved entry out.
    MetaKeyRegistry().erase("album");
    MetaKeyRegistry().erase("bitrate");
    MetaKeyRegistry().erase("zzcustom");
}

TEST(TagBuilder, RowsEditsAndRebuilds) {
    TGuiSandbox sandbox;
    TTagConfigFrame f(nullptr);
    std::vector<std::string> changes;
    // The handler reads TagText, so the text has to be rebuilt before the change is reported.
    f.OnChange = [&](QWidget* sender) {
        EXPECT_EQ(sender, f.lstTagConfig);
        changes.push_back(f.TagText);
    };
    // This gives six rows: the tag Name, the fallback tag Ext, the fallback text none, the
    // modifier upper and its parameters 1 and 2. Loading reports no change.
    f.LoadTag("<Name||Ext|none:upper:1:2>");
    EXPECT_TRUE(changes.empty());
    ASSERT_EQ(f.lstTagConfig->rowCount(), 6);
    EXPECT_EQ(FromQ(f.lstTagConfig->item(3, 0)->text()), "Modifier");
    EXPECT_FALSE(f.lstTagConfig->item(3, 0)->flags() & Qt::ItemIsEditable);
    // Emptying a parameter drops it from the text together with its colon.
    f.SetValue(5, "");
    EXPECT_EQ(changes, (std::vector<std::string>{"<Name||Ext|none:upper:1>"}));
    // Emptying the tag row keeps the text.
    f.SetValue(0, "");
    EXPECT_EQ(f.TagText, "<Name||Ext|none:upper:1>");
    // The text is now <Ext||Ext|none:upper:1>, so row 1 is a fallback and row 3 holds the
    // parameter.
    f.SetValue(0, "Ext");

    // Delete menu: enabled by the current row's kind.
    f.lstTagConfig->setCurrentCell(0, 1);
    // The enabled states are set when the menu opens, so this has to follow each change of the
    // current cell.
    f.pmTagConfigPopup();
    EXPECT_FALSE(f.mniDeleteFallback->isEnabled());
    EXPECT_FALSE(f.mniDeleteModifier->isEnabled());
    f.lstTagConfig->setCurrentCell(1, 1);
    f.pmTagConfigPopup();
    EXPECT_TRUE(f.mniDeleteFallback->isEnabled());
    f.mniDeleteFallback->trigger();
    EXPECT_EQ(f.TagText, "<Ext|none:upper:1>");
    // With the fallback tag gone the modifier has moved up to row 2. Deleting it takes its
    // parameter 1 along.
    f.lstTagConfig->setCurrentCell(2, 1);
    f.pmTagConfigPopup();
    EXPECT_TRUE(f.mniDeleteModifier->isEnabled());
    f.mniDeleteModifier->trigger();
    EXPECT_EQ(f.TagText, "<Ext|none>");

    // Modifiers from the menu, filled once.
    f.pmAddModifierPopup();
    f.pmAddModifierPopup();
    ASSERT_EQ(f.pmAddModifier->actions().size(), 22);
    QAction* pad = f.pmAddModifier->actions()[8];
    EXPECT_EQ(FromQ(pad->text()), "pad");
    pad->trigger();
    // Five rows: Ext, none, pad and two empty parameters. Only the first parameter is filled
    // below, and the empty one writes nothing into the text.
    EXPECT_EQ(f.lstTagConfig->rowCount(), 5);
    f.SetValue(3, "4");
    EXPECT_EQ(f.TagText, "<Ext|none:pad:4>");
    // A fallback goes below the tag row and the fallbacks; no rebuild until a value is typed.
    const size_t before = changes.size();
    f.mniAddFallbackTag->trigger();
    EXPECT_EQ(changes.size(), before);
    // The new row goes in at index 2, behind the fallback text and before pad, which keeps the
    // modifiers at the end of the tag.
    EXPECT_EQ(FromQ(f.lstTagConfig->item(2, 0)->text()), "Fallback tag");
    f.SetValue(2, "Name");
    EXPECT_EQ(f.TagText, "<Ext|none||Name:pad:4>");

    // Not one tag: an empty grid, and the buttons change nothing.
    f.LoadTag("<->");
    // The text is kept although it cannot be split into rows, so a rebuild from the empty grid
    // must not overwrite it.
    EXPECT_EQ(f.lstTagConfig->rowCount(), 0);
    f.mniAddFallbackText->trigger();
    pad->trigger();
    EXPECT_EQ(f.lstTagConfig->rowCount(), 0);
    EXPECT_EQ(f.TagText, "<->");
}

TEST(ValueEditor, NumericOrPatternAtShow) {
    TGuiSandbox sandbox;
    QWidget owner;
    auto* edit = new QLineEdit("12", &owner);
    bool numericChosen = false, numericShown = false;
    std::string numericText;
    // The answer is stored first and runs when the dialog is shown modally. The cast relies on
    // that dialog being the value editor.
    sandbox.Prompts.AnswerModal([&](QDialog& d) {
        auto& w = static_cast<TInsertTagWnd&>(d);
        // isHidden asks for the widget's own state, so it does not depend on the dialog being on
        // the screen.
        numericShown = !w.rbNumericValue->isHidden();
        numericChosen = w.rbNumericValue->isChecked();
        numericText = FromQ(w.edtNumericValue->text());
        EXPECT_TRUE(w.edtNumericValue->isEnabled());
        EXPECT_FALSE(w.edtPattern->isEnabled());
        EXPECT_TRUE(w.pnlRegex->isHidden());  // no check box given
        w.udNumericValue->Step(1);
        w.btnOK->click();
        // mrNone leaves the result to the button clicked above, while returning mrCancel ends the
        // dialog as cancelled.
        return mrNone;
    });
    {
        TInsertTagWnd w(&owner);
        // The second argument offers the numeric choice, and the third is the host's check box for
        // regular expressions, if it has one.
        EXPECT_TRUE(w.EditTextField(edit, true, nullptr));
    }
    EXPECT_TRUE(numericShown);
    EXPECT_TRUE(numericChosen);
    EXPECT_EQ(numericText, "12");
    EXPECT_EQ(FromQ(edit->text()), "13");

    // Not a number as a whole, so the editor opens with the pattern chosen although numbers are
    // offered.
    edit->setText("1a");
    std::string pattern;
    sandbox.Prompts.AnswerModal([&](QDialog& d) {
        auto& w = static_cast<TInsertTagWnd&>(d);
        EXPECT_TRUE(w.rbPattern->isChecked());
        EXPECT_FALSE(w.edtNumericValue->isEnabled());
        pattern = FromQ(w.edtPattern->text());
        return mrCancel;
    });
    {
        TInsertTagWnd w(&owner);
        EXPECT_FALSE(w.EditTextField(edit, true, nullptr));
    }
    EXPECT_EQ(pattern, "1a");
    EXPECT_TRUE(sandbox.Prompts.Unexpected.empty());
}

TEST(ValueEditor, StatusAfterTheLastKeyAndOkStillWrites) {
    TGuiSandbox sandbox;
    QWidget owner;
    auto* edit = new QLineEdit(&owner);
    auto* regex = new QCheckBox(&owner);
    regex->setChecked(true);
    std::vector<std::string> statuses;
    sandbox.Prompts.AnswerModal([&](QDialog& d) {
        auto& w = static_cast<TInsertTagWnd&>(d);
        EXPECT_FALSE(w.pnlRegex->isHidden());
        EXPECT_TRUE(w.chkUseRegularExpressions->isChecked());
        EXPECT_FALSE(w.lblRegexHelp->isHidden());
        QTest::keyClicks(w.edtPattern, "<Name");
        // Typing only starts the timer and the status stays empty until it fires. The test calls
        // the handler itself instead of waiting.
        EXPECT_TRUE(w.ValidationTimer->isActive());
        EXPECT_EQ(w.ValidationTimer->interval(), 250);
        EXPECT_EQ(FromQ(w.lblStatus->text()), "");
        w.ValidationTimerTimer();
        statuses.push_back(FromQ(w.lblStatus->text()));
        // The tag is complete now, so the check goes on to the expression. Position 7 is the end
        // of the text: 6 characters of <Name> and the open bracket.
        w.edtPattern->setText("<Name>(");
        w.ValidationTimerTimer();
        statuses.push_back(FromQ(w.lblStatus->text()));
        w.edtPattern->setText("<Name>(x)");
        w.ValidationTimerTimer();
        statuses.push_back(FromQ(w.lblStatus->text()));
        w.chkUseRegularExpressions->setChecked(false);
        EXPECT_TRUE(w.lblRegexHelp->isHidden());
        w.edtPattern->setText("<Name");
        // The tag is broken again, but the status is only a hint: OK closes the dialog and writes
        // the text as it is.
        w.btnOK->click();
        return mrNone;
    });
    TInsertTagWnd w(&owner);
    EXPECT_TRUE(w.EditTextField(edit, false, regex));
    EXPECT_EQ(statuses, (std::vector<std::string>{"* Invalid tag", "* Error at 7: missing closing parenthesis", ""}));
    EXPECT_EQ(FromQ(edit->text()), "<Name");
    // On OK the option goes back into the host's check box, which was checked before.
    EXPECT_FALSE(regex->isChecked());
}

TEST(ValueEditor, TagAtTheCaretGoesIntoTheBuilderAndBack) {
    TGuiSandbox sandbox;
    QWidget owner;
    auto* edit = new QLineEdit("x<Name:1>y", &owner);
    std::string afterFallback, tracked;
    bool shownInside = false, hiddenAfter = true;
    sandbox.Prompts.AnswerModal([&](QDialog& d) {
        auto& w = static_cast<TInsertTagWnd&>(d);
        EXPECT_TRUE(w.pnlTagConfig->isHidden());
        // The tag covers positions 1 to 9 of x<Name:1>y, so caret position 4 lies inside it.
        w.edtPattern->setCursorPosition(4);
        QTest::mouseRelease(w.edtPattern, Qt::LeftButton);  // a click runs the lookup on release
        // The mouse event may have moved the caret, so it is put back and the lookup is run once
        // more.
        w.edtPattern->setCursorPosition(4);
        w.UpdateTagConfig();
        shownInside = !w.pnlTagConfig->isHidden() && !w.lblTagConfig->isHidden();
        EXPECT_EQ(w.CurrentTag, "<Name:1>");
        EXPECT_EQ(w.TagConfig->lstTagConfig->rowCount(), 2);
        // A "Fallback text" of none: written before the tag's parameters.
        w.TagConfig->mniAddFallbackText->trigger();
        // The new row stands between the tag and its parameter, so the text becomes <Name|none:1>
        // inside x and y.
        w.TagConfig->SetValue(1, "none");
        afterFallback = FromQ(w.edtPattern->text());
        // CurrentTag has to follow every rebuild, since it names the piece of the pattern that the
        // builder is working on.
        tracked = w.CurrentTag;
        // Keys in the edit: the tag under the caret is found again on key release.
        w.edtPattern->setCursorPosition(static_cast<int>(w.edtPattern->text().size()));
        // The caret is at the end already; the key is pressed for its release, which runs the
        // lookup and finds no tag there.
        QTest::keyClick(w.edtPattern, Qt::Key_End);
        hiddenAfter = w.pnlTagConfig->isHidden();
        EXPECT_EQ(w.TagConfig->lstTagConfig->rowCount(), 0);
        return mrCancel;
    });
    TInsertTagWnd w(&owner);
    EXPECT_FALSE(w.EditTextField(edit, false, nullptr));
    EXPECT_TRUE(shownInside);
    EXPECT_EQ(afterFallback, "x<Name|none:1>y");
    EXPECT_EQ(tracked, "<Name|none:1>");
    EXPECT_TRUE(hiddenAfter);
    EXPECT_EQ(FromQ(edit->text()), "x<Name:1>y");  // cancelled
}

TEST(ValueEditor, SavedPatternsReachTheSettingsOnlyOnOk) {
    TGuiSandbox sandbox;
    sandbox.WriteChosenConfig("\"patterns\": [\"<Ext>\"]");
    Config().Load();
    const std::string before = ReadText(sandbox.ConfigFile());
    QWidget owner;
    auto* edit = new QLineEdit("<Name>", &owner);
    // Cancel after adding: nothing stored, config.json untouched.
    sandbox.Prompts.AnswerModal([&](QDialog& d) {
        auto& w = static_cast<TInsertTagWnd&>(d);
        EXPECT_EQ(w.Patterns(), (std::vector<std::string>{"<Ext>"}));
        w.btnAddClick();
        // Adding the same pattern twice gives one entry, and a new pattern goes to the top of the
        // list.
        w.btnAddClick();
        EXPECT_EQ(w.Patterns(), (std::vector<std::string>{"<Name>", "<Ext>"}));
        w.InsertTag->TagPopupPopup(w.InsertTag->Labels(1)[1]);
        w.InsertTag->mniAddToFav->trigger();
        w.InsertTag->PageControl1->tabBar()->setCurrentIndex(4);
        w.btnCancel->click();
        return mrNone;
    });
    {
        TInsertTagWnd w(&owner);
        EXPECT_FALSE(w.EditTextField(edit, false, nullptr));
    }
    EXPECT_EQ(Config().Patterns, (std::vector<std::string>{"<Ext>"}));
    // Comparing the whole file shows that neither the favourite nor the tab change caused a save
    // on the way.
    EXPECT_EQ(ReadText(sandbox.ConfigFile()), before);
    // Favourites and the tab are in the settings object already; the file gets them on OK.
    EXPECT_EQ(Config().FavTags, (std::vector<std::string>{"<Inc NrDir:1>"}));
    EXPECT_EQ(Config().InsertTagPageIndex, 4);
    // Emptied so that the file written on OK can hold only the favourite added in the next round.
    Config().FavTags.clear();

    // OK: the list, a favourite and the tab are in config.json.
    sandbox.Prompts.AnswerModal([&](QDialog& d) {
        auto& w = static_cast<TInsertTagWnd&>(d);
        w.btnAddClick();
        // Adding <Name> puts it above <Ext>; the move swaps them, so row 0 is <Ext> and the click
        // puts that into the pattern.
        w.MovePattern(0, 1);
        w.lstPatterns->setCurrentRow(0);
        w.lstPatternsClick();
        EXPECT_EQ(FromQ(w.edtPattern->text()), "<Ext>");
        w.InsertTag->TagPopupPopup(w.InsertTag->Labels(1)[0]);
        w.InsertTag->mniAddToFav->trigger();
        w.InsertTag->PageControl1->tabBar()->setCurrentIndex(2);
        w.btnOKClick();
        return mrNone;
    });
    {
        // Each round opens a new dialog, which takes its list of patterns from the settings again.
        TInsertTagWnd w(&owner);
        EXPECT_TRUE(w.EditTextField(edit, false, nullptr));
    }
    EXPECT_EQ(FromQ(edit->text()), "<Ext>");
    const TJSON saved = TJSON::parse(ReadText(sandbox.ConfigFile()));
    EXPECT_EQ(saved["patterns"], TJSON::parse(R"(["<Ext>", "<Name>"])"));
    EXPECT_EQ(saved["fav_tags"], TJSON::parse(R"(["<Inc Nr:1>"])"));
    EXPECT_EQ(saved["inserttag.pageindex"], 2);

    // Remove from the list; a double-click takes the entry and closes with OK.
    sandbox.Prompts.AnswerModal([&](QDialog& d) {
        auto& w = static_cast<TInsertTagWnd&>(d);
        w.lstPatterns->setCurrentRow(0);
        // The entry is made current and selected explicitly, so the removal does not depend on how
        // the list links the two.
        w.lstPatterns->item(0)->setSelected(true);
        w.mniSavedPatternsRemoveClick();
        EXPECT_EQ(w.Patterns(), (std::vector<std::string>{"<Name>"}));
        w.lstPatterns->setCurrentRow(0);
        w.lstPatternsDblClick();
        return mrNone;
    });
    {
        TInsertTagWnd w(&owner);
        EXPECT_TRUE(w.EditTextField(edit, false, nullptr));
    }
    EXPECT_EQ(FromQ(edit->text()), "<Name>");
    EXPECT_EQ(Config().Patterns, (std::vector<std::string>{"<Name>"}));
    EXPECT_TRUE(sandbox.Prompts.Unexpected.empty());
}

TEST(ValueEditor, F1OpensTheHelpOfThePickersTab) {
    TGuiSandbox sandbox;
    QWidget owner;
    auto* edit = new QLineEdit(&owner);
    sandbox.Prompts.AnswerModal([&](QDialog& d) {
        auto& w = static_cast<TInsertTagWnd&>(d);
        QTest::keyClick(w.edtPattern, Qt::Key_F1);
        // With Shift held the key opens nothing, so a single address is expected below.
        QTest::keyClick(w.edtPattern, Qt::Key_F1, Qt::ShiftModifier);
        return mrCancel;
    });
    TInsertTagWnd w(&owner);
    w.EditTextField(edit, false, nullptr);
    ASSERT_EQ(sandbox.Prompts.OpenedUrls.size(), 1u);
    EXPECT_NE(sandbox.Prompts.OpenedUrls[0].find("/user_guide/v4/tags_default"), std::string::npos);
}

TEST(ValueEditor, MethodFramesOpenItFromTheirTagButtons) {
    TGuiSandbox sandbox;
    QWidget container;
    new QVBoxLayout(&container);
    TMethodList list;
    list.Container = &container;
    int changes = 0;
    list.OnChange = [&](TMethodUI*) { ++changes; };
    TMethodUI* ui = list.InsertMethod(0, CreateBatchMethod("add"));
    ui->Expand();
    container.show();
    auto* frame = static_cast<TMethodFrameAdd*>(ui->Frame);
    // isVisibleTo looks only at the widgets up to the frame, so the result does not depend on the
    // window around it.
    EXPECT_TRUE(frame->btnInsertTagAdd->isVisibleTo(frame));
    bool numericOffered = false, regexShown = false;
    sandbox.Prompts.AnswerModal([&](QDialog& d) {
        auto& w = static_cast<TInsertTagWnd&>(d);
        numericOffered = !w.rbNumericValue->isHidden();
        regexShown = !w.pnlRegex->isHidden();
        w.edtPattern->setText("<Name>_");
        w.chkUseRegularExpressions->setChecked(true);
        w.btnOKClick();
        return mrNone;
    });
    frame->btnInsertTagAdd->click();
    EXPECT_TRUE(numericOffered);
    EXPECT_TRUE(regexShown);
    auto* method = static_cast<TBatchMethodAdd*>(ui->Method);
    // The value passes from the dialog through the frame's edit into the method, so the frame's
    // change handlers must have run.
    EXPECT_EQ(method->Add, "<Name>_");
    EXPECT_TRUE(method->RegularExpressions);
    // The text and the check box may each report a change, so only a lower limit is checked.
    EXPECT_GE(changes, 1);
    EXPECT_TRUE(sandbox.Prompts.Unexpected.empty());
}

TEST(NewNameEditor, PickerWritesThePatternAndThePage) {
    TGuiSandbox sandbox;
    QWidget container;
    new QVBoxLayout(&container);
    container.resize(700, 600);
    TMethodList list;
    list.Container = &container;
    auto m = CreateBatchMethod("newname");
    m->LoadFromJSON(TJSON::parse(R"({"mask": "IMG_", "tagpage": 3})"));
    TMethodUI* ui = list.InsertMethod(0, std::move(m));
    auto* frame = static_cast<TMethodFrameNewName*>(ui->Frame);
    EXPECT_FALSE(frame->InsertTag->Built());  // collapsed: nothing built yet
    // The page from the method's JSON is kept while there are no tabs yet and is applied when they
    // are built on expanding.
    EXPECT_EQ(frame->InsertTag->ActivePageIndex(), 3);
    ui->Expand();
    container.show();
    QApplication::processEvents();
    ASSERT_TRUE(frame->InsertTag->Built());
    EXPECT_EQ(frame->InsertTag->PageControl1->currentIndex(), 3);
    frame->edtNewName->setCursorPosition(4);
    // The label sits on page 1 while page 3 is shown, which tells the two apart: the method stores
    // the shown page, not the label's.
    Click(frame->InsertTag->Labels(1)[0]);
    auto* method = static_cast<TBatchMethodNewName*>(ui->Method);
    EXPECT_EQ(method->Mask, "IMG_<Inc Nr:1>");
    EXPECT_EQ(method->TagPage, 3);  // the page shown with the change
    // The picker's timer then shows the remembered tab; turning pages alone writes nothing.
    frame->InsertTag->Timer1Timer();
    // The remembered tab in the settings is a separate value from the method's own page and wins
    // here.
    EXPECT_EQ(frame->InsertTag->PageControl1->currentIndex(), 1);
    EXPECT_EQ(method->TagPage, 3);
    frame->edtNewName->setText("IMG_<Inc Nr:1>");
    frame->edtNewName->setCursorPosition(4);
    Click(frame->InsertTag->Labels(1)[0]);
    EXPECT_EQ(method->Mask, "IMG_<Inc Nr:1><Inc Nr:1>");
    // The page is stored together with a change of the pattern, so the page turned to earlier
    // arrives only now.
    EXPECT_EQ(method->TagPage, 1);
    frame->edtNewName->setText("IMG_<Inc Nr:1>");
    // The pattern button opens the value editor without numeric choice and regex option.
    bool numeric = true, regex = true;
    sandbox.Prompts.AnswerModal([&](QDialog& d) {
        auto& w = static_cast<TInsertTagWnd&>(d);
        numeric = !w.rbNumericValue->isHidden();
        regex = !w.pnlRegex->isHidden();
        EXPECT_EQ(FromQ(w.edtPattern->text()), "IMG_<Inc Nr:1>");
        w.edtPattern->setText("<Name>");
        w.btnOKClick();
        return mrNone;
    });
    frame->btnPatterns->click();
    EXPECT_FALSE(numeric);
    EXPECT_FALSE(regex);
    EXPECT_EQ(method->Mask, "<Name>");
}

TEST(ValueEditor, ACodeEditorTargetIsReadAndReplacedWhole) {
    TGuiSandbox sandbox;
    QWidget owner;
    auto* code = new QsciScintilla(&owner);
    code->setText("function f() {}\n<Name>");
    std::string shown;
    sandbox.Prompts.AnswerModal([&](QDialog& d) {
        auto& w = static_cast<TInsertTagWnd&>(d);
        shown = FromQ(w.edtPattern->text());
        EXPECT_TRUE(w.rbNumericValue->isHidden());
        w.edtPattern->setText("<Ext>");
        w.btnOKClick();
        return mrNone;
    });
    TInsertTagWnd w(&owner);
    // The target is set by hand and the dialog is run through the prompt service, without
    // EditTextField, so the result is a modal code and not a bool.
    w.TargetCodeEditor = code;
    EXPECT_EQ(Prompts().ShowModal(w), mrOK);
    // The line break survives the way through the pattern edit, so a script of several lines is
    // not cut at the first one.
    EXPECT_EQ(shown, "function f() {}\n<Name>");
    EXPECT_EQ(FromQ(code->text()), "<Ext>");
}
