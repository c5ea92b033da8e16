// The side panels in the running window: watching a folder, item details, preview, the
// folder panel and the GPS values window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QCheckBox>
#include <QClipboard>
#include <QFileSystemModel>
#include <QToolButton>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTreeView>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <csignal>
#include <sys/stat.h>
#include <zlib.h>

#include "AddFolderChoiceU.h"
#include "BatchList.h"
#include "ExifToolUtil.h"
#include "FolderPanelU.h"
#include "GPSValuesU.h"
#include "GuiTestUtil.h"
#include "ItemDetailsU.h"
#include "ItemPreviewU.h"
#include "ItemStatus.h"
#include "ItemsViewHelper.h"
#include "LinkLabel.h"
#include "MainU.h"
#include "ProgressU.h"
#include "RenInfo.h"
#include "SidePanelHost.h"
#include "StuffPaths.h"
#include "TestUtil.h"
#include "WatchFolderU.h"
#include "WindowRun.h"
#include "metadata.h"
#include "uConfig.h"

using namespace morv;
using namespace morvtest;

namespace {

// Asks every 10 ms and lets the event loop run in between, so timers, watchers and finished
// workers get their turn; 4000 ms means up to 400 rounds. Only the pauses are counted, not the
// time done() takes. The last call covers a state reached during the final pause.
bool WaitFor(const std::function<bool()>& done, int ms = 4000) {
    for (int waited = 0; waited < ms; waited += 10) {
        if (done()) return true;
        QTest::qWait(10);
    }
    return done();
}

// Copies the paths in list order, so a comparison checks the sorting as well. The copies stay
// valid after the window and its items are gone.
std::vector<std::string> Paths(const TBatchList& list) {
    std::vector<std::string> out;
    for (const TRenInfo* i : list.Items()) out.push_back(i->Filename);
    return out;
}

// Makes the window the active one and gives it up to a second to become idle, so that files found
// by the watcher meet a window that has finished starting.
void Activate(TMorvMain& w) {
    w.activateWindow();
    QApplication::setActiveWindow(&w);
    WaitFor([&] { return w.IsIdle(); }, 1000);
}

std::string MakeTaggedJpeg(const std::string& path) {
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    image.save(QString::fromStdString(path), "JPEG");
    // The quotes keep values with blanks in one argument. The tags serve the tests below: a date
    // for the formatted tag and a model with a blank for the change of a value.
    const std::string cmd = "exiftool -q -overwrite_original -Make=Canon -Model='EOS 5' "
                            "'-DateTimeOriginal=2024:01:31 10:00:00' -XMP-dc:Title=Fjord '" + path + "' >/dev/null 2>&1";
    // An empty result means that exiftool failed or was not found; the tests stop on it before
    // they open a window.
    return std::system(cmd.c_str()) == 0 ? path : std::string();
}

// Returns what a command prints. fgets delivers pieces of at most 255 characters, which are
// joined, and line ends at the end are cut, so "EOS R6" and a line feed become "EOS R6". A command
// that cannot be started gives an empty text.
std::string Capture(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

// A sandbox with a chosen configuration and the folder T/w.
struct TWatchBox {
    // Members are initialised in the order of their declaration, and Folder is built from Box.Dir,
    // so Box has to stay first.
    TGuiSandbox Box;
    std::string Folder = Box.Dir / "w";
    TWatchBox() {
        Box.WriteChosenConfig();
        std::filesystem::create_directories(Folder);
    }
};

// Starts the watch as a user does, then lets the event loop run for 50 ms, so that whatever the
// start has set going is handled before the test touches the folder.
void StartWatching(TfrmWatchFolder& f, const std::string& folder) {
    f.edtFolder->setText(QString::fromStdString(folder));
    f.btnStart->click();
    QTest::qWait(50);
}

// findText gives -1 for a missing group, and setting that index on the box would leave it without
// a choice.
int GroupIndex(const TfrmItemDetails& d, const std::string& text) {
    return d.cbGroup->findText(QString::fromStdString(text));
}

// Returns the row as the panel shows it at this moment, or -1. The number is good only until the
// rows are filtered or loaded again, so the tests look it up right before each use.
int RowOf(const TfrmItemDetails& d, const std::string& name) {
    const auto& rows = d.ShownRows();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].first == name) return static_cast<int>(i);
    return -1;
}

}  // namespace

// ---- Watching -----------------------------------------------------------------------------

TEST(WatchFolderPanel, RefusesRootsAndMissingFoldersAndStoresItsSettingsOnStart) {
    TWatchBox wb;
    TGuiSandbox& box = wb.Box;
    const std::string folder = wb.Folder;
    // Two messages are expected, one for the root folder and one for the missing folder, and each
    // needs its own queued answer.
    box.Prompts.AnswerMessage(mrOK);
    box.Prompts.AnswerMessage(mrOK);
    bool watching = false;
    // The window is at hand only inside the callback. What is to be checked is copied to variables
    // out here, and the expectations follow when RunWindow has returned.
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  TfrmWatchFolder& f = *w.WatchFolderFrame;
                  f.edtFolder->setText("/");
                  f.btnStart->click();
                  f.edtFolder->setText(QString::fromStdString(box.Dir / "missing"));
                  f.btnStart->click();
                  // The blanks around the path must not matter: the check below expects the stored
                  // path without them.
                  f.edtFolder->setText(QString::fromStdString("  " + folder + " "));
                  f.edtFilenameMask->setText("*.jpg");
                  f.edtRegEx->setText("^p");
                  f.chkIncludeSubfolders->setChecked(true);
                  f.btnStart->click();
                  // The two states are joined into one flag. While watching, only Stop is enabled
                  // and the input fields are locked; after Stop, the second part must hold as well
                  // or the flag turns false.
                  watching = f.IsWatching() && !f.btnStart->isEnabled() && f.btnStop->isEnabled() &&
                             !f.pnlControls->isEnabled();
                  f.btnStop->click();
                  watching = watching && !f.IsWatching() && f.btnStart->isEnabled();
              }),
              0);
    // The refused starts are reported in the order of the clicks, and none of them begins to
    // watch.
    EXPECT_EQ(box.Prompts.Texts("message"),
              (std::vector<std::string>{"This folder cannot be used for this functionality: /", "Folder not found"}));
    EXPECT_TRUE(watching);
    // The settings are stored when a watch starts, so they have to be there although the watch has
    // been stopped since.
    const TConfig& cfg = Config();
    EXPECT_EQ(cfg.WatchFolderPath, folder);
    EXPECT_TRUE(cfg.WatchFolderSubfolders);
    EXPECT_EQ(cfg.WatchFolderMask, "*.jpg");
    EXPECT_EQ(cfg.WatchFolderRegex, "^p");
    EXPECT_TRUE(box.Prompts.Unexpected.empty());
}

TEST(WatchFolderPanel, NewFilesJoinTheListDeletedOnesLeaveItAndOwnBatchFilesStayOut) {
    TWatchBox wb;
    const std::string folder = wb.Folder;
    std::vector<std::string> first, afterDelete;
    // The last real batch made renamed.txt.
    TProgress::Form() = new TProgress();
    // The watcher leaves out files that the last batch produced itself; renamed.txt is put on that
    // list before the window starts.
    TProgress::Form()->Lists.ItemsWithoutErrors = {folder + "/renamed.txt"};
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  Activate(w);
                  TfrmWatchFolder& f = *w.WatchFolderFrame;
                  StartWatching(f, folder);
                  // Four files are written and three may join. The order of writing differs from
                  // the order expected in the list.
                  for (const char* n : {"b10.txt", "b9.txt", "a.txt", "renamed.txt"}) WriteFile(folder + "/" + n, "x");
                  WaitFor([&] { return w.CurrentItems->Count() >= 3; });
                  // The wait above ends with the third file. This further pause gives a fourth
                  // one, added by mistake, the time to show up.
                  QTest::qWait(150);
                  first = Paths(*w.CurrentItems);
                  std::filesystem::remove(folder + "/b9.txt");
                  // Waits for exactly two items, so the list is read only after the deletion has
                  // arrived.
                  WaitFor([&] { return w.CurrentItems->Count() == 2; });
                  afterDelete = Paths(*w.CurrentItems);
                  f.btnStop->click();
              }),
              0);
    delete TProgress::Form().data();
    // Numbers inside names are compared by value: b9 comes before b10, while a comparison by
    // characters would put b10 first.
    EXPECT_EQ(first, (std::vector<std::string>{folder + "/a.txt", folder + "/b9.txt", folder + "/b10.txt"}));
    EXPECT_EQ(afterDelete, (std::vector<std::string>{folder + "/a.txt", folder + "/b10.txt"}));
}

TEST(WatchFolderPanel, WatchedFilesJoinTheFileListWhileTheFolderListIsShown) {
    TWatchBox wb;
    const std::string folder = wb.Folder;
    std::vector<std::string> files;
    int folderItems = -1;
    bool fileMode = false, isFile = false;
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  Activate(w);
                  // The folder list is shown when the file arrives. The file must still go to the
                  // file list, and the window must change over to it.
                  w.SetItemMode(false);
                  StartWatching(*w.WatchFolderFrame, folder);
                  WriteFile(folder + "/photo.JPG", "x");
                  // Either list ends the wait, so an item that lands in the wrong list is noticed
                  // at once and not after the full 4 seconds.
                  WaitFor([&] { return w.FileItems->Count() == 1 || w.FolderItems->Count() == 1; });
                  files = Paths(*w.FileItems);
                  folderItems = w.FolderItems->Count();
                  fileMode = w.FileMode;
                  // The count is asked first, because item 0 exists only if something was added.
                  isFile = w.FileItems->Count() == 1 && w.FileItems->GetItem(0)->isFile;
                  w.WatchFolderFrame->btnStop->click();
              }),
              0);
    EXPECT_EQ(files, std::vector<std::string>{folder + "/photo.JPG"});
    EXPECT_EQ(folderItems, 0);
    EXPECT_TRUE(fileMode);
    EXPECT_TRUE(isFile);
}

TEST(WatchFolderPanel, DeletingTheWatchedFolderStopsThePanelWithAMessage) {
    TWatchBox wb;
    TGuiSandbox& box = wb.Box;
    const std::string folder = wb.Folder;
    box.Prompts.AnswerMessage(mrOK);
    bool stopped = false;
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  TfrmWatchFolder& f = *w.WatchFolderFrame;
                  StartWatching(f, folder);
                  // Removing the folder itself, not only its content, has to end the watch without
                  // a click on Stop. WaitFor runs the event loop until the panel has noticed.
                  std::filesystem::remove_all(folder);
                  stopped = WaitFor([&] { return !f.IsWatching(); }) && f.btnStart->isEnabled();
              }),
              0);
    EXPECT_TRUE(stopped);
    const auto texts = box.Prompts.Texts("message");
    // One deletion gives one message; the assertion also protects the access to the first text
    // below.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find(folder), std::string::npos);
}

TEST(WatchFolderPanel, NamesThatAreNotUtf8AreRefusedInOneMessage) {
    TWatchBox wb;
    TGuiSandbox& box = wb.Box;
    const std::string folder = wb.Folder;
    box.Prompts.AnswerMessage(mrOK);
    std::vector<std::string> items;
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  Activate(w);
                  TfrmWatchFolder& f = *w.WatchFolderFrame;
                  StartWatching(f, folder);
                  // The byte FF never occurs in UTF-8, but a Linux file system accepts it in a
                  // name. The escape ends at the dot, which is not a hexadecimal digit.
                  WriteFile(folder + "/bad\xff.txt", "x");
                  WriteFile(folder + "/good.txt", "x");
                  // Waits for the message and not for an item, since the message is what the
                  // refused name produces.
                  WaitFor([&] { return !box.Prompts.Records.empty(); });
                  items = Paths(*w.CurrentItems);
                  f.btnStop->click();
              }),
              0);
    // The refused name must not hold up its neighbour: good.txt joins the list, and the single
    // message names the other file.
    EXPECT_EQ(items, std::vector<std::string>{folder + "/good.txt"});
    const auto texts = box.Prompts.Texts("message");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("bad"), std::string::npos);
}

// ---- Item details --------------------------------------------------------------------------

TEST(ItemDetailsPanel, GroupsTagsCopyAndChangingAValueWithTheTool) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    const std::string jpg = MakeTaggedJpeg(box.Dir / "a.jpg");
    ASSERT_FALSE(jpg.empty()) << "exiftool is needed";
    std::vector<std::string> groups;
    std::string dateTag, modelTag, toolTag, table, model;
    int runsBefore = 0, runsAfterSame = 0, loadsBefore = 0, loadsAfter = 0;
    bool fileKept = false, reading = false;
    TDetailsRows toolRows, syncRows;
    // The answers are used in this order. The first returns the value the file already has, the
    // second a new one.
    box.Prompts.AnswerInput(true, "EOS 5");    // unchanged: no tool run
    box.Prompts.AnswerInput(true, "EOS R6");
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  // The Exiftool group is offered only for files the tool is known to read, so
                  // this has to be known before the item is shown.
                  TExifToolUtil().EnsureCapabilities();
                  w.AddItems({jpg}, 0);
                  TRenInfo* item = w.CurrentItems->GetItem(0);
                  TfrmItemDetails& d = *w.ItemDetailsFrame;
                  d.SetItem(item);
                  for (int i = 0; i < d.cbGroup->count(); ++i) groups.push_back(d.cbGroup->itemText(i).toStdString());
                  // The tag field follows the selected row, whichever column is chosen: column 0
                  // is used here and column 1 for the model.
                  d.SelectCell(RowOf(d, "DateTimeOriginal"), 0);
                  dateTag = d.edtTag->text().toStdString();
                  d.SelectCell(RowOf(d, "Model"), 1);
                  modelTag = d.edtTag->text().toStdString();
                  // The same item again is not refreshed.
                  loadsBefore = d.LoadCount;
                  // The load counter is compared around this call; a second load of the same item
                  // would raise it.
                  d.SetItem(item);
                  loadsAfter = d.LoadCount;
                  // "Copy table" copies the whole group, whatever the filter.
                  d.edtFilter->setText("canon");
                  // The filter field works through a timer. Calling its handler directly applies
                  // the filter now, without waiting.
                  d.FilterTimerTimer();
                  d.mniCopyTableClick();
                  // The filter "canon" does not match the date row, so finding DateTimeOriginal in
                  // this text proves that the whole group was copied.
                  table = QApplication::clipboard()->text().toStdString();
                  d.edtFilter->clear();
                  d.FilterTimerTimer();
                  // Switching to the next item keeps the chosen group.
                  d.cbGroup->setCurrentIndex(GroupIndex(d, "File"));
                  // Setting the index from code is not a user's choice for Qt, so the handler is
                  // called by hand after it.
                  d.cbGroupSelect();
                  d.cbGroup->setCurrentIndex(GroupIndex(d, "Exiftool"));
                  d.cbGroupSelect();
                  // The tool reads on a worker; its rows are those of a read on this thread.
                  reading = d.ExifToolReading();
                  // Whether the panel is reading was noted just before this wait, since afterwards
                  // the answer would be no.
                  WaitFor([&] { return !d.ExifToolReading(); }, 10000);
                  toolRows = d.ShownRows();
                  // A second object for the same file is read without the panel or the worker. Its
                  // rows are the reference for what the worker has brought in.
                  TRenInfo same(jpg, true);
                  same.ReadFileInfo();
                  TExifToolUtil().ReadItemMetaData(same);
                  syncRows = SplitNameValueList(same.ExifToolData().GetNameValueList());
                  d.SelectCell(RowOf(d, "Model"), 1);
                  toolTag = d.edtTag->text().toStdString();
                  // The counter stands for started tool runs. It is taken after all reads, so the
                  // comparison covers only the change of the value.
                  runsBefore = TExifToolUtil::RunCount();
                  d.mniChangeValueClick();
                  runsAfterSame = TExifToolUtil::RunCount();
                  // The row is looked up and selected again, because the menu command works on the
                  // current cell.
                  d.SelectCell(RowOf(d, "Model"), 1);
                  d.mniChangeValueClick();
                  // After the value was written the panel must still show the tool's group and not
                  // fall back to the first one.
                  fileKept = d.cbGroup->currentText() == "Exiftool";
              }),
              0);
    EXPECT_EQ(groups.front(), "Metadata");
    for (const char* g : {"Metadata: EXIF", "Metadata: XMP", "File", "Exiftool"})
        EXPECT_NE(std::find(groups.begin(), groups.end(), g), groups.end()) << g;
    // The group for the file format carries a description that is not fixed here, so only its
    // prefix and the word JPEG are checked.
    EXPECT_TRUE(std::any_of(groups.begin(), groups.end(), [](const std::string& g) {
        return g.rfind("Metadata: ", 0) == 0 && g.find("JPEG") != std::string::npos;
    }));
    EXPECT_EQ(dateTag, "<DateTimeOriginal:yyyy-mm-dd_hh-nn-ss>");
    EXPECT_EQ(modelTag, "<Model>");
    EXPECT_EQ(toolTag, "<ExifTool:Model>");
    EXPECT_TRUE(reading);
    EXPECT_GT(toolRows.size(), 10u);
    EXPECT_EQ(toolRows, syncRows);
    EXPECT_EQ(loadsAfter, loadsBefore);
    EXPECT_NE(table.find("Model\tEOS 5\n"), std::string::npos);
    EXPECT_NE(table.find("DateTimeOriginal\t"), std::string::npos);
    // Lines end in a line feed alone, so no carriage return may reach the clipboard.
    EXPECT_EQ(table.find('\r'), std::string::npos);
    // Confirming the unchanged value must not start the tool at all.
    EXPECT_EQ(runsAfterSame, runsBefore);
    EXPECT_TRUE(fileKept);
    // The file itself is asked, not the panel; -s3 prints the bare value without the tag name.
    EXPECT_EQ(Capture("exiftool -s3 -Model '" + jpg + "'"), "EOS R6");
    EXPECT_TRUE(box.Prompts.Unexpected.empty()) << box.Prompts.Unexpected.front();
    EXPECT_TRUE(box.Prompts.Texts("message").empty());
}

TEST(ItemDetailsPanel, MissingToolIsNamedAndTheOtherGroupsStillWork) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    const std::string jpg = MakeTaggedJpeg(box.Dir / "a.jpg");
    ASSERT_FALSE(jpg.empty());
    box.Prompts.AnswerMessage(mrOK);
    bool noData = false, fileRows = false;
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  // The order matters: the capabilities are learned from the real tool, and only
                  // then does the path point to nothing. The group is thus still offered, and the
                  // missing tool is noticed when its data is read.
                  TExifToolUtil().EnsureCapabilities();
                  w.AddItems({jpg}, 0);
                  TExifToolUtil::SetToolPathOverride(box.Dir / "no-exiftool");
                  TfrmItemDetails& d = *w.ItemDetailsFrame;
                  d.SetItem(w.CurrentItems->GetItem(0));
                  d.cbGroup->setCurrentIndex(GroupIndex(d, "Exiftool"));
                  // The handler is called directly and not through a signal, so Guarded is put
                  // around it; the error of the read then ends up as the one message checked
                  // below.
                  TSidePanelFrame::Guarded(&d, [&] { d.cbGroupSelect(); });
                  noData = d.lblMsg->text() == "No data" && d.pnlExifTool->isVisibleTo(&d);
                  d.cbGroup->setCurrentIndex(GroupIndex(d, "File"));
                  d.cbGroupSelect();
                  // The facts about the file do not need the tool, so their 11 rows must appear
                  // right after the failure.
                  fileRows = d.ShownRows().size() == 11;
              }),
              0);
    // The path override is static and would otherwise stay in force for the next test.
    TExifToolUtil::SetToolPathOverride("");
    const auto texts = box.Prompts.Texts("message");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("ExifTool: ExifTool not found ("), std::string::npos);
    EXPECT_TRUE(noData);
    EXPECT_TRUE(fileRows);
}

TEST(ItemDetailsPanel, NoItemAndTheFolderLinks) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    WriteFile(box.Dir / "a.txt", "x");
    std::string empty;
    bool hidden = false;
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  w.AddItems({box.Dir / "a.txt"}, 0);
                  TfrmItemDetails& d = *w.ItemDetailsFrame;
                  d.SetItem(w.CurrentItems->GetItem(0));
                  // With an item shown, the link opens its folder. This is the only entry expected
                  // in OpenedUrls, since the same click is repeated below without an item.
                  d.FileInfoDirectoryClick();
                  d.SetItem(nullptr);
                  empty = d.FileInfoFilename->text().toStdString();
                  hidden = !d.pnlFileInfoMetdata->isVisibleTo(&d);
                  d.FileInfoDirectoryClick();  // nothing shown: nothing opened
                  // The list loses the item: the panel lets it go.
                  d.SetItem(w.CurrentItems->GetItem(0));
                  // Emptying the list frees the item the panel is showing, so the panel must
                  // forget its pointer; the wait allows for a notice that arrives through the
                  // event loop.
                  w.ClearItemList();
                  WaitFor([&] { return d.ShownItem() == nullptr; }, 500);
              }),
              0);
    EXPECT_EQ(empty, "Select a file to show details");
    EXPECT_TRUE(hidden);
    // The folder is passed on with its closing slash, and exactly once.
    EXPECT_EQ(box.Prompts.OpenedUrls, std::vector<std::string>{box.Dir.path() + "/"});
}

// ---- Item details: the outside tool's read on a worker ----------------------------------------

namespace {

// Stands in for the outside tool: "*.xyz" files are readable, and each run answers one block
// per path ("Model" names the file) once the test has let that run go.
struct TFakeToolRuns {
    // Guards the counters below, which the worker changes and the test reads. Changed is signalled
    // after each change to them. Runs are numbered from 1 in the order they start.
    std::mutex Lock;
    std::condition_variable Changed;
    // Run n may go on as soon as Released is at least n, so a release can also be given before the
    // run has started. Started and Ended differ by the runs still under way.
    int Started = 0, Released = 0, Ended = 0;
    // 0 matches no run, as the numbers begin at 1. It has to be set before the first run starts.
    int FailingRun = 0;  // this run raises instead of answering

    // The cache file is written first, then the memory is reset so that the file is used. The
    // handler keeps a pointer to this object, so the object must stay in place and outlive its
    // runs.
    explicit TFakeToolRuns(TGuiSandbox& box) {
        WriteFile(GetAppFilePath(TAppFileKind::afkToolCache),
                  R"({"version": 1, "global": true, "readable.extensions": ".xyz", "writable.extensions": ".xyz",)"
                  R"( "writable.fields": "Model"})");
        WriteFile(box.Dir / "not-run", "");  // the tool's path must exist; it never runs
        TExifToolUtil::ResetCapabilities();
        TExifToolUtil::SetToolPathOverride(box.Dir / "not-run");
        ExifToolRunHandler() = [this](const std::vector<std::string>& files) { return Run(files); };
    }
    // Lets all waiting runs go and allows them 5 seconds to end before the handler is removed, so
    // that no worker is left inside this object. Declared after the sandbox, it is destroyed
    // first, while the folder still exists.
    ~TFakeToolRuns() {
        // 1 << 20 is far above the number of runs in a test, so nothing stays held back.
        Release(1 << 20);
        std::unique_lock<std::mutex> lock(Lock);
        Changed.wait_for(lock, std::chrono::seconds(5), [&] { return Ended == Started; });
        lock.unlock();
        ExifToolRunHandler() = nullptr;
        TExifToolUtil::SetToolPathOverride("");
        TExifToolUtil::ResetCapabilities();
    }
    // Called on the thread that reads, usually the panel's worker. It takes its number, reports
    // the start and sleeps until it is released. After 10 seconds it goes on without a release, so
    // a test that forgot one does not hang.
    std::string Run(const std::vector<std::string>& files) {
        std::unique_lock<std::mutex> lock(Lock);
        const int run = ++Started;
        Changed.notify_all();
        Changed.wait_for(lock, std::chrono::seconds(10), [&] { return Released >= run; });
        if (run == FailingRun) {
            // The end is counted before the throw, otherwise the destructor would wait in vain for
            // this run.
            ++Ended;
            Changed.notify_all();
            throw std::runtime_error("no room for the output");
        }
        std::string out;
        // Each path gets a block of "-Name=value" lines that begins with the version. For /t/a.xyz
        // the block holds FileName a.xyz, Directory /t and Model "Model of a.xyz", so a shown
        // value tells which path was read.
        for (const std::string& f : files) {
            const std::filesystem::path p(f);
            out += "-ExifToolVersion=12.57\n-FileName=" + p.filename().string() + "\n-Directory=" +
                   p.parent_path().string() + "\n-Model=Model of " + p.filename().string() + "\n-ImageSize=64x48\n";
        }
        ++Ended;
        Changed.notify_all();
        return out;
    }
    void Release(int upTo) {
        std::lock_guard<std::mutex> lock(Lock);
        // The larger number wins, so a late Release(1) after Release(2) takes nothing back.
        Released = std::max(Released, upTo);
        Changed.notify_all();
    }
    // The counter comes in by reference so that it is read under the lock; passed by value it
    // would be read before the lock is taken.
    int Count(const int& counter) {
        std::lock_guard<std::mutex> lock(Lock);
        return counter;
    }
};

// A missing row gives an empty text, which is how the tests recognise a panel that shows no values
// yet.
std::string ShownValue(const TfrmItemDetails& d, const std::string& name) {
    const int row = RowOf(d, name);
    return row < 0 ? std::string() : d.ShownRows()[static_cast<size_t>(row)].second;
}

// Chooses the group and calls the handler itself, as a change of index from code is not reported
// by Qt as a user's choice. This starts a read if the item has no tool data yet.
void OpenToolGroup(TfrmItemDetails& d) {
    d.cbGroup->setCurrentIndex(GroupIndex(d, "Exiftool"));
    d.cbGroupSelect();
}

}  // namespace

TEST(ItemDetailsToolRead, TheGroupFillsWhenTheWorkerEndsWithTheValuesOfARead) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    // Declared after the sandbox, whose folders it writes to, and before the window, so it is
    // there for the whole life of the worker.
    TFakeToolRuns tool(box);
    const std::string a = box.Dir / "a.xyz";
    WriteFile(a, "data");
    bool waiting = false, blankWhileReading = false, reading = false, again = false;
    TDetailsRows shown, direct;
    std::string tag;
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  w.AddItems({a}, 0);
                  TfrmItemDetails& d = *w.ItemDetailsFrame;
                  d.SetItem(w.CurrentItems->GetItem(0));
                  OpenToolGroup(d);
                  // The window goes on while the run waits.
                  waiting = WaitFor([&] { return tool.Count(tool.Started) == 1; }) && d.ExifToolReading();
                  // While the run waits, the group is chosen but blank: no rows, no "No data"
                  // text, no tag field, and only the tool's own controls.
                  blankWhileReading = d.ShownRows().empty() && d.lblMsg->text().isEmpty() &&
                                      !d.pnlTag->isVisibleTo(&d) && d.pnlExifTool->isVisibleTo(&d);
                  tool.Release(1);
                  WaitFor([&] { return !d.ExifToolReading(); });
                  // Asked once more after the wait, so a read that never ended is seen as true and
                  // fails the check.
                  reading = d.ExifToolReading();
                  shown = d.ShownRows();
                  d.SelectCell(RowOf(d, "Model"), 1);
                  tag = d.edtTag->text().toStdString();
                  // Read once: the group again and another group and back run nothing.
                  d.cbGroup->setCurrentIndex(GroupIndex(d, "File"));
                  // The item keeps its tool data after the first read. Going to File and back must
                  // show the same rows at once, without a new run.
                  d.cbGroupSelect();
                  OpenToolGroup(d);
                  again = !d.ExifToolReading() && d.ShownRows() == shown;
                  // The same file read on this thread.
                  tool.Release(2);
                  // The release above has to come first. This read calls the fake on the window's
                  // own thread, which would sleep there with nobody left to release it until the
                  // 10 seconds are over.
                  TRenInfo same(a, true);
                  same.ReadFileInfo();
                  TExifToolUtil().ReadItemMetaData(same);
                  direct = SplitNameValueList(same.ExifToolData().GetNameValueList());
              }),
              0);
    EXPECT_TRUE(waiting);
    EXPECT_TRUE(blankWhileReading);
    EXPECT_FALSE(reading);
    EXPECT_TRUE(again);
    // Two runs in all: one by the worker and one by the direct read.
    EXPECT_EQ(tool.Count(tool.Started), 2);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown, direct);
    EXPECT_NE(std::find(shown.begin(), shown.end(), TDetailsRow{"Model", "Model of a.xyz"}), shown.end());
    EXPECT_EQ(tag, "<ExifTool:Model>");
    EXPECT_TRUE(box.Prompts.Texts("message").empty());
}

TEST(ItemDetailsToolRead, AnItemChosenDuringAReadShowsItsOwnValues) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    TFakeToolRuns tool(box);
    const std::string a = box.Dir / "a.xyz", b = box.Dir / "b.xyz", c = box.Dir / "c.xyz", d2 = box.Dir / "d.xyz";
    // Only three files are created; d.xyz is the new name that a gets later, so it must not exist
    // yet.
    for (const std::string& f : {a, b, c}) WriteFile(f, "data");
    std::vector<std::string> seen;  // the Model row after every step
    // aLoaded starts as true so that the expected false can only come from the item itself.
    bool bWaited = false, aLoaded = true, renamedOk = false;
    int runs = 0;
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  w.AddItems({a, b, c}, 0);
                  TfrmItemDetails& d = *w.ItemDetailsFrame;
                  TRenInfo* ia = w.CurrentItems->GetItem(0);
                  TRenInfo* ib = w.CurrentItems->GetItem(1);
                  TRenInfo* ic = w.CurrentItems->GetItem(2);
                  d.SetItem(ia);
                  OpenToolGroup(d);
                  // The run for a must have started before the item changes; otherwise there would
                  // be no read to overtake.
                  WaitFor([&] { return tool.Count(tool.Started) == 1; });
                  // Moving on twice while a's run waits: only the newest item is read next.
                  d.SetItem(ib);
                  // The runs are counted in this order: 1 for a, 2 for c, 3 for b, 4 for a under
                  // its old name and 5 under its new one. b gets no run at this point, because c
                  // replaced it while a was still being read.
                  d.SetItem(ic);
                  seen.push_back(ShownValue(d, "Model"));
                  tool.Release(1);
                  // a's output comes back and is dropped; c's run starts.
                  bWaited = WaitFor([&] { return tool.Count(tool.Started) == 2; });
                  // Leaves time for a wrong display of a's values; the panel must still be empty,
                  // since c is the item shown.
                  QTest::qWait(20);
                  seen.push_back(ShownValue(d, "Model"));
                  tool.Release(2);
                  WaitFor([&] { return !d.ExifToolReading(); });
                  seen.push_back(ShownValue(d, "Model"));
                  aLoaded = ia->ExifToolLoaded;
                  // Back to b: read now.
                  d.SetItem(ib);
                  // The release may come before or after run 3 has started, as the fake compares
                  // numbers and does not wait for a signal.
                  tool.Release(3);
                  WaitFor([&] { return !d.ExifToolReading(); });
                  seen.push_back(ShownValue(d, "Model"));
                  // a is renamed while its run waits: it is read again under its new name.
                  d.SetItem(ia);
                  // Run 4 has to be under way with the old path before the file is renamed, or the
                  // test would read only the new name.
                  WaitFor([&] { return tool.Count(tool.Started) == 4; });
                  std::filesystem::rename(a, d2);
                  ia->SetFilename(d2);
                  // Releases two runs at once: number 4, whose output belongs to the old name, and
                  // number 5, which reads the file again.
                  tool.Release(5);
                  WaitFor([&] { return !d.ExifToolReading(); });
                  seen.push_back(ShownValue(d, "Model"));
                  // Output for a path that no longer fits must not leave the item with an error or
                  // marked as failed.
                  renamedOk = ia->ErrorCode == stOk && !ia->ExifToolFailed;
                  runs = tool.Count(tool.Started);
              }),
              0);
    EXPECT_TRUE(bWaited);
    EXPECT_EQ(seen, (std::vector<std::string>{"", "", "Model of c.xyz", "Model of b.xyz", "Model of d.xyz"}));
    EXPECT_FALSE(aLoaded);  // the output of an item no longer shown is not kept
    EXPECT_TRUE(renamedOk);
    EXPECT_EQ(runs, 5);
}

TEST(ItemDetailsToolRead, ItemsRemovedAndTheWindowClosedDuringAReadAreLetGo) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    TFakeToolRuns tool(box);
    const std::string a = box.Dir / "a.xyz", b = box.Dir / "b.xyz";
    for (const std::string& f : {a, b}) WriteFile(f, "data");
    bool letGo = false, cleared = false, stillWorks = false;
    // Declared out here because the thread goes on after the callback has returned and is joined
    // only when the window has closed.
    std::thread later;
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  w.AddItems({a, b}, 0);
                  TfrmItemDetails& d = *w.ItemDetailsFrame;
                  // The shown item leaves the list (and is freed) while its run waits.
                  d.SetItem(w.CurrentItems->GetItem(0));
                  OpenToolGroup(d);
                  WaitFor([&] { return tool.Count(tool.Started) == 1; });
                  // Marks all items but a; RemoveUnmarked then takes a out of the list and frees
                  // it while its read is still waiting.
                  for (TRenInfo* i : w.CurrentItems->Items()) i->Checked = i->Filename != a;
                  w.CurrentView()->RemoveUnmarked();
                  letGo = d.ShownItem() == nullptr && w.CurrentItems->Count() == 1;
                  tool.Release(1);
                  // The run is allowed to end only after the item is gone. The short pause that
                  // follows lets its result reach the panel, which must not touch the freed item.
                  WaitFor([&] { return tool.Count(tool.Ended) == 1; });
                  QTest::qWait(30);
                  // The list is emptied while the next item's run waits.
                  d.SetItem(w.CurrentItems->GetItem(0));
                  OpenToolGroup(d);
                  WaitFor([&] { return tool.Count(tool.Started) == 2; });
                  w.ClearItemList();
                  // Unlike the wait for the run itself, the panel stops counting itself as reading
                  // at once when its item disappears.
                  cleared = d.ShownItem() == nullptr && !d.ExifToolReading();
                  tool.Release(2);
                  WaitFor([&] { return tool.Count(tool.Ended) == 2; });
                  QTest::qWait(30);
                  // The panel still reads for a new item, and the window closes while it runs.
                  w.AddItems({a}, 0);
                  // A new object for the same path is shown, so this read starts from the
                  // beginning and becomes run 3.
                  d.SetItem(w.CurrentItems->GetItem(0));
                  OpenToolGroup(d);
                  stillWorks = WaitFor([&] { return tool.Count(tool.Started) == 3; }) && d.ExifToolReading();
                  // The callback returns with run 3 still held, so the window closes during the
                  // read. Another thread has to release it, 200 ms later, because this one is busy
                  // closing.
                  later = std::thread([&] {
                      std::this_thread::sleep_for(std::chrono::milliseconds(200));
                      tool.Release(3);
                  });
              }),
              0);
    // Joined before the checks and before tool goes out of scope, as the thread uses it by
    // reference.
    later.join();
    EXPECT_TRUE(letGo);
    EXPECT_TRUE(cleared);
    EXPECT_TRUE(stillWorks);
    EXPECT_TRUE(box.Prompts.Unexpected.empty());
}

TEST(ItemDetailsToolRead, ARunThatRaisesIsReportedAndLeavesTheItemUnread) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    TFakeToolRuns tool(box);
    // Set before the window opens, so that no run can have passed the comparison yet.
    tool.FailingRun = 1;
    const std::string a = box.Dir / "a.xyz";
    WriteFile(a, "data");
    bool untouched = false;
    int runsAfterFailure = 0;
    std::string model;
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  w.AddItems({a}, 0);
                  TfrmItemDetails& d = *w.ItemDetailsFrame;
                  TRenInfo* item = w.CurrentItems->GetItem(0);
                  d.SetItem(item);
                  OpenToolGroup(d);
                  // Given right after the choice of the group; it does not matter whether the run
                  // has already reached its wait.
                  tool.Release(1);
                  WaitFor([&] { return !d.ExifToolReading(); });
                  // Gives a repeated attempt the time to show itself; the count of runs is taken
                  // after this pause and must still be 1.
                  QTest::qWait(50);
                  // Not marked as read nor as failed, and not read again on its own.
                  untouched = !item->ExifToolLoaded && !item->ExifToolFailed && item->ErrorCode == stOk &&
                              d.ShownRows().empty() && !d.lblMsg->text().isEmpty();
                  // Taken before the group is opened again, since that starts the second run.
                  runsAfterFailure = tool.Count(tool.Started);
                  // Asked again, it is read.
                  tool.Release(2);
                  // The item was not marked as read, so choosing the same group again is enough to
                  // start a new read.
                  OpenToolGroup(d);
                  WaitFor([&] { return !d.ExifToolReading(); });
                  model = ShownValue(d, "Model");
              }),
              0);
    EXPECT_TRUE(untouched);
    EXPECT_EQ(runsAfterFailure, 1);
    EXPECT_EQ(model, "Model of a.xyz");
    // The error text of the run is passed on in a single message, behind the name of the tool.
    EXPECT_EQ(box.Prompts.Texts("message"), std::vector<std::string>{"Error\r\rExifTool: no room for the output"});
}

TEST(ItemDetailsToolRead, ClosingTheWindowEndsTheToolStillReading) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    WriteFile(GetAppFilePath(TAppFileKind::afkToolCache),
              R"({"version": 1, "global": true, "readable.extensions": ".xyz", "writable.extensions": ".xyz",)"
              R"( "writable.fields": "Model"})");
    // A tool that answers its version at once and hangs on a read.
    const std::string script = box.Dir / "slow-tool", pidFile = box.Dir / "pid";
    // The process number is written to a temporary file and then moved, so the file appears
    // complete and never empty. exec replaces the shell by sleep under the same number, so the
    // number really belongs to the process that hangs.
    WriteFile(script, "#!/bin/sh\nif [ \"$1\" = -ver ]; then echo 12.57; exit 0; fi\necho $$ > '" + pidFile +
                          ".tmp'\nmv '" + pidFile + ".tmp' '" + pidFile + "'\nexec sleep 30\n");
    ::chmod(script.c_str(), 0755);
    TExifToolUtil::ResetCapabilities();
    TExifToolUtil::SetToolPathOverride(script);
    const std::string a = box.Dir / "a.xyz";
    WriteFile(a, "data");
    bool started = false;
    std::chrono::steady_clock::time_point closing;
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  w.AddItems({a}, 0);
                  TfrmItemDetails& d = *w.ItemDetailsFrame;
                  d.SetItem(w.CurrentItems->GetItem(0));
                  OpenToolGroup(d);
                  // The file with the process number shows that the tool is running, and the panel
                  // must know that it is still reading.
                  started = WaitFor([&] { return std::filesystem::exists(pidFile); }) && d.ExifToolReading();
                  // The last step inside the window, so the measured time covers the closing and
                  // little else.
                  closing = std::chrono::steady_clock::now();
              }),
              0);
    const auto closeMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - closing).count();
    // The number is read only if the tool has started. 0 is used otherwise, and the comparison
    // below keeps it away from kill, where 0 would mean the own process group.
    const pid_t pid = started ? static_cast<pid_t>(std::stoi(ReadFile(pidFile))) : 0;
    // Signal 0 is not delivered; the call only tells whether the process still exists.
    const bool toolLeft = pid > 0 && ::kill(pid, 0) == 0;
    // A tool that was left over is ended here, so that it does not sleep on after the test.
    if (toolLeft) ::kill(pid, SIGKILL);
    TExifToolUtil::SetToolPathOverride("");
    TExifToolUtil::ResetCapabilities();
    // Stands after the clean-up, because the assertion leaves the test at once when it fails.
    ASSERT_TRUE(started);
    EXPECT_FALSE(toolLeft);
    // The tool would sleep for 30 seconds, so a close within 800 ms cannot have waited for it.
    EXPECT_LT(closeMs, 800);
}

// ---- Preview ---------------------------------------------------------------------------------

TEST(ItemPreviewPanel, PictureNamesAndNoPreviewForOtherFiles) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(Qt::red);
    image.save(QString::fromStdString(box.Dir / "a.jpg"), "JPEG");
    WriteFile(box.Dir / "a.txt", "text");
    // Starts with the bytes of a JPEG but has no picture behind them. The length is 4 bytes plus
    // the 7 letters of "garbage", 11 in all.
    WriteFile(box.Dir / "broken.jpg", std::string("\xFF\xD8\xFF\xE0garbage", 11));
    // A PNG header claiming 30000 x 30000 pixels.
    QImage big(1, 1, QImage::Format_RGB32);
    // Qt writes a valid file of one pixel first, so only the size and its checksum have to be
    // replaced.
    big.save(QString::fromStdString(box.Dir / "big.png"), "PNG");
    {
        std::string png = ReadFile(box.Dir / "big.png");
        // Width and height are four bytes each with the highest first; 0x7530 is 30000. In the
        // file they start at 16, after the signature of 8 bytes, the chunk's length of 4 and its
        // type of 4.
        const unsigned char dims[8] = {0, 0, 0x75, 0x30, 0, 0, 0x75, 0x30};
        png.replace(16, 8, reinterpret_cast<const char*>(dims), 8);
        // The checksum covers the type and the 13 bytes of header data, 17 bytes from position 12,
        // and is stored right behind them at 29. It is made anew so that the file is refused for
        // its size and not for a wrong checksum.
        const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17);
        const unsigned char c[4] = {static_cast<unsigned char>(crc >> 24), static_cast<unsigned char>(crc >> 16),
                                    static_cast<unsigned char>(crc >> 8), static_cast<unsigned char>(crc)};
        png.replace(29, 4, reinterpret_cast<const char*>(c), 4);
        WriteFile(box.Dir / "big.png", png);
    }
    bool picture = false, note = false, broken = false, huge = false;
    std::string name, folder;
    int decodes = 0;
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  w.AddItems({box.Dir / "a.jpg", box.Dir / "a.txt", box.Dir / "broken.jpg", box.Dir / "big.png"}, 0);
                  TfrmItemPreview& p = *w.ItemPreviewFrame;
                  // A fixed size gives the comparison of the picture's width below a known limit:
                  // 640 pixels have to be scaled down to at most 420.
                  p.resize(420, 360);
                  // The picture is made by a worker: the panel shows it when it comes.
                  const auto show = [&p](TRenInfo* item) {
                      // Asking for the item only starts the work. The loop then handles events
                      // until the worker's picture has arrived, for at most 10 seconds.
                      p.ShowItem(item);
                      QElapsedTimer t;
                      t.start();
                      while (p.PicturePending() && t.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 5);
                  };
                  show(w.CurrentItems->GetItem(0));
                  picture = !p.Picture().isNull() && p.Picture().width() <= 420 && !p.lblNoPreview->isVisibleTo(&p);
                  name = p.lblFilename->text().toStdString();
                  folder = p.lblPath->text().toStdString();
                  // The same item again must be served from the picture already there, so the
                  // counter read after it is still 1.
                  show(w.CurrentItems->GetItem(0));
                  decodes = p.DecodeCount;
                  show(w.CurrentItems->GetItem(1));
                  // Each of the three files without a usable picture has to clear the earlier
                  // picture and show the note instead.
                  note = p.Picture().isNull() && p.lblNoPreview->isVisibleTo(&p);
                  show(w.CurrentItems->GetItem(2));
                  broken = p.Picture().isNull() && p.lblNoPreview->isVisibleTo(&p);
                  show(w.CurrentItems->GetItem(3));
                  huge = p.Picture().isNull() && p.lblNoPreview->isVisibleTo(&p);
                  // Without an item the path label has nothing to open, so the click must leave
                  // OpenedUrls empty.
                  p.ShowItem(nullptr);
                  p.lblPathClick();
              }),
              0);
    EXPECT_TRUE(picture);
    EXPECT_EQ(name, "a.jpg");
    EXPECT_EQ(folder, box.Dir.path() + "/");
    EXPECT_EQ(decodes, 1);
    EXPECT_TRUE(note);
    EXPECT_TRUE(broken);
    EXPECT_TRUE(huge);
    EXPECT_TRUE(box.Prompts.OpenedUrls.empty());
    EXPECT_TRUE(box.Prompts.Records.empty());
}

// ---- Folder panel ----------------------------------------------------------------------------

TEST(FolderPanel, TypedPathsFavouritesAndAddingTheSelection) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    std::filesystem::create_directories(box.Dir / "a");
    std::filesystem::create_directories(box.Dir / "pics");
    WriteFile(box.Dir / "pics/p.jpg", "x");
    // Answers the question for the name of the new favourite, which comes up when the add command
    // runs.
    box.Prompts.AnswerInput(true, "Pics");
    std::string shown;
    std::vector<std::string> items;
    bool removeOffered = false;
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  TfrmFolderPanel& f = *FolderPanelFrame(w);
                  // Only a exists, so the typed path leads two levels up, and the field shows the
                  // folder reached.
                  f.edtFolderPanelPath->setText(QString::fromStdString(box.Dir / "a/b/c"));
                  f.edtFolderPanelPathEnter();
                  WaitFor([&] { return f.edtFolderPanelPath->text().toStdString() == box.Dir / "a"; }, 2000);
                  shown = f.edtFolderPanelPath->text().toStdString();
                  f.NavigateTo(box.Dir / "pics");
                  WaitFor([&] { return f.CurrentFolder() == box.Dir / "pics"; }, 2000);
                  f.SelectPaths({box.Dir / "pics"});
                  // The favourite is added for the selected folder, so the selection has to be
                  // made before.
                  f.mniFolderPanelAddFavClick();
                  // The menu's entries are set when it opens. For a folder that is now a favourite
                  // it offers removal and hides adding.
                  f.pmFolderPanelPopup();
                  removeOffered = f.mniFolderPanelRemoveFav->isVisible() && !f.mniFolderPanelAddFav->isVisible();
                  // Adding a file of the selection: files go in at once.
                  f.mniFolderPanelShowFiles->click();
                  // The file system model reads folders in the background, so the file can be
                  // selected only when its index has become valid.
                  WaitFor([&] { return f.treeModel->index(QString::fromStdString(box.Dir / "pics/p.jpg")).isValid(); }, 2000);
                  f.SelectPaths({box.Dir / "pics/p.jpg"});
                  f.mniFolderPanelAddSelectedClick();
                  items = Paths(*w.CurrentItems);
              }),
              0);
    EXPECT_EQ(shown, box.Dir / "a");
    EXPECT_TRUE(removeOffered);
    EXPECT_EQ(items, std::vector<std::string>{box.Dir / "pics/p.jpg"});
    const std::string config = ReadFile(box.ConfigFile());
    // The / of the path is evaluated before the + signs, so this is one text. It also fixes the
    // indentation of the stored file and the order of name and value.
    EXPECT_NE(config.find("\"fav_folders\": [\n    {\n      \"name\": \"Pics\",\n      \"value\": \"" + box.Dir / "pics" + "\""),
              std::string::npos)
        << config;
    EXPECT_NE(config.find("\"main.folderpanel.showfiles\": true"), std::string::npos);
}

// ---- GPS values --------------------------------------------------------------------------------

TEST(GpsValuesWindow, RowsOnceAnEmptiedNameAndASwap) {
    TGuiSandbox box;
    TempDir dir;
    TBatchList list;
    const auto add = [&](const char* name, const char* city) {
        auto* item = new TRenInfo(dir / name, true);
        item->GpsExists = true;
        // The place counts as fetched already, so opening the window needs no lookup.
        item->GpsLocationFetched = true;
        item->SetGpsCity(city);
        list.Add(item);
        return item;
    };
    TRenInfo* a = add("a.jpg", "Oslo");
    add("b.jpg", "Oslo");
    TRenInfo* c = add("c.jpg", "London");
    TRenInfo* d = add("d.jpg", "Paris");
    int rows = 0;
    // The handler fills the table like a user and presses OK itself, hence mrNone. It takes rows
    // by reference, which works because Execute returns only after the dialog has closed.
    box.Prompts.AnswerModal([&](QDialog& dialog) {
        auto& form = static_cast<TGPSValuesForm&>(dialog);
        QTableWidget& grid = *form.ValueListEditor1;
        // Four items give three rows, as Oslo belongs to two of them and is listed once.
        rows = grid.rowCount();
        for (int r = 0; r < grid.rowCount(); ++r) {
            const QString key = grid.item(r, 0)->text();
            // An empty new name clears the city in the items that had it. London and Paris are
            // exchanged, which works only if each item is decided from its old name.
            if (key == "Oslo") grid.item(r, 1)->setText("");
            if (key == "London") grid.item(r, 1)->setText("Paris");
            if (key == "Paris") grid.item(r, 1)->setText("London");
        }
        form.btnOK->click();
        return mrNone;
    });
    EXPECT_TRUE(TGPSValuesForm::Execute(nullptr, list));
    EXPECT_EQ(rows, 3);
    // The new names have to be in the items when Execute returns; the list is emptied only after
    // these checks.
    EXPECT_EQ(a->GpsCity(), "");
    EXPECT_EQ(c->GpsCity(), "Paris");
    EXPECT_EQ(d->GpsCity(), "London");
    list.Clear();
}

TEST(FolderPanel, AFolderWithNamesThatAreNotUtf8AddsTheRestAndNamesThem) {
    TGuiSandbox box;
    box.WriteChosenConfig();
    const std::string sub = box.Dir / "sub";
    WriteFile(sub + "/bad\xff.txt", "x");
    WriteFile(sub + "/good.txt", "x");
    box.Prompts.AnswerModal([](QDialog& d) {
        // The cast to a reference throws if another dialog than the expected one appears, so a
        // wrong window cannot pass unnoticed.
        dynamic_cast<TfrmAddFolderChoice&>(d).rbAddFiles->setChecked(true);
        return mrOK;
    });
    // This answer is for the message about the refused name, which comes after the choice of what
    // to add.
    box.Prompts.AnswerMessage(mrOK);
    std::vector<std::string> items;
    ASSERT_EQ(RunWindow([&](TMorvMain& w) {
                  TfrmFolderPanel& f = *FolderPanelFrame(w);
                  f.NavigateTo(sub);
                  // The folder itself is selected, not its files, so the question what to add from
                  // it has to come up.
                  f.SelectPaths({sub});
                  f.mniFolderPanelAddSelectedClick();
                  items = Paths(*w.CurrentItems);
              }),
              0);
    // The readable name is added although its neighbour is refused, and the refusal is told in one
    // message that names the file.
    EXPECT_EQ(items, std::vector<std::string>{sub + "/good.txt"});
    const auto texts = box.Prompts.Texts("message");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("bad"), std::string::npos);
}
