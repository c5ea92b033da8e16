// The item views: the base operations over a list (as tables, on a view with a plain
// selection), the list view and the thumbnail grid offscreen, the thumbnail cache, the
// columns dialog and the list commands of the main window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QElapsedTimer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QScrollBar>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QUrl>
#include <cstdio>
#include <set>
#include <sys/stat.h>
#include <utime.h>
#include <zlib.h>

#include "BatchList.h"
#include "BatchMethod.h"
#include "BatchMethodPersist.h"
#include "BatchRunner.h"
#include "CustomizeColsU.h"
#include "GuiHelper.h"
#include "GuiTestUtil.h"
#include "ItemListCommands.h"
#include "ItemsListHelper.h"
#include "ItemsThumbnailGridHelper.h"
#include "ItemsViewHelper.h"
#include "MainU.h"
#include "NameCollisionRule.h"
#include "PngText.h"
#include "QtText.h"
#include "RenInfo.h"
#include "column.h"
#include "lang.h"
#include "metadata.h"
#include "uConfig.h"
#include "uThumbnailManager.h"

using namespace morv;
using morvtest::TempDir;
using morvtest::TGuiSandbox;
using morvtest::WriteFile;

namespace {

// A view whose selection is a plain set: the base operations without any widget.
class TPlainView : public TItemsViewHelper {
public:
    // Entries are item addresses, so two items with equal names stay distinct. Nothing in this
    // class drops an entry when its item leaves the list, so tests assign a new set before each
    // step that works on the selection.
    std::set<const TRenInfo*> Selected;
    // The view never counts by itself: a test that wants the number hooks OnChange and adds to
    // this there.
    int Changes = 0;
    bool IsSelected(const TRenInfo& item) const override { return Selected.count(&item) > 0; }
    void ClearSelection() override { Selected.clear(); }
    void CopyColumn() override {}
    void CopyRows() override {}
    void CopyTable(int, int, bool) override {}
    void CopyValue() override {}
    // There are no rows to rebuild, so a reload goes straight to the change notice; an empty body
    // like the ones around it would lose that notice.
    void Reload() override { Changed(); }
    void MoveToBottom() override {}
    void MoveDown(int) override {}
    void MoveToTop() override {}
    void MoveUp(int) override {}
    void UpdateView() override {}
    void SelectAll() override {}
    TRenInfo* GetCurrentItem() override { return nullptr; }
    bool SortByColumn(const TColumn*) override { return false; }
};

// Items of names (a trailing '/' makes a folder) in a folder; files are not created.
struct TList {
    TBatchList List;
    // The folder must end in '/', because it is put in front of each name as it stands. With the
    // default folder, "a/" becomes the path "/nowhere/a" and is added as a folder, while "b.txt"
    // becomes the file "/nowhere/b.txt".
    explicit TList(const std::vector<std::string>& names, const std::string& folder = "/nowhere/") {
        for (const std::string& n : names) {
            // The test for an empty name comes first because back() on an empty string is
            // undefined.
            const bool folderItem = !n.empty() && n.back() == '/';
            // The fixture keeps no pointer of its own: from here on the items are reached only
            // through the list.
            List.Add(new TRenInfo(folder + (folderItem ? n.substr(0, n.size() - 1) : n), !folderItem));
        }
    }
    ~TList() { List.Clear(); }
    // Gives the part after the last '/', in list order. For a path without a slash, rfind gives
    // npos and npos + 1 wraps to 0, so the whole string is taken.
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const TRenInfo* i : List.Items()) out.push_back(i->Filename.substr(i->Filename.rfind('/') + 1));
        return out;
    }
    std::vector<bool> Marks() const {
        std::vector<bool> out;
        for (const TRenInfo* i : List.Items()) out.push_back(i->Checked);
        return out;
    }
    // The index is the present position, not a fixed identity: after a removal or a move the same
    // number can mean another item.
    TRenInfo* operator[](int i) { return List.GetItem(i); }
};

// Without the regex flag the pattern is a mask for the whole name: "a" takes the folder "a" but
// leaves "xa.txt", and "*.jpg" also takes "B.JPG", so case does not count. An empty pattern
// matches everything.
TEST(ItemViewBase, RemoveByPatternMatchesFileNames) {
    struct TCase {
        std::string Pattern;
        bool Regex;
        std::vector<std::string> Left;
    } cases[] = {
        {"", false, {}},
        {"*.jpg", false, {"c.jpeg", "a", "xa.txt", "b.txt"}},
        {"a", false, {"B.JPG", "c.jpeg", "b.txt"}},
        {"^x", true, {"B.JPG", "c.jpeg", "a", "b.txt"}},
        {"\\.JPG$", true, {"c.jpeg", "a", "xa.txt", "b.txt"}},
    };
    // A new list for each case, since the removal before it has used the old one up.
    for (const TCase& c : cases) {
        TList l({"B.JPG", "c.jpeg", "a/", "xa.txt", "b.txt"});
        TPlainView v;
        v.Items = &l.List;
        v.OnChange = [&v](TItemsViewHelper&) { ++v.Changes; };
        v.RemoveByPattern(c.Pattern, c.Regex);
        EXPECT_EQ(l.Names(), c.Left) << c.Pattern;
        // One notice for the whole call, not one for each item: the empty pattern removes five
        // items and still counts 1.
        EXPECT_EQ(v.Changes, 1);
    }
}

// Both calls must throw before they touch an item. Items start marked, so a MarkByPattern that
// began its work before compiling the expression would show as false in the marks.
TEST(ItemViewBase, InvalidRegexRemovesNothing) {
    TList l({"a.txt", "b.txt"});
    TPlainView v;
    v.Items = &l.List;
    EXPECT_ANY_THROW(v.RemoveByPattern("(", true));
    EXPECT_ANY_THROW(v.MarkByPattern(true, false, "[", true));
    EXPECT_EQ(l.Names().size(), 2u);
    EXPECT_EQ(l.Marks(), (std::vector<bool>{true, true}));
}

// One chain of steps: each starts from the marks and items the last one left, so a step put in
// between shifts the expected values of those after it.
TEST(ItemViewBase, MarksAndRemovals) {
    TList l({"a.jpg", "b.png", "c.jpg", "d.txt"});
    TPlainView v;
    v.Items = &l.List;
    v.OnChange = [&v](TItemsViewHelper&) { ++v.Changes; };
    // No selection: nothing changes, but the change is still raised.
    v.SetMarks(false, true);
    EXPECT_EQ(l.Marks(), (std::vector<bool>{true, true, true, true}));
    EXPECT_EQ(v.Changes, 1);
    // Unmark by mask: jpg unmarked, every other item marked (also unmarked ones).
    l[1]->Checked = false;
    // The first argument chooses whether the matching items are meant, the second is the mark they
    // get. Here the others get the opposite mark as well, which is why b.png, unmarked just
    // before, comes out marked.
    v.MarkByPattern(true, false, "*.jpg", false);
    EXPECT_EQ(l.Marks(), (std::vector<bool>{false, true, false, true}));
    // Mark not matching: the other items marked, the jpg ones as they were.
    for (TRenInfo* i : l.List.Items()) i->Checked = false;
    l[0]->Checked = true;
    // a.jpg goes in marked and c.jpg unmarked, and both come out so. If the matching items got the
    // opposite mark, as in the call above, a.jpg would be false here.
    v.MarkByPattern(false, true, "*.jpg", false);
    EXPECT_EQ(l.Marks(), (std::vector<bool>{true, true, false, true}));
    v.InvertMarks();
    EXPECT_EQ(l.Marks(), (std::vector<bool>{false, false, true, false}));
    // Errors: 115 is an OK code and keeps its mark.
    for (TRenInfo* i : l.List.Items()) i->Checked = true;
    l[0]->SetErrorCode(115);
    l[1]->SetErrorCode(120);
    // Only b.png with code 120 counts as an error and loses its mark; the items without a code are
    // left as they are.
    v.SetMarksOfErrorItems(false);
    EXPECT_EQ(l.Marks(), (std::vector<bool>{true, false, true, true}));
    v.Selected = {l[2], l[3]};
    // The same call that did nothing without a selection now unmarks c.jpg and d.txt: with true as
    // second argument only selected items change.
    v.SetMarks(false, true);
    EXPECT_EQ(l.Marks(), (std::vector<bool>{true, false, false, false}));
    // Goes by the error code and not by the mark: c.jpg and d.txt are unmarked too, yet only b.png
    // goes.
    v.RemoveErrors();
    EXPECT_EQ(l.Names(), (std::vector<std::string>{"a.jpg", "c.jpg", "d.txt"}));
    // Position 1 is now c.jpg, because b.png has just been removed.
    v.Selected = {l[1]};
    v.RemoveSelected();
    EXPECT_EQ(l.Names(), (std::vector<std::string>{"a.jpg", "d.txt"}));
    // d.txt still has the mark taken from it through the selection above, and a.jpg was never
    // unmarked after the reset, so a.jpg alone stays.
    v.RemoveUnmarked();
    EXPECT_EQ(l.Names(), (std::vector<std::string>{"a.jpg"}));
    // Right after adding (new values as the old ones) nothing is changed: everything goes.
    for (TRenInfo* i : l.List.Items()) {
        // Name() comes without the extension and Extension() brings its dot, so "a" and ".jpg"
        // join to the old file name again.
        i->NewName.assign(i->Name()).append(i->Extension());
        i->SetNewPath(i->Path());
    }
    v.RemoveUnchanged();
    EXPECT_TRUE(l.Names().empty());
}

// Items is never set here. The operations return before raising the change, so a view without a
// list gives its listeners no false notice.
TEST(ItemViewBase, NullListDoesNothing) {
    TPlainView v;
    v.OnChange = [&v](TItemsViewHelper&) { ++v.Changes; };
    // The empty pattern is the widest one, as it would take every item if there were a list.
    v.RemoveByPattern("", false);
    v.SetMarks(true, false);
    v.InvertMarks();
    v.ClearItems();
    v.RemoveMarkedItems();
    EXPECT_EQ(v.Changes, 0);
    v.OverrideNewName("<Name>");  // ends with the change even without a list
    EXPECT_EQ(v.Changes, 1);
}

TEST(ItemViewBase, OverrideNewName) {
    TList l({"one.txt", "two.txt", "three.txt"});
    TPlainView v;
    v.Items = &l.List;
    v.Selected = {l[0], l[2]};
    // The blank at the end is trimmed and <Name> stands for the name without its extension, so
    // one.txt gets "one_x". The unselected two.txt keeps an empty override.
    v.OverrideNewName("<Name>_x ");
    EXPECT_EQ(l[0]->NewNameOverride(), "one_x");
    EXPECT_EQ(l[1]->NewNameOverride(), "");
    EXPECT_EQ(l[2]->NewNameOverride(), "three_x");
    // A pattern of blanks is trimmed to nothing, which clears the override of the selected items.
    v.OverrideNewName("   ");
    EXPECT_EQ(l[0]->NewNameOverride(), "");
    // A pattern that does not compile raises the status text of 116 before any change.
    l[0]->SetNewNameOverride("kept");
    try {
        v.OverrideNewName("<Name");
        // FAIL leaves the test by a return and not by a throw, so the handler below does not take
        // it for the expected exception.
        FAIL() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), lang::err_116());
    }
    // Had the old override been cleared before the pattern was compiled, this would be empty.
    EXPECT_EQ(l[0]->NewNameOverride(), "kept");
}

TEST(ItemViewBase, BatchRemovalKeepsPairGroups) {
    TList l({"a.jpg", "a.xmp", "b.jpg", "b.xmp", "c.jpg"});
    TPlainView v;
    v.Items = &l.List;
    // Takes the image of one pair, the companion file of another and the single c.jpg, so one
    // removal covers a group losing either member and a group that vanishes altogether.
    v.Selected = {l[0], l[3], l[4]};
    v.RemoveSelected();
    EXPECT_EQ(l.Names(), (std::vector<std::string>{"a.xmp", "b.jpg"}));
    // The groups of a and b remain with one item each; that of c must be gone, not left behind
    // empty.
    EXPECT_EQ(l.List.PairGroups().Size(), 2u);
    l.List.PairGroups().ForEach([](std::string_view key, const TRenInfoList& group) { EXPECT_EQ(group.size(), 1u) << key; });
    // The removed paths can be added again.
    l.List.Add(new TRenInfo("/nowhere/a.jpg", true));
    // Groups are found by the path without its extension. The pointer is checked first because the
    // next line follows it.
    ASSERT_NE(l.List.PairGroups().Find("/nowhere/a"), nullptr);
    // The new a.jpg joins a.xmp, which stayed in the list, so the group has two members again.
    EXPECT_EQ(l.List.PairGroups().Find("/nowhere/a")->size(), 2u);
}

TEST(ItemViewBase, BatchRemovalOfManyKeepsPairGroups) {
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i)
        for (const char* ext : {".mp4", ".jpg", ".xmp"}) names.push_back("p" + std::to_string(i) + ext);
    TList l(names);
    // The items come in threes, so 3 * i is the .mp4 and 3 * i + 1 its .jpg. The second half lets
    // the check pass where the .mp4 is not counted as media and so cannot lead the pair.
    for (int i = 0; i < 300; ++i) EXPECT_TRUE(l[3 * i + 1]->IsPairFollower || !l[3 * i]->IsMedia());
    // The heads go: each group is led by what is left, and no empty group stays.
    TPlainView v;
    v.Items = &l.List;
    v.RemoveByPattern("\\.mp4$", true);
    // 900 items less 300 videos leave 600, two for each of the 300 groups.
    EXPECT_EQ(l.List.Count(), 600);
    EXPECT_EQ(l.List.PairGroups().Size(), 300u);
    l.List.PairGroups().ForEach([](std::string_view key, const TRenInfoList& group) {
        // A failed ASSERT here leaves only the lambda, so the other groups are still checked. It
        // must stand before front(), which needs a group that is not empty.
        ASSERT_EQ(group.size(), 2u) << key;
        EXPECT_FALSE(group.front()->IsPairFollower) << key;
    });
    v.RemoveByPattern("", false);
    EXPECT_TRUE(l.List.PairGroups().Empty());
}

// ---- Thumbnail cache ---------------------------------------------------------------

TEST(ThumbnailCache, FitSizeAndCentring) {
    TThumbnailManager m;
    m.MaxWidth = 160;
    m.MaxHeight = 120;
    struct {
        // The size of the picture, then the size it must be fitted to.
        int W, H, FW, FH;
    } cases[] = {{4000, 3000, 160, 120}, {100, 50, 160, 80}, {3000, 4000, 90, 120}, {0, 50, 0, 0}, {50, 0, 0, 0}};
    for (const auto& c : cases) {
        // Started at -1 so that a call leaving its results unset for an empty picture would fail
        // against the expected 0.
        int w = -1, h = -1;
        // The smaller of the two ratios decides. For 3000 x 4000 that is 120 / 4000 = 0.03, which
        // gives 90 x 120. Small pictures are enlarged: 100 x 50 grows by 1.6 to 160 x 80. A side
        // of 0 gives 0 x 0 and must not divide.
        m.CalcFitSize(c.W, c.H, w, h);
        EXPECT_EQ(w, c.FW) << c.W << "x" << c.H;
        EXPECT_EQ(h, c.FH) << c.W << "x" << c.H;
    }
    // Half the spare room on each axis is added to the corner: 10 + (200 - 160) / 2 = 30 and 10 +
    // (200 - 90) / 2 = 65.
    EXPECT_EQ(TThumbnailManager::CentredOrigin(QRect(10, 10, 200, 200), 160, 90), QPoint(30, 65));
    // An odd rest is rounded down: (5 - 2) / 2 gives 1.
    EXPECT_EQ(TThumbnailManager::CentredOrigin(QRect(0, 0, 5, 5), 2, 2), QPoint(1, 1));
}

// A PNG with tEXt chunks after its header, as the desktop's thumbnailers write them.
std::string PngOf(int w, int h, const std::map<QString, QString>& texts = {}, bool textsAfterImage = false) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    std::map<std::string, std::string> t;
    for (const auto& [k, v] : texts) t[k.toStdString()] = v.toStdString();
    return morvtest::WithPngTexts(bytes.toStdString(), t, textsAfterImage);
}

TEST(ThumbnailCache, DesktopCacheOnlyWhenFresh) {
    TGuiSandbox sandbox;
    TempDir cache;
    // The sandbox does not set this variable, so an inherited value would lead the lookup into the
    // user's real cache. It is taken out again at the end, as the folder goes with the test while
    // the process may run others.
    setenv("XDG_CACHE_HOME", cache.path().c_str(), 1);
    const std::string file = sandbox.Home + "/photo.dat";
    // The content cannot be decoded, so a picture that is found can only have come from the cache.
    WriteFile(file, "not an image");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The stored address is compared as text, so it needs the same full percent-encoding as the
    // lookup uses.
    const QString uri = QUrl::fromLocalFile(QString::fromStdString(file)).toString(QUrl::FullyEncoded);
    const std::string png = cache.path() + "/thumbnails/normal/" + TThumbnailManager::ShellThumbnailName(file);
    std::filesystem::create_directories(cache.path() + "/thumbnails/normal");
    // Both texts must agree with the file: a time 5 seconds older, one letter more in the address
    // or no texts at all turn the picture down. The chunks may stand before or after the image
    // data. The last case has a right signature with junk behind it.
    struct TCase {
        std::string Content;
        bool Found;
    } cases[] = {
        {PngOf(128, 96, {{"Thumb::URI", uri}, {"Thumb::MTime", QString::number(st.st_mtime)}}), true},
        {PngOf(128, 96, {{"Thumb::URI", uri}, {"Thumb::MTime", QString::number(st.st_mtime)}}, true), true},
        {PngOf(128, 96, {{"Thumb::URI", uri}, {"Thumb::MTime", QString::number(st.st_mtime - 5)}}), false},
        {PngOf(128, 96, {{"Thumb::URI", uri + "x"}, {"Thumb::MTime", QString::number(st.st_mtime)}}), false},
        {PngOf(128, 96), false},
        {"\x89PNG\r\n\x1a\n damaged", false},
    };
    for (const TCase& c : cases) {
        // The same cache file is overwritten each round, so the lookup must read it anew and not
        // keep its last answer.
        WriteFile(png, c.Content);
        const QImage image = TThumbnailManager::ShellThumbnail(file);
        EXPECT_EQ(!image.isNull(), c.Found);
        if (c.Found) EXPECT_EQ(image.size(), QSize(128, 96));
    }
    // The file itself is gone: no thumbnail.
    WriteFile(png, cases[0].Content);
    // The cache again holds the picture accepted in the first case, so only the missing file can
    // be the reason for the null image.
    std::filesystem::remove(file);
    EXPECT_TRUE(TThumbnailManager::ShellThumbnail(file).isNull());
    unsetenv("XDG_CACHE_HOME");
}

TEST(ThumbnailCache, BadImagesGiveNoThumbnailOnce) {
    TGuiSandbox sandbox;
    TempDir dir;
    setenv("XDG_CACHE_HOME", dir.path().c_str(), 1);
    // A PNG whose header claims 30,000 x 30,000 pixels, a truncated JPEG, a good PNG.
    std::string huge = PngOf(8, 8);
    // 0x7530 is 30,000; PNG stores its numbers with the high byte first.
    const unsigned char dims[8] = {0, 0, 0x75, 0x30, 0, 0, 0x75, 0x30};
    // Width and height begin at byte 16: 8 bytes of signature, then 4 of chunk length and 4 of
    // chunk type.
    huge.replace(16, 8, reinterpret_cast<const char*>(dims), 8);
    // A chunk's checksum covers its type and data, here 4 + 13 = 17 bytes from offset 12. Without
    // a new one the picture could be refused as damaged, and its size would never be tested.
    const uint32_t crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(huge.data() + 12), 17));
    // The checksum follows the covered bytes, 12 + 17 = 29, with the high byte first.
    for (int i = 0; i < 4; ++i) huge[29 + i] = static_cast<char>((crc >> (24 - 8 * i)) & 0xFF);
    WriteFile(dir.path() + "/huge.png", huge);
    // The length is given because the text contains a zero byte, at which a plain C string would
    // end.
    WriteFile(dir.path() + "/cut.jpg", std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10));
    WriteFile(dir.path() + "/good.png", PngOf(400, 200));
    TThumbnailManager m;
    m.MaxWidth = 150;
    m.MaxHeight = 100;
    TList l({"huge.png", "cut.jpg", "good.png", "gone.png"}, dir.path() + "/");
    for (TRenInfo* i : l.List.Items()) i->ReadFileInfo();
    EXPECT_EQ(m.GetThumbnail(*l[0]), nullptr);
    EXPECT_EQ(m.GetThumbnail(*l[1]), nullptr);
    EXPECT_EQ(m.GetThumbnail(*l[3]), nullptr);
    const QImage* good = m.GetThumbnail(*l[2]);
    ASSERT_NE(good, nullptr);
    // 150 / 400 is the smaller ratio, 0.375, so the height becomes 75.
    EXPECT_EQ(good->size(), QSize(150, 75));
    // A failed item keeps its number and is not tried again.
    const int number = l[0]->ThumbnailNumber;
    EXPECT_GT(number, 0);
    EXPECT_EQ(m.GetThumbnail(*l[0]), nullptr);
    EXPECT_EQ(l[0]->ThumbnailNumber, number);
    m.RemoveThumbnail(l[2]);
    EXPECT_EQ(l[2]->ThumbnailNumber, 0);
    m.RemoveThumbnail(l[2]);  // number 0: nothing
    // The three failed items still count: their entries are what keeps a second attempt from being
    // made.
    EXPECT_EQ(m.Count(), 3);
    // A camera raw file is read as a TIFF image.
    QImage raw(300, 200, QImage::Format_RGB32);
    raw.fill(Qt::green);
    ASSERT_TRUE(raw.save(QString::fromStdString(dir.path() + "/shot.tif"), "TIFF"));
    // Now the content is TIFF while the name has a raw extension, so this extension has to lead to
    // the TIFF reader.
    std::filesystem::rename(dir.path() + "/shot.tif", dir.path() + "/shot.nef");
    TList rawList({"shot.nef"}, dir.path() + "/");
    rawList[0]->ReadFileInfo();
    ASSERT_TRUE(rawList[0]->IsImage);
    const QImage* fromRaw = m.GetThumbnail(*rawList[0]);
    ASSERT_NE(fromRaw, nullptr);
    EXPECT_EQ(fromRaw->size(), QSize(150, 100));
    m.RemoveThumbnail(rawList[0]);
    unsetenv("XDG_CACHE_HOME");
}

// ---- Thumbnails made by the workers ----------------------------------------------------

// A JPEG of w x h, white with a red block over its top-left third; a non-zero orientation
// adds the EXIF block that tells a viewer how to turn it upright.
std::string JpegOf(int w, int h, int orientation = 0, QColor fill = Qt::white) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(fill);
    QPainter p(&image);
    // The block lies in one corner only, so a picture turned the wrong way shows it in another
    // place.
    p.fillRect(0, 0, w / 3, h / 3, Qt::red);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    std::string jpeg = bytes.toStdString();
    if (orientation) {
        // The TIFF header: "II" for low byte first, the number 42 as '*' and a zero, then offset 8
        // of the first directory, which follows at once. These pieces hold zero bytes, so each is
        // built with its length.
        std::string tiff("II*\0\x08\0\0\0", 8);
        tiff += std::string("\x01\0", 2);
        // After the count of one entry comes the entry itself: tag 0x0112 for the orientation,
        // type 3 for a 16-bit number, and a count of 1.
        tiff += std::string("\x12\x01\x03\0\x01\0\0\0", 8);
        // The value sits in the low byte of a 4-byte field; the next three zeros fill the field,
        // and the four after them say that no further directory follows.
        tiff += static_cast<char>(orientation);
        tiff += std::string(3, '\0');
        tiff += std::string(4, '\0');
        const std::string app1 = std::string("Exif\0\0", 6) + tiff;
        // The segment length includes its own two bytes but not the marker. With 26 bytes of TIFF
        // data and the 6 of the "Exif" head that makes 34.
        const size_t length = app1.size() + 2;
        std::string segment("\xFF\xE1", 2);
        // JPEG lengths have the high byte first, unlike the TIFF data inside the segment.
        segment += static_cast<char>(length >> 8);
        segment += static_cast<char>(length & 0xFF);
        // Offset 2 is just behind the start-of-image marker, so the EXIF segment comes before all
        // the others.
        jpeg.insert(2, segment + app1);
    }
    return jpeg;
}

// Runs the event loop until the cache has nothing left to do.
bool WaitIdle(TThumbnailManager& m, int ms = 20000) {
    QElapsedTimer t;
    t.start();
    while (!m.Idle() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 5);
    // One more round after the cache is idle, so that events posted by its last results, such as
    // repaints, are handled before the caller looks.
    QApplication::processEvents();
    // False means that the time ran out, so callers assert on it before they read results.
    return m.Idle();
}

// The mean difference per colour channel, from 0 for equal pictures to 255. Different sizes give
// 1e9, which fails any sensible limit and keeps the loop from reading outside the smaller picture.
double MeanDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return 1e9;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}

TEST(ThumbnailWorkers, SamePictureAsMadeOnTheSpot) {
    TGuiSandbox sandbox;
    TempDir dir;
    setenv("XDG_CACHE_HOME", dir.path().c_str(), 1);
    struct TCase {
        std::string Name, Content;
        // 1200 x 900 shrinks by 100 / 900 to 133 x 100. Orientations 6 and 8 swap the sides first,
        // hence 75 x 100. 800 x 200 gives a height of 37.5, rounded up to 38.
        QSize Size;  // fitted into 150 x 100
    } cases[] = {
        {"wide.jpg", JpegOf(1200, 900), {133, 100}},
        {"tall.jpg", JpegOf(900, 1200), {75, 100}},
        {"turned-right.jpg", JpegOf(1200, 900, 6), {75, 100}},
        {"turned-left.jpg", JpegOf(1200, 900, 8), {75, 100}},
        {"small.jpg", JpegOf(60, 30), {150, 75}},
        {"wide.png", PngOf(800, 200), {150, 38}},
    };
    std::vector<std::string> names;
    for (const TCase& c : cases) {
        WriteFile(dir.path() + "/" + c.Name, c.Content);
        names.push_back(c.Name);
    }
    TList l(names, dir.path() + "/");
    for (TRenInfo* i : l.List.Items()) i->ReadFileInfo();
    // Two caches with the same limits: one is filled through Schedule, the other by a direct
    // GetThumbnail.
    TThumbnailManager workers, spot;
    for (TThumbnailManager* m : {&workers, &spot}) {
        m->MaxWidth = 150;
        m->MaxHeight = 100;
    }
    int ready = 0;
    // One call can report several finished numbers, so their count is added up, not the calls. The
    // lambda refers to a local variable, so the listener has to be removed before that goes out of
    // scope.
    const int listener = workers.AddReadyListener([&](const std::vector<int32_t>& numbers) { ready += static_cast<int>(numbers.size()); });
    workers.Schedule(l.List.Items());
    // With false as last argument Peek only asks and orders nothing. The event loop has not run
    // since Schedule, so the test counts on no result having been taken in yet.
    for (TRenInfo* i : l.List.Items()) EXPECT_EQ(workers.Peek(*i, nullptr, false), TThumbnailManager::tsPending);
    ASSERT_TRUE(WaitIdle(workers));
    EXPECT_EQ(ready, static_cast<int>(std::size(cases)));
    workers.RemoveReadyListener(listener);
    for (size_t k = 0; k < std::size(cases); ++k) {
        const TCase& c = cases[k];
        TRenInfo& item = *l[static_cast<int>(k)];
        const QImage* made = nullptr;
        ASSERT_EQ(workers.Peek(item, &made), TThumbnailManager::tsReady) << c.Name;
        ASSERT_NE(made, nullptr) << c.Name;
        // Copied because the pointer leads into the cache's own storage.
        const QImage fromWorker = *made;
        // Made on the spot by the other cache: the very same picture.
        const int number = item.ThumbnailNumber;
        // Numbers belong to one cache. With 0 the item looks new to the second cache, which would
        // otherwise meet a number given out by the first.
        item.ThumbnailNumber = 0;
        const QImage* onSpot = spot.GetThumbnail(item);
        ASSERT_NE(onSpot, nullptr) << c.Name;
        EXPECT_EQ(fromWorker, *onSpot) << c.Name;
        spot.RemoveThumbnail(&item);
        // RemoveThumbnail has set the number to 0 again, so the one the first cache knows is put
        // back.
        item.ThumbnailNumber = number;
        // The fit and the upright turn of the whole picture decoded and then scaled.
        EXPECT_EQ(fromWorker.size(), c.Size) << c.Name;
        QImageReader reader(QString::fromStdString(dir.path() + "/" + c.Name));
        // Makes Qt apply the EXIF orientation; without it the turned pictures would be compared
        // lying on their side.
        reader.setAutoTransform(true);
        const QImage whole = reader.read();
        int w = 0, h = 0;
        workers.CalcFitSize(whole.width(), whole.height(), w, h);
        const QImage expected =
            whole.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
        // The limit allows for other ways of scaling, but not for a wrong turn. The block covers a
        // ninth of the picture, so in another corner it would change two ninths of the area by 255
        // in two of three channels, a mean of about 38.
        EXPECT_LT(MeanDifference(fromWorker, expected), 12.0) << c.Name;
    }
    unsetenv("XDG_CACHE_HOME");
}

TEST(ThumbnailWorkers, TilesScrolledAwayAreDroppedAndMadeAgainOnNeed) {
    TGuiSandbox sandbox;
    TempDir dir;
    setenv("XDG_CACHE_HOME", dir.path().c_str(), 1);
    const std::string jpeg = JpegOf(1600, 1200);
    std::vector<std::string> names;
    for (int i = 0; i < 400; ++i) {
        names.push_back("p" + std::to_string(i) + ".jpg");
        WriteFile(dir.path() + "/" + names.back(), jpeg);
    }
    TList l(names, dir.path() + "/");
    for (TRenInfo* i : l.List.Items()) i->ReadFileInfo();
    TThumbnailManager m;
    m.MaxWidth = 150;
    m.MaxHeight = 100;
    const std::vector<TRenInfo*>& all = l.List.Items();
    // The top of the list is wanted, then at once only its bottom.
    m.Schedule(std::vector<TRenInfo*>(all.begin(), all.begin() + 380));
    // Positions 380 to 399, none of which is in the first request.
    const std::vector<TRenInfo*> bottom(all.end() - 20, all.end());
    // A new request replaces what still waits from the one before, so the workers turn to the
    // tiles now in view.
    m.Schedule(bottom);
    ASSERT_TRUE(WaitIdle(m));
    for (TRenInfo* i : bottom) EXPECT_EQ(m.Peek(*i, nullptr, false), TThumbnailManager::tsReady);
    int dropped = 0;
    TRenInfo* droppedItem = nullptr;
    for (size_t k = 0; k < 380; ++k) {
        const TThumbnailManager::TState s = m.Peek(*all[k], nullptr, false);
        // Once the cache is idle an item is either made or dropped; one left pending would never
        // get its picture.
        EXPECT_NE(s, TThumbnailManager::tsPending) << k;
        if (s == TThumbnailManager::tsNone) {
            ++dropped;
            droppedItem = all[k];
        }
    }
    // Only the few the workers had started are made.
    EXPECT_GT(dropped, 300);
    ASSERT_NE(droppedItem, nullptr);
    const int number = droppedItem->ThumbnailNumber;
    // Peek without the last argument also orders the picture, which is how a dropped tile is made
    // when it is drawn again.
    EXPECT_EQ(m.Peek(*droppedItem, nullptr), TThumbnailManager::tsPending);
    ASSERT_TRUE(WaitIdle(m));
    const QImage* image = nullptr;
    EXPECT_EQ(m.Peek(*droppedItem, &image, false), TThumbnailManager::tsReady);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->size(), QSize(133, 100));
    // Dropping the work does not take the number away, so the picture comes back under the same
    // one.
    EXPECT_EQ(droppedItem->ThumbnailNumber, number);
    // Removed while being made: nothing is taken in for it.
    TRenInfo* gone = nullptr;
    // Looks for another dropped item; the one used above is ready by now and is passed over.
    for (size_t k = 0; k < 380 && !gone; ++k)
        if (m.Peek(*all[k], nullptr, false) == TThumbnailManager::tsNone) gone = all[k];
    ASSERT_NE(gone, nullptr);
    EXPECT_EQ(m.Peek(*gone, nullptr), TThumbnailManager::tsPending);
    // The order is still open here. Its result must be thrown away, or a removed item would have a
    // picture and a number again.
    m.RemoveThumbnail(gone);
    ASSERT_TRUE(WaitIdle(m));
    EXPECT_EQ(m.Peek(*gone, nullptr, false), TThumbnailManager::tsNone);
    EXPECT_EQ(gone->ThumbnailNumber, 0);
    unsetenv("XDG_CACHE_HOME");
}

TEST(ThumbnailWorkers, KeptImagesStayWithinTheBudget) {
    TGuiSandbox sandbox;
    TempDir dir;
    setenv("XDG_CACHE_HOME", dir.path().c_str(), 1);
    std::vector<std::string> names;
    for (int i = 0; i < 12; ++i) {
        names.push_back("p" + std::to_string(i) + ".jpg");
        WriteFile(dir.path() + "/" + names.back(), JpegOf(400, 300));
    }
    TList l(names, dir.path() + "/");
    for (TRenInfo* i : l.List.Items()) i->ReadFileInfo();
    TThumbnailManager m;
    m.MaxWidth = 150;
    m.MaxHeight = 100;
    // The bytes of one fitted picture: 400 x 300 becomes 133 x 100 at 4 bytes per pixel, which is
    // 53,200. The budget below holds exactly four.
    const int64_t one = 133 * 100 * 4;
    m.CacheBudgetBytes = 4 * one;
    for (TRenInfo* i : l.List.Items()) {
        ASSERT_NE(m.GetThumbnail(*i), nullptr);
        // Checked after each picture, so the cache may not first overrun the budget and tidy up
        // later.
        EXPECT_LE(m.CacheBytes(), m.CacheBudgetBytes);
    }
    // Twelve pictures were made and four fit. The cache has to be full here, so it also may not
    // throw out more than needed.
    EXPECT_EQ(m.CacheBytes(), 4 * one);
    // The least recently drawn went; drawn again, it comes back under its number.
    EXPECT_EQ(m.Peek(*l[0], nullptr, false), TThumbnailManager::tsNone);
    EXPECT_EQ(m.Peek(*l[11], nullptr, false), TThumbnailManager::tsReady);
    const int number = l[0]->ThumbnailNumber;
    EXPECT_EQ(m.Peek(*l[0], nullptr), TThumbnailManager::tsPending);
    ASSERT_TRUE(WaitIdle(m));
    EXPECT_EQ(m.Peek(*l[0], nullptr, false), TThumbnailManager::tsReady);
    EXPECT_EQ(l[0]->ThumbnailNumber, number);
    // The limit also holds for a picture that comes back through the workers.
    EXPECT_LE(m.CacheBytes(), m.CacheBudgetBytes);
    unsetenv("XDG_CACHE_HOME");
}

TEST(ItemThumbnailGrid, TilesShowPlaceholderThenPictureVisibleFirst) {
    TGuiSandbox sandbox;
    TempDir dir;
    setenv("XDG_CACHE_HOME", dir.path().c_str(), 1);
    std::vector<std::string> names;
    for (int i = 0; i < 60; ++i) {
        names.push_back("p" + std::to_string(100 + i) + ".jpg");
        WriteFile(dir.path() + "/" + names.back(), JpegOf(800, 600, 0, Qt::green));
    }
    TList l(names, dir.path() + "/");
    for (TRenInfo* i : l.List.Items()) i->ReadFileInfo();
    QTableView grid;
    // Without a frame the viewport is the full 400 x 300, on which the column count and the
    // sampled point depend.
    grid.setFrameShape(QFrame::NoFrame);
    grid.resize(400, 300);
    // This cache is shared by the whole process and outlives the list, so the test takes its items
    // out at the end.
    TThumbnailManager& thumbs = ThumbnailManager();
    {
        TItemsThumbnailGridHelper view;
        view.AttachGrid(&grid);
        view.SetItems(&l.List);
        grid.show();
        view.Layout();
        ASSERT_EQ(view.GridColumns(), 2);
        // The tile's picture area: green once the picture is in, not before.
        const QPoint centre(176 / 2 + 20, 5 + 70);
        // grab() draws the tiles anew at each call. The point lies right of the tile's middle,
        // clear of the red block in the picture's top-left third, and the limits leave room for
        // JPEG losses.
        const auto green = [&] {
            const QColor c = grid.viewport()->grab().toImage().pixelColor(centre);
            return c.green() > 200 && c.red() < 80;
        };
        EXPECT_FALSE(green());
        ASSERT_TRUE(WaitIdle(thumbs));
        EXPECT_TRUE(green());
        // The screen and three more below are made; the rest of the list waits.
        const int screenRows = grid.rowAt(grid.viewport()->height() - 1) + 1;
        // The screen itself plus the screens ahead, times the rows on a screen, times 2 columns.
        // With 2 rows and 3 screens ahead that is 4 * 2 * 2 = 16 pictures.
        const int made = (1 + TThumbnailFeed::kScreensAhead) * screenRows * 2;
        // Compares both ways: an item before the limit that is not ready fails, and so does one
        // behind it that was made too early.
        for (int i = 0; i < 60; ++i)
            EXPECT_EQ(thumbs.Peek(*l[i], nullptr, false) == TThumbnailManager::tsReady, i < made) << i;
        // Scrolled to the end: its tiles come.
        grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
        // Lets the view react to the scrolling and order its tiles; before that the cache could
        // still seem idle.
        QApplication::processEvents();
        ASSERT_TRUE(WaitIdle(thumbs));
        EXPECT_EQ(thumbs.Peek(*l[59], nullptr, false), TThumbnailManager::tsReady);
        EXPECT_TRUE(green());
    }
    for (TRenInfo* i : l.List.Items()) thumbs.RemoveThumbnail(i);
    unsetenv("XDG_CACHE_HOME");
}

// ---- List view -------------------------------------------------------------------

struct TListFixture {
    // The order of the members matters. They are destroyed from last to first, so the view goes
    // before its grid, and the grid before the sandbox, whose destructor deletes the top-level
    // widgets still alive and must not find this one.
    TGuiSandbox Sandbox;
    TColumnList Columns = TColumnList::CreateDefaultColumns();
    QTableView Grid;
    TItemsListHelper View;
    TListFixture() {
        Grid.resize(900, 500);
        View.AttachGrid(&Grid);
        View.SetColumns(&Columns);
    }
    ~TListFixture() { Columns.ClearColumns(); }
    // Replaces the selection; Rows widens the one cell to its whole row. The current cell does not
    // move, so tests that need one set it themselves.
    void Select(std::initializer_list<int> rows) {
        Grid.clearSelection();
        for (int r : rows)
            Grid.selectionModel()->select(Grid.model()->index(r, 1),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
};

TEST(ItemListView, MoveUpKeepsFirstRowAndSelectsTheMovedRows) {
    TListFixture f;
    TList l({"1", "2", "3", "4", "5"});
    f.View.SetItems(&l.List);
    f.Select({0, 2, 3});
    // Row 0 has no room above and stays, while "3" and "4" each go up one place. Afterwards only
    // the moved rows 1 and 2 are selected.
    f.View.MoveUp(1);
    EXPECT_EQ(l.Names(), (std::vector<std::string>{"1", "3", "4", "2", "5"}));
    std::vector<int> rows;
    for (const QModelIndex& i : f.Grid.selectionModel()->selectedRows()) rows.push_back(i.row());
    // selectedRows() promises no order.
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<int>{1, 2}));
    f.Select({1, 3});
    // The selected rows "3" and "2" stand apart and come out together: the lower one goes down one
    // place and the other is gathered right in front of it. The thumbnail grid keeps such gaps.
    f.View.MoveDown(1);
    EXPECT_EQ(l.Names(), (std::vector<std::string>{"1", "4", "5", "3", "2"}));
    f.Select({0});
    f.View.MoveToBottom();
    EXPECT_EQ(l.Names().back(), "1");
    // No new selection is needed, because it has followed "1" to the last row.
    f.View.MoveToTop();
    EXPECT_EQ(l.Names().front(), "1");
}

TEST(ItemListView, DropsKeysAndMarks) {
    TListFixture f;
    TList l({"1", "2", "3", "4", "5"});
    f.View.SetItems(&l.List);
    int changes = 0, checks = 0;
    f.View.OnChange = [&](TItemsViewHelper&) { ++changes; };
    f.View.OnCheckChanged = [&](void* sender) {
        EXPECT_EQ(sender, &f.Grid);
        ++checks;
    };
    // Dropped on the row of "2": above the selection, so it moves up there.
    f.Select({3});
    f.View.DropOnRow(1);
    EXPECT_EQ(l.Names(), (std::vector<std::string>{"1", "4", "2", "3", "5"}));
    // Row 5 is one behind the last. The selection still lies on "4" after the first drop, so "4"
    // goes to the end.
    f.View.DropOnRow(5);  // past the end
    EXPECT_EQ(l.Names().back(), "4");
    // Space toggles the current row's mark and raises nothing.
    f.Grid.setCurrentIndex(f.Grid.model()->index(0, 1));
    // The drops above have raised changes too, so the count starts again.
    changes = 0;
    QTest::keyClick(&f.Grid, Qt::Key_Space);
    EXPECT_FALSE(l[0]->Checked);
    EXPECT_EQ(changes, 0);
    // The check-box cell: the mark follows, the check event and the change come.
    EXPECT_TRUE(f.Grid.model()->setData(f.Grid.model()->index(0, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(l[0]->Checked);
    // Still 1 in all, so the space key raised no check event either.
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(changes, 1);
    f.Select({0, 1});
    QTest::keyClick(&f.Grid, Qt::Key_Delete);
    EXPECT_EQ(l.Names(), (std::vector<std::string>{"3", "5", "4"}));
    EXPECT_EQ(f.Grid.model()->rowCount(), 3);
    // After the removal the current cell is on the row that is now first, not on a deleted item.
    EXPECT_EQ(f.View.GetCurrentItem(), l[0]);
}

TEST(ItemListView, HeaderClicksSortAscendingDescendingAscending) {
    TListFixture f;
    TList l({"b.txt", "c.txt", "a.txt"});
    f.View.SetItems(&l.List);
    QHeaderView* header = f.Grid.horizontalHeader();
    f.Grid.show();
    // Clicks the middle of the section, since near its edges a press would start a resize instead.
    const auto click = [&](int section) {
        const int x = header->sectionViewportPosition(section) + header->sectionSize(section) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    };
    click(1);
    EXPECT_EQ(l.Names(), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
    click(1);
    EXPECT_EQ(l.Names(), (std::vector<std::string>{"c.txt", "b.txt", "a.txt"}));
    click(1);
    EXPECT_EQ(l.Names(), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
    // The new-name column does not sort.
    l.List.Move(0, 2);
    // The list has just been put in the order b, c, a, which neither sort direction gives, so any
    // sorting by this click would show.
    click(2);
    EXPECT_EQ(l.Names(), (std::vector<std::string>{"b.txt", "c.txt", "a.txt"}));
    // Rebuilding the columns forgets the sort: the next click sorts ascending.
    click(1);
    f.View.RebuildColumns();
    click(1);
    EXPECT_EQ(l.Names(), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
}

TEST(ItemListView, ColumnWidthsHaveFloors) {
    TListFixture f;
    QHeaderView* header = f.Grid.horizontalHeader();
    header->resizeSection(1, 10);
    EXPECT_EQ(header->sectionSize(1), 50);
    // Section 0 is the check box, so section 1 belongs to column 0. The column stores the raised
    // width and not the 10 asked for.
    EXPECT_EQ(f.Columns[0].Width, 50);
    header->resizeSection(2, 222);
    EXPECT_EQ(f.Columns[1].Width, 222);
    header->resizeSection(0, 80);
    // The check-box section keeps its 22 whatever width is asked for.
    EXPECT_EQ(header->sectionSize(0), 22);
    EXPECT_EQ(f.Grid.verticalHeader()->defaultSectionSize(), 21);
    f.View.SetShowThumbnails(true);
    EXPECT_EQ(f.Grid.verticalHeader()->defaultSectionSize(), 100);
}

TEST(ItemListView, CellColours) {
    TGuiSandbox sandbox;
    // The colours expected below are those of the light scheme, so it is set and applied first.
    TAppGuiHelper::SetDarkMode(false);
    TAppGuiHelper::ApplyColorScheme();
    TList l({"a.txt", "b.txt", "c.txt"});
    l[0]->SetErrorCode(120);
    EXPECT_EQ(CellColor(*l[0], ctFilename).name(), "#ff1b25");
    EXPECT_EQ(CellColor(*l[0], ctPath).name(), "#ff1b25");
    // Tested, new name equal to the old one.
    l[1]->NewName = "b.txt";
    // The item counts as tested only with both a new name and a new path, so each is set before
    // the colour is asked for.
    l[1]->SetNewPath(l[1]->Path());
    EXPECT_EQ(CellColor(*l[1], ctNewFilename).name(), "#808080");
    EXPECT_EQ(CellColor(*l[1], ctFilename), ItemDefaultColor);
    l[2]->NewName = "z.txt";
    l[2]->SetNewPath(l[2]->Path());
    EXPECT_EQ(CellColor(*l[2], ctNewFilename), ItemDefaultColor);
    // Neither 129 nor 115 is painted as an error: they give the note and the warning colour in the
    // new-name column.
    l[2]->SetErrorCode(129);
    EXPECT_EQ(CellColor(*l[2], ctNewFilename), ItemNoteColor);
    l[2]->SetErrorCode(115);
    EXPECT_EQ(CellColor(*l[2], ctNewFilename), ItemWarningColor);
}

TEST(ItemListView, CopyTableAndFind) {
    TListFixture f;
    TList empty({});
    f.View.SetItems(&empty.List);
    EXPECT_EQ(f.View.TableText(0, f.View.ColumnCount() - 1, false), "");
    TList l({"xabcx.txt", "b.txt", "c.txt"});
    f.View.SetItems(&l.List);
    // Each line ends with CR LF, the last one too.
    EXPECT_EQ(f.View.TableText(1, 1, false), "xabcx.txt\r\nb.txt\r\nc.txt\r\n");
    // An empty first value leaves no empty field.
    EXPECT_EQ(f.View.TableText(2, 3, false), "/nowhere/\r\n/nowhere/\r\n/nowhere/\r\n");
    // With true as last argument the text covers only this row. Unlike an empty first value, the
    // empty new name in the middle keeps its tab, so the fields behind it stay in place.
    f.Select({1});
    // Untested: no new name yet, so the line goes on with the path.
    EXPECT_EQ(f.View.TableText(0, f.View.ColumnCount(), true), "b.txt\t\t/nowhere/\tOK\r\n");
    // Case does not count, and -1 searches all columns. The hit becomes the current row.
    EXPECT_TRUE(f.View.FindText("ABC", 0, -1));
    EXPECT_EQ(f.Grid.currentIndex().row(), 0);
    // The search runs from the given row to the end without wrapping round, so the match in row 0
    // is not found, and a miss leaves the current cell alone.
    EXPECT_FALSE(f.View.FindText("ABC", 1, -1));
    EXPECT_EQ(f.Grid.currentIndex().row(), 0);
    EXPECT_FALSE(f.View.FindText("ABC", 0, 3));  // only the path column
}

// ---- Thumbnail grid ------------------------------------------------------------------

TEST(ItemThumbnailGrid, LayoutSelectionAndMoves) {
    TGuiSandbox sandbox;
    QTableView grid;
    grid.setFrameShape(QFrame::NoFrame);
    // A scroll bar would take width from the 400 pixels for which two columns are expected.
    grid.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid.resize(400, 600);
    TItemsThumbnailGridHelper view;
    view.AttachGrid(&grid);
    EXPECT_EQ(view.ColumnCountFor(400), 2);
    // Never less than one column, however narrow the view is.
    EXPECT_EQ(view.ColumnCountFor(100), 1);
    TList empty({});
    view.SetItems(&empty.List);
    // An empty list still has one row of tiles.
    EXPECT_EQ(view.GridRows(), 1);
    TList l({"A", "B", "C", "D", "E"});
    view.SetItems(&l.List);
    grid.show();
    view.Layout();
    EXPECT_EQ(view.GridColumns(), 2);
    // Five items in two columns need three rows, the last one half filled.
    EXPECT_EQ(view.GridRows(), 3);
    EXPECT_EQ(grid.model()->rowCount(), 3);
    // Moving up: selected items that are apart stay apart.
    view.SelectOnly(1);
    // The selection is now B and D with the focus on D. Each goes up one place by itself: B to 0
    // and D to 2.
    view.ToggleSelected(3);
    view.MoveUp(1);
    EXPECT_EQ(l.Names(), (std::vector<std::string>{"B", "A", "D", "C", "E"}));
    EXPECT_EQ(view.FocusIndex, 2);  // follows D
    // Two selected tiles cannot be dragged; one can.
    EXPECT_FALSE(view.CanDrag());
    view.SelectOnly(0);
    EXPECT_TRUE(view.CanDrag());
    // Own tile or the left half of the next: no change; right half of the next: one down.
    for (auto [tile, right] : {std::pair{0, false}, {1, false}}) {
        // The three steps of a drop: the tile and its half give an insert position, DropIndex
        // holds it, and DropSelected moves the item there.
        view.DropIndex = view.DropTarget(tile, right);
        view.DropSelected();
        EXPECT_EQ(l.Names().front(), "B");
        view.SelectOnly(0);
    }
    view.DropIndex = view.DropTarget(1, true);
    // The right half of tile 1 means behind it, so the first tile B changes places with A and the
    // focus goes along to 1.
    view.DropSelected();
    EXPECT_EQ(l.Names(), (std::vector<std::string>{"A", "B", "D", "C", "E"}));
    EXPECT_EQ(view.FocusIndex, 1);
    // Shift+Right from the last tile keeps the focus there.
    view.SelectOnly(4);
    QTest::keyClick(&grid, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(view.FocusIndex, 4);
    // Extends the selection from the last tile to the first, so all five are selected for the
    // table text below.
    QTest::keyClick(&grid, Qt::Key_Home, Qt::ShiftModifier);
    EXPECT_EQ(view.Selection.size(), 5u);
    l[0]->NewName = "new";
    l[0]->SetNewPath(l[0]->Path());
    // The mark has no part in the table text: B is listed like the others.
    l[1]->Checked = false;
    EXPECT_EQ(view.TableText(0, 1, true), "A\tnew\r\nB\t\r\nD\t\r\nC\t\r\nE\t\r\n");
    // Removing drops the removed items from the selection.
    view.RemoveByPattern("D", false);
    // D has to leave the selection together with the list, or the selection would go on naming an
    // item that is no longer there.
    EXPECT_EQ(view.Selection.size(), 4u);
}

// ---- Columns dialog --------------------------------------------------------------------

TEST(ColumnsDialog, OkCancelAndKeptColumns) {
    TGuiSandbox sandbox;
    TColumnList cols = TColumnList::CreateDefaultColumns();
    // A key that nobody has registered stands for a column the dialog does not know. It must come
    // through unharmed.
    cols.Add(TColumn::CreateWithType(ctMetaData, "NoSuchRegisteredKey")).SetWidth(77);
    const TJSON before = cols.SaveToJSON();
    {
        TCustomizeCols d(nullptr);
        d.Columns = &cols;
        d.show();
        // The unknown metadata key stays selected with its width and caption.
        const int at = TCustomizeCols::FindColumnIndex(*d.lstColumns, ctMetaData, "nosuchregisteredkey");
        ASSERT_GE(at, 0);
        EXPECT_EQ(TCustomizeCols::ColumnOf(*d.lstColumns->item(at)).Width, 77);
        // Cancel must throw away even a complete clearing, so the dialog may work only on its own
        // lists until OK.
        d.btnRemoveAll->click();
        d.btnCancel->click();
    }
    EXPECT_EQ(cols.SaveToJSON(), before);
    {
        TCustomizeCols d(nullptr);
        d.Columns = &cols;
        d.show();
        // OK without any change has to give back the very same columns, the unknown key and its
        // width of 77 included.
        d.btnOK->click();
    }
    EXPECT_EQ(cols.SaveToJSON(), before);
    {
        TCustomizeCols d(nullptr);
        d.Columns = &cols;
        d.show();
        d.btnRemoveAll->click();
        EXPECT_EQ(d.lstColumns->count(), 0);
        d.btnOK->click();
    }
    // A list without columns is not possible: the file-name column is put back with its default
    // width.
    EXPECT_EQ(cols.SaveToJSON(), TJSON::parse(R"([{"type": 5, "width": 150}])"));
    {
        // Width typed: 5 becomes 30; an emptied box changes nothing; folders offer no size.
        TCustomizeCols d(nullptr);
        d.Columns = &cols;
        d.ForFiles = false;
        d.show();
        EXPECT_LT(TCustomizeCols::FindColumnIndex(*d.lstUnselected, ctSize, ""), 0);
        EXPECT_LT(TCustomizeCols::FindColumnIndex(*d.lstUnselected, ctExtension, ""), 0);
        d.lstColumns->item(0)->setSelected(true);
        EXPECT_TRUE(d.btnUp->isEnabled());
        d.edtColumnWidth->clear();
        // Typed key by key, so the box handles it as input by the user. 5 is below the smallest
        // width and is stored as 30.
        QTest::keyClicks(d.edtColumnWidth, "5");
        EXPECT_EQ(TCustomizeCols::ColumnOf(*d.lstColumns->item(0)).Width, 30);
        QTest::keyClick(d.edtColumnWidth, Qt::Key_Backspace);
        EXPECT_EQ(TCustomizeCols::ColumnOf(*d.lstColumns->item(0)).Width, 30);
        d.edtColumnWidth->setText("150");
        // The box refuses a fourth digit, so 1500 never comes about.
        QTest::keyClicks(d.edtColumnWidth, "0");
        EXPECT_EQ(d.edtColumnWidth->text(), "150");
        // Path kept, Name removed: Name comes first on OK.
        d.btnDefault->click();
        d.lstColumns->clearSelection();
        d.lstColumns->item(0)->setSelected(true);
        d.btnRemove->click();
        d.btnOK->click();
    }
    // The count must be right before the columns are read by position. Four again means that the
    // removed name column was put back in front of the three others.
    ASSERT_EQ(cols.Count(), 4);
    EXPECT_EQ(cols[0].ColumnType, ctFilename);
    EXPECT_EQ(cols[1].ColumnType, ctNewFilename);
    cols.ClearColumns();
}

// ---- Main window commands ------------------------------------------------------------------

struct TMainFixture {
    // Declared before the window so that the window is destroyed first, while its folders,
    // settings and prompts still exist.
    TGuiSandbox Sandbox;
    std::unique_ptr<TMorvMain> Main;
    TMainFixture() {
        // The file has to be there before Load, and the settings loaded before the window is
        // built, or the window would start with default settings.
        Sandbox.WriteChosenConfig();
        Config().Load();
        Main = std::make_unique<TMorvMain>();
    }
    TItemListCommands& Commands() { return *Main->ListCommands(); }
    // The folder must end in '/'. The files are really written, each with one byte.
    void AddFiles(const std::vector<std::string>& names, const std::string& folder) {
        std::vector<std::string> files;
        for (const std::string& n : names) {
            WriteFile(folder + n, "x");
            files.push_back(folder + n);
        }
        Main->AddFilesAndFolders(files, {});
    }
    // Goes through the file on purpose: the settings are saved and read back, so the result shows
    // what a next start would find.
    TJSON SavedColumns() {
        Config().Save();
        return morv::LoadJSONFile(Sandbox.ConfigFile())["columns.files"];
    }
};

TEST(ItemListCommands, SearchFindsThenNoMoreThenAgainAfterTyping) {
    TMainFixture f;
    f.AddFiles({"a.txt", "b.txt", "xabcx.txt"}, f.Sandbox.Home + "/");
    TItemListCommands& c = f.Commands();
    c.mniSearchClick();
    // isVisibleTo asks whether the panel would show if the window did. The window is never shown
    // here, so isVisible would be false in any case.
    EXPECT_TRUE(c.pnlSearch->isVisibleTo(f.Main.get()));
    f.Main->edtSearch->setText("ABC");
    c.btnSearchClick();
    EXPECT_FALSE(c.lblSearchNoResults->isVisibleTo(f.Main.get()));
    EXPECT_EQ(f.Main->lstItems->currentIndex().row(), 2);
    // Goes on behind the last hit in row 2, so nothing is left to find.
    c.btnSearchClick();
    EXPECT_TRUE(c.lblSearchNoResults->isVisibleTo(f.Main.get()));
    QTest::keyClick(f.Main->edtSearch, Qt::Key_C);
    // The text is "ABC" again, but the editing alone hides the message and lets the next search
    // find row 2 once more.
    QTest::keyClick(f.Main->edtSearch, Qt::Key_Backspace);
    EXPECT_FALSE(c.lblSearchNoResults->isVisibleTo(f.Main.get()));
    QTest::keyClick(f.Main->edtSearch, Qt::Key_Return);
    EXPECT_FALSE(c.lblSearchNoResults->isVisibleTo(f.Main.get()));
    EXPECT_EQ(f.Main->lstItems->currentIndex().row(), 2);
}

TEST(ItemListCommands, ColumnMenuAndDialogKeepConfig) {
    TMainFixture f;
    QMenu* menu = f.Main->PopupColumns;
    // The menu is filled when it is about to open, so the action is looked up anew each time and
    // not kept across two fillings.
    const auto sizeItem = [&]() -> QAction* {
        emit menu->aboutToShow();
        for (QAction* a : menu->actions())
            if (a->text() == QStringLiteral("Size")) return a;
        return nullptr;
    };
    QAction* size = sizeItem();
    ASSERT_NE(size, nullptr);
    EXPECT_FALSE(size->isChecked());
    size->trigger();  // checks it: appended
    TJSON saved = f.SavedColumns();
    ASSERT_EQ(saved.size(), 5u);
    EXPECT_EQ(saved[4]["type"], 9);
    EXPECT_EQ(saved[4]["width"], 150);
    sizeItem()->trigger();  // unchecks it
    EXPECT_EQ(f.SavedColumns().size(), 4u);
    sizeItem()->trigger();
    saved = f.SavedColumns();
    ASSERT_EQ(saved.size(), 5u);
    EXPECT_EQ(saved[4]["type"], 9);
    // Cancel leaves the columns; "<<" then OK keeps only the name.
    const TJSON before = f.SavedColumns();
    // The answer is queued before the command, because the command opens its dialog at once and
    // the script cancels a dialog that finds none waiting.
    f.Sandbox.Prompts.AnswerModal([](QDialog& d) {
        static_cast<TCustomizeCols&>(d).btnRemoveAll->click();
        static_cast<TCustomizeCols&>(d).btnCancel->click();
        return mrCancel;
    });
    f.Commands().mniMoreColumnsClick();
    EXPECT_EQ(morv::LoadJSONFile(f.Sandbox.ConfigFile())["columns.files"], before);
    f.Sandbox.Prompts.AnswerModal([](QDialog& d) {
        static_cast<TCustomizeCols&>(d).btnRemoveAll->click();
        static_cast<TCustomizeCols&>(d).btnOK->click();
        return mrOK;
    });
    f.Commands().mniMoreColumnsClick();
    // Read from the file without a Save by the test, so the command itself must have written the
    // columns.
    EXPECT_EQ(morv::LoadJSONFile(f.Sandbox.ConfigFile())["columns.files"],
              TJSON::parse(R"([{"type": 5, "width": 150}])"));
    // The check-box column and the name.
    EXPECT_EQ(f.Main->lstItems->model()->columnCount(), 2);
    EXPECT_TRUE(f.Sandbox.Prompts.Unexpected.empty());
}

TEST(ItemListCommands, PatternCommandsAndCopyMenu) {
    TMainFixture f;
    f.AddFiles({"a.jpg", "b.png", "c.jpg"}, f.Sandbox.Home + "/");
    TBatchList& items = *f.Main->CurrentItems;
    for (TRenInfo* i : items.Items()) i->Checked = false;
    // The inner function runs only when the dialog opens, long after this call has returned, so it
    // holds copies of the pattern and the flag.
    const auto answer = [&](std::string pattern, bool regex) {
        f.Sandbox.Prompts.AnswerModal([pattern, regex](QDialog& d) {
            // Found by object name, so renaming the field in the dialog would give a null pointer
            // here.
            d.findChild<QLineEdit*>("edtPattern")->setText(ToQ(pattern));
            d.findChild<QCheckBox*>("chkUseRegularExpressions")->setChecked(regex);
            d.accept();
            return mrOK;
        });
    };
    answer("*.jpg", false);
    f.Commands().Action("mniMarkNotMatchingPattern")->trigger();
    EXPECT_EQ(items[0]->Checked, false);
    EXPECT_EQ(items[1]->Checked, true);
    EXPECT_EQ(items[2]->Checked, false);
    // An invalid regular expression: an error box, no mark changed.
    answer("(", true);
    // The script is strictly in order: first the pattern dialog takes its answer, then the error
    // box takes this one.
    f.Sandbox.Prompts.AnswerMessage(mrOK);
    f.Commands().Action("mniMarkByPattern")->trigger();
    EXPECT_EQ(f.Sandbox.Prompts.Texts("message").size(), 1u);
    // Still marked from the step before, while a.jpg is still unmarked: the failed command changed
    // neither.
    EXPECT_EQ(items[1]->Checked, true);
    EXPECT_EQ(items[0]->Checked, false);
    answer("^b", true);
    f.Commands().Action("mniRemoveByPattern")->trigger();
    EXPECT_EQ(items.Count(), 2);
    // Sort by an empty pattern changes nothing.
    answer("", false);
    f.Commands().mniSortByPatternClick();
    EXPECT_EQ(items[0]->Name(), "a");
    // Override without a current item asks nothing.
    f.Commands().mniOverrideNewNameClick();
    // An empty queue shows that each dialog prepared for did come; the check of Unexpected at the
    // end shows that no other one did.
    EXPECT_TRUE(f.Sandbox.Prompts.AllAnswered());
    // Copy is off while the grid is shown.
    f.Commands().mniThumbnailsGridClick();
    // The popup sets the state of its entries when it is about to open. It never opens here, so
    // the signal is sent by hand.
    emit f.Main->PopupList->aboutToShow();
    EXPECT_FALSE(f.Commands().mnCopy->isEnabled());
    EXPECT_EQ(f.Main->CurrentView(), f.Main->ThumbnailView());
    f.Commands().mniThumbnailsOffClick();
    emit f.Main->PopupList->aboutToShow();
    EXPECT_TRUE(f.Commands().mnCopy->isEnabled());
    EXPECT_TRUE(f.Sandbox.Prompts.Unexpected.empty());
}

// The names the window's "Copy > Column" gives after a test run equal what morvc prints.
TEST(ItemListCommands, CopiedNewNamesEqualTheConsole) {
    TMainFixture f;
    const std::string root = std::string(MORV_SOURCE_DIR) + "/examples/";
    TempDir dir;
    std::filesystem::copy(root + "photos", dir.path());
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) files.push_back(e.path().string());
    // The directory gives its files in no fixed order, and both name lists are compared as one
    // text.
    std::sort(files.begin(), files.end());
    f.Main->AddFilesAndFolders(files, {});

    // The window's own test road with the method list loaded.
    f.Main->LoadMethodList(root + "rename.morv", false);
    // A test run renames nothing, so the console program afterwards finds the same files under
    // their old names.
    f.Main->RunBatch(true);

    QTableView* grid = f.Main->lstItems;
    // Found by its English caption, which the sandbox's language makes sure of. The search starts
    // at 1 to skip the check-box column.
    int column = -1;
    for (int c = 1; c < grid->model()->columnCount(); ++c)
        if (grid->model()->headerData(c, Qt::Horizontal).toString() == QStringLiteral("New Filename")) column = c;
    ASSERT_GT(column, 0);
    // The copy command takes the column of the current cell, so it is set to the new names first.
    grid->setCurrentIndex(grid->model()->index(0, column));
    f.Commands().Action("mniListCopyColumn")->trigger();
    const std::string copied = FromQ(QApplication::clipboard()->text());

    const std::string cmd = std::string(MORV_BIN_DIR) + "/morvc -e \"" + root + "rename.morv\" -p \"" + dir.path() +
                            "\" -v 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string expected;
    char line[4096];
    while (fgets(line, sizeof line, p)) {
        std::string s = line;
        const size_t arrow = s.find("\" -> \"");
        // Other lines of the output, and results without a target name, are passed over.
        if (s.rfind("Result: ", 0) != 0 || arrow == std::string::npos) continue;
        // The separator has six characters, so + 6 lands on the first one of the target. From
        // Result: "/t/a.jpg" -> "/t/b.jpg" the path is cut out up to the last quote, and then
        // b.jpg is taken from it.
        std::string target = s.substr(arrow + 6);
        target = target.substr(0, target.rfind('"'));
        expected += target.substr(target.rfind('/') + 1) + "\r\n";
    }
    pclose(p);
    // Without this, two empty texts would count as equal if the console printed no result at all.
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(copied, expected);
}

}  // namespace
