// The window as a user meets it: default buttons and first focus, captions and titles,
// settings stored at once, and every UI text in the catalogue template.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QFontInfo>
#include <QStyle>
#include <QComboBox>
#include <QHeaderView>
#include <QInputDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "AboutU.h"
#include "BatchList.h"
#include "BatchMethodConditionU.h"
#include "ItemDetailsU.h"
#include "ItemPreviewU.h"
#include "ItemsListHelper.h"
#include "LinkLabel.h"
#include "ExportU.h"
#include "FirstUseU.h"
#include "GPSValuesU.h"
#include "GuiHelper.h"
#include "GuiTestUtil.h"
#include "JsonUtil.h"
#include "MainCommandsU.h"
#include "MainLayoutU.h"
#include "MainU.h"
#include "PreRenamingU.h"
#include "ProcessParams.h"
#include "PromptService.h"
#include "QtText.h"
#include "SettingsU.h"
#include "WindowRun.h"
#include "UITextRegistry.h"
#include "lang.h"

using namespace morv;
using morvtest::RunWindow;
using morvtest::Exists;
using morvtest::WriteFile;
using morvtest::TGuiSandbox;

namespace {

// Return on the widget that has the focus once the dialog is active.
void PressReturnOnFocus(QDialog& d) {
    // Qt reports a focus widget just for the active window, so the dialog has to become active
    // before the focus is read. A failed ASSERT here leaves this helper and not the lambda that
    // called it, so the callers also check an outcome of the key press.
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, Qt::Key_Return);
}

// msgctxt -> msgid of the catalogue template.
std::map<std::string, std::string> TemplateTexts() {
    // A template that can't be opened gives empty text and so an empty map, which the size check
    // in the Catalogue test turns into a failure.
    std::ifstream in(std::string(MORV_SOURCE_DIR) + "/lang/morvane.pot");
    std::stringstream ss;
    ss << in.rdbuf();
    std::map<std::string, std::string> texts;
    const std::string all = ss.str();
    // An entry matches when its msgid line follows the msgctxt line directly. The second group
    // takes one or more quoted lines, because a long msgid is split over several; entries without
    // a msgctxt are passed over.
    const std::regex entry(R"re(msgctxt "([^"]*)"\nmsgid ((?:"(?:[^"\\]|\\.)*"\n)+))re");
    for (auto it = std::sregex_iterator(all.begin(), all.end(), entry); it != std::sregex_iterator(); ++it) {
        std::string id;
        // Copied into a named string because the inner iterator keeps pointing into the text it
        // searches, which must outlive the loop.
        const std::string lines = (*it)[2];
        const std::regex part(R"re("((?:[^"\\]|\\.)*)")re");
        for (auto p = std::sregex_iterator(lines.begin(), lines.end(), part); p != std::sregex_iterator(); ++p) {
            const std::string s = (*p)[1];
            // Undoes the escapes of the quoted text: backslash and n become a line break, t and r
            // likewise, and any other escaped character stands for itself. So the six characters
            // a\"b\n yield a, a quote, b and a line break. Pieces from several lines are joined
            // without a separator, as the format requires.
            for (size_t i = 0; i < s.size(); ++i) {
                if (s[i] == '\\' && i + 1 < s.size()) {
                    const char c = s[++i];
                    id += c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
                } else {
                    id += s[i];
                }
            }
        }
        // Should a context occur twice, the later entry replaces the earlier one.
        texts[(*it)[1]] = id;
    }
    return texts;
}

}  // namespace

TEST(DialogKeys, ReturnPressesTheDefaultButtonNotALink) {
    // No configuration is written in this test, so the first-use dialog comes up before the
    // window's callback runs. The two answers below are used in that order: first use, then About.
    TGuiSandbox box;
    // First use: Return accepts the choices.
    box.Prompts.AnswerModal([](QDialog& d) {
        // The key press itself has to end the dialog, so the callback picks no button and returns
        // mrNone.
        PressReturnOnFocus(d);
        return mrNone;
    });
    // About: Return closes the box.
    int aboutResult = -1;
    // The result is read straight after the key press, as keyClick delivers the event before it
    // returns. The starting value of -1 makes the check below fail if the box never opens.
    box.Prompts.AnswerModal([&](QDialog& d) {
        PressReturnOnFocus(d);
        aboutResult = d.result();
        return mrNone;
    });
    EXPECT_EQ(RunWindow([](TMorvMain& w) { w.mniAboutClick(); }), 0);
    // The streamed text is evaluated just when the check fails, so element 0 is not read from an
    // empty vector. The same pattern is used in the other tests.
    EXPECT_TRUE(box.Prompts.Unexpected.empty()) << box.Prompts.Unexpected[0];
    // An opened address would mean that Return had reached a link instead of the default button.
    EXPECT_TRUE(box.Prompts.OpenedUrls.empty()) << box.Prompts.OpenedUrls[0];
    EXPECT_EQ(aboutResult, mrOK);
    // The configuration file did not exist at the start; its presence shows that Return accepted
    // the first-use choices and that they were stored.
    EXPECT_TRUE(Exists(box.ConfigFile()));
}

TEST(DialogKeys, ExportOpensWithTheFileNameFocused) {
    TGuiSandbox box;
    // With the first choices already stored, no first-use dialog takes the answer that is meant
    // for the export dialog.
    box.WriteChosenConfig();
    bool fileFocused = false;
    box.Prompts.AnswerModal([&](QDialog& d) {
        // The cast to a reference throws if some other dialog turns up, so the test fails instead
        // of checking the wrong form.
        auto& e = dynamic_cast<TfrmExport&>(d);
        d.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
        fileFocused = QApplication::focusWidget() == e.edtFilename;
        return mrCancel;
    });
    EXPECT_EQ(RunWindow([](TMorvMain& w) {
                  // The form goes through the prompt service, which hands it to the answer
                  // registered above instead of waiting for a user.
                  TfrmExport form(&w);
                  Prompts().ShowModal(form);
              }),
              0);
    EXPECT_TRUE(fileFocused);
}

TEST(Captions, MenuCaptionsLoseTheirMnemonics) {
    const std::pair<const char*, const char*> cases[] = {
        {"Override new filename...", "Override new filename..."},
        {"&About...", "About..."},
        {"Save && close", "Save & close"},
        {"Plain", "Plain"},
        {"", ""},
    };
    // A single ampersand marks a mnemonic and is dropped, while a doubled one stands for a literal
    // ampersand: "&About..." becomes "About..." and "Save && close" becomes "Save & close".
    // Trailing dots stay, and empty text stays empty.
    for (const auto& [menu, plain] : cases) EXPECT_EQ(FromQ(PlainMenuText(QString::fromUtf8(menu))), plain) << menu;
}

TEST(Captions, GermanIsSetBeforeTheFirstCaption) {
    TGuiSandbox box;
    // The first-use dialog already speaks the configured language.
    box.WriteConfig(R"({"language": "de"})");
    std::string firstUseTitle;
    box.Prompts.AnswerModal([&](QDialog& d) {
        firstUseTitle = d.windowTitle().toStdString();
        QTest::mouseClick(dynamic_cast<TfrmFirstUse&>(d).btnOK, Qt::LeftButton);
        return mrNone;
    });
    std::string methods, header, addMethod;
    EXPECT_EQ(RunWindow([&](TMorvMain& w) {
                  methods = FromQ(w.LeftPanelButtons[0]->text());
                  // The headers are joined with a bar after each column. The first column has no
                  // caption, which is why the expected text begins with a bar.
                  for (int c = 0; c < w.lstItems->model()->columnCount(); ++c)
                      header += FromQ(w.lstItems->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()) + "|";
                  // The widget is looked up by its object name and its text read as a property, so
                  // the test does not depend on its class. If it is missing, addMethod stays empty
                  // and the comparison below fails.
                  if (QWidget* l = w.findChild<QWidget*>(QStringLiteral("lblRenamingMethods")))
                      addMethod = FromQ(l->property("text").toString());
              }),
              0);
    EXPECT_EQ(firstUseTitle, "Erste Verwendung");
    EXPECT_EQ(methods, "Methoden");
    EXPECT_EQ(addMethod, "Umbenennungsmethoden");
    EXPECT_EQ(header, "|Dateiname|Neuer Dateiname|Pfad|Fehler|");
}

// The usual start, with the first choices made long ago: the list's headers, also those
// the batch mode adds, are German.
TEST(Captions, GermanHeadersOnAStartWithoutTheFirstUseDialog) {
    TGuiSandbox box;
    box.WriteConfig(R"({"language": "de", "program.analytics": "false", "update.host": "127.0.0.1:1"})");
    std::string header, moved;
    // Called twice on the same window, before and after the mode change, so that a column added
    // later is compared as well.
    auto headers = [](TMorvMain& w) {
        std::string all;
        for (int c = 0; c < w.lstItems->model()->columnCount(); ++c)
            all += FromQ(w.lstItems->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()) + "|";
        return all;
    };
    EXPECT_EQ(RunWindow([&](TMorvMain& w) {
                  header = headers(w);
                  // The entry is found by its data value and not by its row, so reordering the box
                  // does not break the test.
                  w.cbBatchMode->setCurrentIndex(w.cbBatchMode->findData(1));  // move
                  moved = headers(w);
              }),
              0);
    EXPECT_TRUE(box.Prompts.Unexpected.empty()) << box.Prompts.Unexpected[0];
    EXPECT_EQ(header, "|Dateiname|Neuer Dateiname|Pfad|Fehler|");
    // Move mode appends one column for the new path; the five columns before it must keep their
    // captions and their order.
    EXPECT_EQ(moved, "|Dateiname|Neuer Dateiname|Pfad|Fehler|Neuer Pfad|");
}

TEST(HelpGettingStarted, UntickedIsSavedAtOnceAndTheButtonNamesItsCampaign) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    // Starts as true, and the lookup below also falls back to true, so a missing key or a box that
    // was never unticked counts as not saved.
    bool savedWhileRunning = true;
    EXPECT_EQ(RunWindow([&](TMorvMain& w) {
                  QTest::mouseClick(w.btnHelpGettingStarted, Qt::LeftButton);
                  w.chkHelpGettingStarted->setChecked(false);
                  // The file is read while the window is still open. A setting written just when
                  // the program closes would fail here.
                  savedWhileRunning = LoadJSONFile(box.ConfigFile()).value("main.helpgettingstarted", true);
              }),
              0);
    EXPECT_FALSE(savedWhileRunning);
    // Stops the test when the count is wrong, because the next checks index the first element.
    ASSERT_EQ(box.Prompts.OpenedUrls.size(), 1u);
    EXPECT_NE(box.Prompts.OpenedUrls[0].find("/gettingstarted?"), std::string::npos);
    EXPECT_NE(box.Prompts.OpenedUrls[0].find("&utm_content=getting-started-button"), std::string::npos)
        << box.Prompts.OpenedUrls[0];
}

// Every text the window and its dialogs registered is in the catalogue template, under
// the same English text, so the shipped catalogues (checked against the template) cover it.
TEST(Catalogue, EveryRegisteredTextIsInTheTemplate) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    EXPECT_EQ(RunWindow([](TMorvMain& w) {
                  // Building the dialogs is enough for their texts to be registered, so none of
                  // them is shown. A new dialog has to be added here for its texts to be checked.
                  TSettings settings(&w, w.Palette.get());
                  TfrmExport exportForm(&w);
                  TAbout about(&w);
                  TfrmFirstUse firstUse(&w);
              }),
              0);
    const std::map<std::string, std::string> texts = TemplateTexts();
    // Guards against a template that was not found or that the pattern no longer matches: one
    // clear failure instead of one for each registered text.
    ASSERT_GT(texts.size(), 500u);
    for (const auto& [name, english] : RegisteredUITexts()) {
        auto it = texts.find(name);
        // Goes on after a missing text, so a single run names all the gaps.
        if (it == texts.end()) {
            ADD_FAILURE() << name << " (\"" << english << "\") is not in lang/morvane.pot";
            continue;
        }
        // The context alone is not enough: an English text changed in the code but not in the
        // template would leave the translations attached to old wording.
        EXPECT_EQ(it->second, english) << name;
    }
}

TEST(SidePanels, APanelMovedRightOpensAtTheStoredWidth) {
    TGuiSandbox box;
    // The argument is a further JSON member, added to the configuration that already holds the
    // first choices.
    box.WriteChosenConfig(R"("main.rightpanel.width": 326)");
    int rightWidth = 0, leftWidth = 0;
    EXPECT_EQ(RunWindow([&](TMorvMain& w) {
                  w.resize(1200, 780);
                  QApplication::processEvents();
                  // Changing the setting does not move the panel by itself; LayoutSidePanels
                  // applies it, and the pending events must run before the widths are final.
                  Config().MainPanelLocationFileInfo = "right";
                  w.Layout->LayoutSidePanels();
                  QApplication::processEvents();
                  rightWidth = w.pnlRight->width();
                  leftWidth = w.pnlLeft->width();
              }),
              0);
    EXPECT_NEAR(rightWidth, 326, 2);
    // The left panel is held to the same width as the right one, although the test stores a value
    // for the right one alone. Two pixels of tolerance are allowed on both sides.
    EXPECT_NEAR(leftWidth, 326, 2);
}

TEST(MenuSizing, NormalButtonsAreClearlyLargerThanCompact) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    int normal = 0, compact = 0;
    EXPECT_EQ(RunWindow([&](TMorvMain& w) {
                  w.Layout->SetSizing("normal");
                  // The size hint follows the sizing at once, so no layout pass is needed between
                  // the two measurements.
                  normal = w.btnAddFiles->sizeHint().height();
                  w.Layout->SetSizing("compact");
                  compact = w.btnAddFiles->sizeHint().height();
              }),
              0);
    EXPECT_GE(normal - compact, 10) << normal << " " << compact;
}

TEST(DarkScheme, LinksAreLight) {
    TGuiSandbox box;
    // Set before the window starts, so that its colours are chosen for a dark system from the
    // beginning.
    box.SystemDark = true;
    box.WriteChosenConfig();
    QColor fileLink, pathLink;
    EXPECT_EQ(RunWindow([&](TMorvMain& w) {
                  fileLink = w.ItemPreviewFrame->lblFilename->palette().color(QPalette::WindowText);
                  pathLink = w.ItemPreviewFrame->lblPath->palette().color(QPalette::WindowText);
              }),
              0);
    // Lightness runs from 0 to 255, so a value above 128 lies in the light half and stands out
    // from a dark background.
    EXPECT_GT(fileLink.lightness(), 128) << fileLink.name().toStdString();
    EXPECT_GT(pathLink.lightness(), 128) << pathLink.name().toStdString();

    // Off, every label is drawn in the disabled colour ("Match:" stays enabled); on, none is.
    TfrmBatchMethodCondition condition(nullptr);
    // Picks the colour group a label is really painted with: the disabled one if the label is
    // disabled, otherwise the one asked for. A label that stays enabled must therefore carry the
    // grey in its own active and inactive colours.
    auto drawn = [](const QLabel* label, QPalette::ColorGroup active) {
        return label->palette().color(label->isEnabled() ? active : QPalette::Disabled, QPalette::WindowText);
    };
    const QColor grey = condition.palette().color(QPalette::Disabled, QPalette::WindowText);
    const QColor normal = condition.palette().color(QPalette::Active, QPalette::WindowText);
    // If the two colours were equal, the comparisons below would pass whatever the labels did.
    ASSERT_NE(grey, normal);
    // Off is checked a second time after on, so colours left over from the enabled state are
    // noticed.
    for (bool on : {false, true, false}) {
        condition.chkActive->setChecked(on);
        condition.UpdateEnabled();
        // Both the active and the inactive group are compared, because a colour set for one of
        // them alone would change when the dialog loses the focus.
        for (const QLabel* label : {condition.lblField, condition.lblMatch, condition.lblPattern})
            for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
                EXPECT_EQ(drawn(label, group), on ? condition.palette().color(group, QPalette::WindowText) : grey)
                    << label->text().toStdString() << " on " << on;
    }
}

TEST(MenuSizing, SuperCompactTogglesShowTheirState) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    std::vector<std::string> shown;
    EXPECT_EQ(RunWindow([&](TMorvMain& w) {
                  w.Layout->SetSizing("supercompact");
                  QMenu* options = w.Layout->tbSmallMenuOptions->menu();
                  w.AutoRefresh->setChecked(false);
                  // The signal is sent by hand, since opening the menu for real would need a user
                  // to close it. The menu's entries are expected to be up to date once it has been
                  // handled.
                  emit options->aboutToShow();
                  // The names are collected in menu order, so the comparison below also fixes the
                  // order and rejects any further checkable entry that is visible.
                  for (QAction* a : options->actions())
                      if (a->isVisible() && a->isCheckable())
                          shown.push_back(FromQ(a->objectName()) + (a->isChecked() ? " on" : " off"));
              }),
              0);
    EXPECT_EQ(shown, (std::vector<std::string>{"mniPairRenaming on", "AutoRefresh off"}));
}

TEST(CommandLine, AFolderIsAskedForOverTheShownWindow) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    std::filesystem::create_directories(box.Dir / "photos");
    WriteFile(box.Dir / "photos/a.jpg", "x");
    // The parameters live outside the sandbox. They must be set before the window starts and are
    // emptied after the run, so that later tests don't see the folder.
    SetProcessParameters({box.Dir / "photos"});
    bool mainShown = false;
    box.Prompts.AnswerModal([&](QDialog&) {
        TMorvMain* w = TMorvMain::Instance();
        // The window handle is null until the native window exists, hence the checks from left to
        // right. Exposed is stricter than visible: the window must really be on screen when the
        // question comes.
        mainShown = w && w->windowHandle() && w->windowHandle()->isExposed();
        return mrCancel;
    });
    EXPECT_EQ(RunWindow(), 0);
    SetProcessParameters(std::vector<std::string>{});
    EXPECT_TRUE(box.Prompts.Unexpected.empty()) << box.Prompts.Unexpected[0];
    EXPECT_TRUE(mainShown);
}

TEST(ItemList, TheNameShowsBesideThumbnailsAndTheSortedColumnIsMarked) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    WriteFile(box.Home + "/b.txt", "x");
    WriteFile(box.Home + "/a.txt", "x");
    int nameWidth = 0, plainWidth = 0, lastRight = 0, viewportWidth = 0;
    std::vector<std::pair<int, int>> indicators;
    EXPECT_EQ(RunWindow([&](TMorvMain& w) {
                  w.resize(1200, 780);
                  w.AddFilesAndFolders({box.Home + "/b.txt", box.Home + "/a.txt"}, {});
                  QHeaderView* header = w.lstItems->horizontalHeader();
                  QApplication::processEvents();
                  // The right edge of the last column is its start plus its size. It must equal
                  // the viewport width, so the columns neither leave a gap nor need scrolling.
                  lastRight = header->sectionViewportPosition(header->count() - 1) +
                              header->sectionSize(header->count() - 1);
                  viewportWidth = w.lstItems->viewport()->width();
                  // Two clicks on the same header: the first must sort ascending, the second
                  // descending. A hidden indicator is recorded as column -1 and so fails the
                  // comparison.
                  for (int click = 0; click < 2; ++click) {
                      emit header->sectionClicked(1);
                      indicators.emplace_back(header->isSortIndicatorShown() ? header->sortIndicatorSection() : -1,
                                              static_cast<int>(header->sortIndicatorOrder()));
                  }
                  // Measured just before the thumbnails are switched on, so the difference comes
                  // from that switch alone.
                  plainWidth = header->sectionSize(1);
                  w.ListView()->SetShowThumbnails(true);
                  nameWidth = header->sectionSize(1);
              }),
              0);
    EXPECT_GE(nameWidth, 153 + 100);
    EXPECT_EQ(lastRight, viewportWidth);
    EXPECT_EQ(indicators, (std::vector<std::pair<int, int>>{{1, Qt::AscendingOrder}, {1, Qt::DescendingOrder}}));
    EXPECT_LT(plainWidth, nameWidth);
}

TEST(CommandPaletteBox, TheListOpensUnderTheEditAndSqueezesNoPanel) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    int leftBefore = 0, leftAfter = 0;
    QRect list, edit;
    std::pair<QRect, QRect> modes;
    EXPECT_EQ(RunWindow([&](TMorvMain& w) {
                  w.resize(1200, 780);
                  // Moving the file information to the right puts a panel on both sides, which
                  // leaves the header with the palette's edit field narrow.
                  Config().MainPanelLocationFileInfo = "right";
                  w.Layout->LayoutSidePanels();
                  QApplication::processEvents();
                  leftBefore = w.pnlLeft->width();
                  modes = {w.btnFileMode->geometry(), w.btnFolderMode->geometry()};
                  w.activateWindow();
                  w.edtCommandPalette->setFocus();
                  QApplication::processEvents();
                  // The focus may not open the list if the platform does not activate the window
                  // in time, so the handler is then called directly.
                  if (!w.Commands->lstCommandPalette->isVisible()) w.Commands->edtCommandPaletteEnter();
                  QTest::qWait(50);
                  leftAfter = w.pnlLeft->width();
                  list = w.Commands->lstCommandPalette->geometry();
                  // The edit's own geometry is relative to its parent. Mapping it to the window
                  // gives coordinates that can be compared with those of the list.
                  edit = QRect(w.edtCommandPalette->mapTo(&w, QPoint(0, 0)), w.edtCommandPalette->size());
              }),
              0);
    EXPECT_EQ(leftAfter, leftBefore);
    EXPECT_NEAR(list.right(), edit.right(), 1);
    // QRect::bottom() is the last row inside the rectangle, so an offset of 3 leaves two free
    // rows. An edit at row 10 with height 24 ends at row 33, and the list starts at row 36.
    EXPECT_NEAR(list.top(), edit.bottom() + 3, 1);
    EXPECT_GE(list.width(), edit.width());
    EXPECT_GE(list.width(), 300);  // whole captions, also over a narrow header
    // The list-mode buttons give way in the narrow header; neither lies over the other.
    EXPECT_FALSE(modes.first.intersects(modes.second)) << modes.first.right() << " " << modes.second.left();
}

TEST(DialogPlacement, ALayoutSizedDialogIsCentredWithItsOwnSize) {
    TGuiSandbox box;
    QWidget owner;
    owner.setGeometry(100, 100, 1000, 700);
    owner.show();
    QDialog dialog(&owner);
    auto* v = new QVBoxLayout(&dialog);
    auto* label = new QLabel(QStringLiteral("A dialog sized by its layout"), &dialog);
    // The fixed label gives the layout a known size, while the dialog itself is never resized
    // explicitly.
    label->setFixedSize(300, 120);
    v->addWidget(label);
    // Called before the dialog is shown, when its geometry does not yet reflect the layout.
    // Centring on that early size would miss the owner's centre once the layout takes effect.
    TAppGuiHelper::CentreOnOwner(dialog);
    dialog.show();
    QApplication::processEvents();
    const QPoint centre = dialog.geometry().center(), ownerCentre = owner.geometry().center();
    EXPECT_NEAR(centre.x(), ownerCentre.x(), 2);
    EXPECT_NEAR(centre.y(), ownerCentre.y(), 2);
    dialog.hide();
}

TEST(UpdateNotice, TheWholeTextShowsInTheDefaultPanel) {
    TGuiSandbox box;
    box.WriteChosenConfig("\"main.checkforupdates\": true");
    bool fits = false;
    std::string shown;
    EXPECT_EQ(RunWindow([&](TMorvMain& w) {
                  w.resize(1200, 780);
                  w.ShowUpdateNotice("4.26");
                  QApplication::processEvents();
                  auto* text = w.findChild<QLabel*>(QStringLiteral("lblUpgradeText"));
                  // Falls back to searching the panel's labels by the start of their text when no
                  // label has the expected object name.
                  if (!text)
                      for (QLabel* l : w.findChild<QWidget*>(QStringLiteral("pnlUpgrade"))->findChildren<QLabel*>())
                          if (l->text().startsWith(QStringLiteral("A new version"))) text = l;
                  // A failed ASSERT leaves just this lambda; fits then stays false and the check
                  // after the run fails too.
                  ASSERT_NE(text, nullptr);
                  shown = FromQ(text->text());
                  const QFontMetrics fm = text->fontMetrics();
                  // The text is measured at the label's real width in a rectangle 10000 pixels
                  // high, so the height is free to grow. A text that wraps into three lines of 16
                  // pixels needs a label at least 48 high.
                  const QRect need = fm.boundingRect(QRect(0, 0, text->width(), 10000),
                                                     text->wordWrap() ? Qt::TextWordWrap : 0, text->text());
                  fits = need.width() <= text->width() && need.height() <= text->height();
              }),
              0);
    EXPECT_TRUE(fits) << shown;
}

TEST(InputBox, IsWideEnoughForItsTitle) {
    TGuiSandbox box;
    // The real service is used here in place of the sandbox's prompts, because the size of the
    // actual input box is what matters.
    TQtPromptService real;
    const std::string title = "Add to favorites and a longer title for the box";
    int width = 0, titleWidth = 0;
    // InputBox blocks in its own event loop, so the timer is started first and fires inside that
    // loop. It takes the measurements and rejects the dialog, which is what makes InputBox return
    // false.
    QTimer::singleShot(100, [&] {
        if (auto* d = qobject_cast<QInputDialog*>(QApplication::activeModalWidget())) {
            width = d->width();
            titleWidth = d->fontMetrics().horizontalAdvance(d->windowTitle());
            d->reject();
        }
    });
    std::string value = "x";
    EXPECT_FALSE(real.InputBox(nullptr, title, "Name:", value));
    // If no input box was found, both widths are still 0 and the check fails.
    EXPECT_GT(width, titleWidth + 100) << width << " " << titleWidth;
}

TEST(Tables, GpsValuesFitTheirWidth) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    int gpsScroll = -1;
    EXPECT_EQ(RunWindow([&](TMorvMain& w) {
                  TGPSValuesForm gps(&w);
                  gps.show();
                  QApplication::processEvents();
                  // A maximum of 0 means that nothing lies beyond the visible width. The form is
                  // shown and its events are processed first, because the range is worked out
                  // during layout.
                  gpsScroll = gps.ValueListEditor1->horizontalScrollBar()->maximum();
                  gps.hide();
              }),
              0);
    EXPECT_EQ(gpsScroll, 0);
}

// At the default width and at 1024 pixels, with every collision rule and its fields, the
// window keeps its width and every control of the batch bar shows whole, none over another.
TEST(BatchBar, EveryFieldKeepsAUsableWidthAtTheDefaultSizeAnd1024) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    // Faults are gathered with the rule, the width and the control they concern, and reported
    // after the run, so one failing combination does not hide the others.
    std::vector<std::string> faults;
    EXPECT_EQ(RunWindow([&](TMorvMain& w) {
                  w.cbBatchMode->setCurrentIndex(w.cbBatchMode->findData(1));  // move
                  w.edtOutputFolder->setText(QStringLiteral("sub/<Ext>"));
                  const int arrow = w.style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, &w);
                  for (QAction* rule : w.mnNameCollisionRule->actions()) {
                      // Triggering a rule brings up the fields that belong to it, so the set of
                      // visible controls differs between the passes.
                      rule->trigger();
                      for (int width : {1200, 1024}) {
                          w.resize(width, 780);
                          QTest::qWait(20);
                          const std::string at = FromQ(rule->text()) + " at " + std::to_string(width) + ": ";
                          // A window whose content needs more room refuses the smaller size and
                          // stays wider, which would make the measurements below meaningless for
                          // this width.
                          if (w.width() != width) faults.push_back(at + "window is " + std::to_string(w.width()));
                          std::vector<std::pair<QWidget*, QRect>> shown;
                          for (QWidget* c : w.pnlBatch->findChildren<QWidget*>()) {
                              const bool control = qobject_cast<QLabel*>(c) || qobject_cast<QLineEdit*>(c) ||
                                                   qobject_cast<QComboBox*>(c) || qobject_cast<QAbstractButton*>(c);
                              // Skips what the bar does not show, and also the parts inside a
                              // combo box, such as its line edit, which would count as lying over
                              // their own box.
                              if (!control || !c->isVisibleTo(w.pnlBatch) || qobject_cast<QComboBox*>(c->parentWidget()))
                                  continue;
                              const std::string name = at + FromQ(c->objectName()) + " ";
                              // Controls may sit in nested containers, so their positions are
                              // mapped to the bar before they are compared.
                              const QRect r(c->mapTo(w.pnlBatch, QPoint(0, 0)), c->size());
                              if (!w.pnlBatch->rect().contains(r)) faults.push_back(name + "outside the bar");
                              // Each control is compared with those already recorded, so a pair is
                              // tested once.
                              for (const auto& [other, o] : shown)
                                  if (r.intersects(o)) faults.push_back(name + "over " + FromQ(other->objectName()));
                              shown.emplace_back(c, r);
                              int least = c->sizeHint().width();
                              if (auto* e = qobject_cast<QLineEdit*>(c)) {
                                  const QString text = e->text().isEmpty() ? e->placeholderText() : e->text();
                                  // A line edit needs room for its text, or for its placeholder
                                  // when empty, plus 12 pixels, but at most 120. A text of 60
                                  // pixels asks for 72, one of 200 pixels for 120. The other
                                  // controls must reach their size hint.
                                  least = std::min(e->fontMetrics().horizontalAdvance(text) + 12, 120);
                              }
                              if (c == w.btnNameCollisionRule) least += arrow;  // its menu arrow beside the text
                              if (c->width() < least)
                                  faults.push_back(name + std::to_string(c->width()) + " < " + std::to_string(least));
                          }
                      }
                  }
              }),
              0);
    for (const std::string& f : faults) ADD_FAILURE() << f;
}

TEST(Tables, DetailsValuesFitTheSidePanel) {
    TGuiSandbox box;
    box.WriteChosenConfig(R"("main.rightpanel.width": 326)");
    WriteFile(box.Home + "/a.txt", "x");
    int scroll = -1, valueRight = 0, viewport = 0;
    EXPECT_EQ(RunWindow([&](TMorvMain& w) {
                  w.resize(1200, 780);
                  Config().MainPanelLocationFileInfo = "right";
                  w.Layout->LayoutSidePanels();
                  w.AddFilesAndFolders({box.Home + "/a.txt"}, {});
                  TfrmItemDetails& d = *w.ItemDetailsFrame;
                  d.SetItem(w.CurrentItems->GetItem(0));
                  d.cbGroup->setCurrentIndex(d.cbGroup->findText(QStringLiteral("File")));
                  // The selection handler is called directly, so the table is filled for the
                  // chosen group before it is measured.
                  d.cbGroupSelect();
                  QApplication::processEvents();
                  QHeaderView* header = d.lstMetadata->horizontalHeader();
                  scroll = d.lstMetadata->horizontalScrollBar()->maximum();
                  // The right edge of the value column, which has to lie inside the viewport for
                  // the values to be visible whole.
                  valueRight = header->sectionViewportPosition(1) + header->sectionSize(1);
                  viewport = d.lstMetadata->viewport()->width();
              }),
              0);
    EXPECT_EQ(scroll, 0);
    EXPECT_LE(valueRight, viewport);
    // Makes sure the panel really has a useful width; a collapsed one could otherwise meet the two
    // checks above.
    EXPECT_GT(viewport, 200);
}

TEST(StartRenaming, TheStartButtonIsBold) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    // The starting values are the opposite of what is expected, so both checks fail if the dialog
    // never opens.
    bool bold = false, cancelBold = true;
    box.Prompts.AnswerModal([&](QDialog& d) {
        auto& form = dynamic_cast<TPreRenaming&>(d);
        // QFontInfo describes the font that is really used for drawing, not the one requested, so
        // a bold setting without effect is noticed.
        bold = QFontInfo(form.btnStart->font()).bold();
        cancelBold = QFontInfo(form.btnCancel->font()).bold();
        return mrCancel;
    });
    EXPECT_EQ(RunWindow([](TMorvMain& w) { w.btnStartBatch->click(); }), 0);
    EXPECT_TRUE(box.Prompts.Unexpected.empty()) << box.Prompts.Unexpected[0];
    EXPECT_TRUE(bold);
    EXPECT_FALSE(cancelBold);
}

// With a panel on each side the toolbar scrolls sideways; its buttons and group captions
// keep their height above the scroll bar.
TEST(Toolbar, ButtonsAndCaptionsKeepTheirHeightAboveTheScrollBar) {
    TGuiSandbox box;
    box.WriteChosenConfig(R"("main.rightpanel.width": 326)");
    std::vector<std::string> squeezed;
    bool scrolls = false;
    EXPECT_EQ(RunWindow([&](TMorvMain& w) {
                  w.resize(1200, 780);
                  Config().MainPanelLocationFileInfo = "right";
                  w.Layout->LayoutSidePanels();
                  QTest::qWait(20);
                  auto* area = w.findChild<QScrollArea*>(QStringLiteral("pnlListMenuScrollBox"));
                  ASSERT_NE(area, nullptr);
                  scrolls = area->horizontalScrollBar()->isVisible();
                  // The viewport's height already leaves out the scroll bar, so it is the room the
                  // buttons and captions have.
                  const int room = area->viewport()->height();
                  for (QWidget* c : area->widget()->findChildren<QWidget*>()) {
                      if (!c->isVisibleTo(area) || !(qobject_cast<QToolButton*>(c) || qobject_cast<QLabel*>(c))) continue;
                      // The point lies one row below the control, so a bottom equal to the room
                      // still fits: a button at row 4 with height 40 gives 44 and passes in a room
                      // of 44.
                      const int bottom = c->mapTo(area->widget(), QPoint(0, c->height())).y();
                      if (c->height() < c->sizeHint().height() || bottom > room)
                          squeezed.push_back(FromQ(c->objectName()) + " " + std::to_string(c->height()) + " of " +
                                             std::to_string(c->sizeHint().height()));
                  }
              }),
              0);
    // Without a scroll bar the heights would prove nothing about the case this test is for.
    EXPECT_TRUE(scrolls);
    EXPECT_TRUE(squeezed.empty()) << squeezed.front();
}

// Off, the two toggles still show a frame in the dark scheme; on, they are filled.
TEST(DarkScheme, TogglesShowTheirFrameWhenOff) {
    TGuiSandbox box;
    box.SystemDark = true;
    box.WriteChosenConfig();
    int offFrame = 0, onFill = 0;
    EXPECT_EQ(RunWindow([&](TMorvMain& w) {
                  const QColor window = w.pnlBatch->palette().color(QPalette::Window);
                  // Measures how far a pixel stands out from the window colour: the difference in
                  // lightness, plus the difference in hue for colours with a saturation above 40.
                  // For near greys the hue says nothing, so a pixel of lightness 60 on a window of
                  // 45 counts as 15.
                  auto contrast = [&](QToolButton* b, QPoint at) {
                      const QColor c = b->grab().toImage().pixelColor(at);
                      return std::abs(c.lightness() - window.lightness()) +
                             std::abs(c.hue() - window.hue()) * (c.saturation() > 40 ? 1 : 0);
                  };
                  w.AutoRefresh->setChecked(false);
                  // The pixel at the left edge, halfway down, lies on the frame and not on the
                  // caption.
                  offFrame = contrast(w.AutoRefresh, QPoint(0, w.AutoRefresh->height() / 2));
                  w.AutoRefresh->setChecked(true);
                  // Three rows below the top edge, so the fill is sampled and not the frame.
                  onFill = contrast(w.AutoRefresh, QPoint(w.AutoRefresh->width() / 2, 3));
              }),
              0);
    EXPECT_GE(offFrame, 10);
    EXPECT_GE(onFill, 10);
}

// With the condition off, its pattern field is greyed like the other fields, in both schemes.
TEST(ConditionDialog, APatternFieldOffIsGreyedInBothSchemes) {
    for (bool dark : {false, true}) {
        // A new sandbox for each scheme, so that settings from the first pass don't reach the
        // second.
        TGuiSandbox box;
        box.SystemDark = dark;
        box.WriteChosenConfig(dark ? R"("colormode": "dark")" : R"("colormode": "light")");
        QColor field, window, on;
        EXPECT_EQ(RunWindow([&](TMorvMain& w) {
                      TfrmBatchMethodCondition condition(&w);
                      condition.chkActive->setChecked(false);
                      condition.UpdateEnabled();
                      const QPoint inside(condition.edtPattern->width() / 2, condition.edtPattern->height() / 2);
                      field = condition.edtPattern->grab().toImage().pixelColor(inside);
                      window = condition.palette().color(QPalette::Window);
                      condition.chkActive->setChecked(true);
                      condition.UpdateEnabled();
                      on = condition.edtPattern->grab().toImage().pixelColor(inside);
                  }),
                  0);
        // Off, the field's background must nearly match the dialog's, within 6 steps of lightness.
        EXPECT_LE(std::abs(field.lightness() - window.lightness()), 6)
            << (dark ? "dark " : "light ") << field.name().toStdString() << " " << window.name().toStdString();
        // The centre pixel must change when the condition is switched on; a field that is grey all
        // the time would pass the check above.
        EXPECT_NE(on, field) << (dark ? "dark" : "light");
    }
}
