/*
 * Runs the batch file operations on real files in temporary folders and judges each call by its
 * result and by what is on disk afterwards. A perform call takes the present path and the wanted
 * one; a revert takes the path the item has now and the one it had before. The shared rule is that
 * a refused operation returns false and leaves both sides as they were, while a mode outside the
 * enum raises an exception. The remaining tests cover the mode words, the status codes and the
 * choice of clean and free file names.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <set>
#include <unistd.h>

#include "Exception.h"
#include "StuffBatchMode.h"
#include "TestUtil.h"

using namespace morv;
using morvtest::Exists;
using morvtest::ReadFile;
using morvtest::TempDir;
using morvtest::WriteFile;

namespace {

// Only morv::Exception is caught; any other type passes on to GoogleTest. The marker text makes a
// missing throw show up as a readable mismatch in EXPECT_EQ.
std::string ThrownMessage(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const morv::Exception& e) {
        return e.what();
    }
    return "(nothing thrown)";
}

// Matches none of the three modes. The number comes back in the expected message "Unknown batch
// mode (7)", so both must change together.
const TBatchMode kBadMode = static_cast<TBatchMode>(7);

}  // namespace

TEST(BatchModePerform, NoModeReplacesAnExistingFile) {
    for (TBatchMode mode : {TBatchMode::bmRename, TBatchMode::bmMove, TBatchMode::bmCopy}) {
        // A new folder for each mode, so nothing left by one mode can decide the result of the
        // next.
        TempDir dir;
        WriteFile(dir / "old.txt", "old contents");
        WriteFile(dir / "out/new.txt", "existing");
        EXPECT_FALSE(PerformBatchOperation(mode, dir / "old.txt", dir / "out/new.txt")) << BatchModeToStr(mode);
        // False alone is not enough: a target opened for writing too early would be emptied, and a
        // source removed too early would be lost.
        EXPECT_EQ(ReadFile(dir / "old.txt"), "old contents");
        EXPECT_EQ(ReadFile(dir / "out/new.txt"), "existing");
    }
}

TEST(BatchModePerform, CreatesMissingTargetFolders) {
    TempDir dir;
    WriteFile(dir / "a.txt", "A");
    WriteFile(dir / "b.txt", "B");
    WriteFile(dir / "folder/inner.txt", "I");
    // Neither x nor x/y exists yet. A rename may therefore change the folder as well as the name.
    EXPECT_TRUE(PerformBatchOperation(TBatchMode::bmRename, dir / "a.txt", dir / "x/y/a2.txt"));
    EXPECT_EQ(ReadFile(dir / "x/y/a2.txt"), "A");
    EXPECT_FALSE(Exists(dir / "a.txt"));

    EXPECT_TRUE(PerformBatchOperation(TBatchMode::bmCopy, dir / "b.txt", dir / "copies/b.txt"));
    EXPECT_EQ(ReadFile(dir / "copies/b.txt"), "B");
    EXPECT_EQ(ReadFile(dir / "b.txt"), "B");

    // A folder moves with its contents, and only the parent "moved" has to be made first.
    EXPECT_TRUE(PerformBatchOperation(TBatchMode::bmMove, dir / "folder", dir / "moved/folder"));
    EXPECT_EQ(ReadFile(dir / "moved/folder/inner.txt"), "I");
    EXPECT_FALSE(Exists(dir / "folder"));
}

TEST(BatchModePerform, FailsWhenTheTargetFolderCannotBeMade) {
    TempDir dir;
    WriteFile(dir / "a.txt", "A");
    WriteFile(dir / "blocker", "file in the way");
    // "blocker" is a plain file, so no folder of that name can be made. The failure has to come
    // before the source is touched.
    EXPECT_FALSE(PerformBatchOperation(TBatchMode::bmMove, dir / "a.txt", dir / "blocker/a.txt"));
    EXPECT_EQ(ReadFile(dir / "a.txt"), "A");
    EXPECT_EQ(ReadFile(dir / "blocker"), "file in the way");
}

TEST(BatchModeRevert, RenameAndMoveGoBack) {
    TempDir dir;
    WriteFile(dir / "new/name.txt", "N");
    // orig/sub does not exist, so a revert makes missing folders just as a perform does.
    EXPECT_TRUE(RevertBatchOperation(TBatchMode::bmMove, dir / "new/name.txt", dir / "orig/sub/name.txt"));
    EXPECT_EQ(ReadFile(dir / "orig/sub/name.txt"), "N");
    // The previous name is taken again by now: nothing is replaced.
    WriteFile(dir / "again.txt", "second");
    EXPECT_FALSE(RevertBatchOperation(TBatchMode::bmRename, dir / "again.txt", dir / "orig/sub/name.txt"));
    EXPECT_EQ(ReadFile(dir / "orig/sub/name.txt"), "N");
    EXPECT_EQ(ReadFile(dir / "again.txt"), "second");
}

TEST(BatchModeRevert, CopyIsDeletedOnlyWhileTheOriginalExists) {
    TempDir dir;
    WriteFile(dir / "orig.txt", "O");
    WriteFile(dir / "copy.txt", "O");
    // Undoing a copy means deleting it, not moving it back; the original has to be there with the
    // same contents.
    EXPECT_TRUE(RevertBatchOperation(TBatchMode::bmCopy, dir / "copy.txt", dir / "orig.txt"));
    EXPECT_FALSE(Exists(dir / "copy.txt"));
    EXPECT_TRUE(Exists(dir / "orig.txt"));

    WriteFile(dir / "copy2.txt", "only copy left");
    // deleted.txt was never made, so copy2.txt holds the last version of the data and has to
    // survive the revert.
    EXPECT_FALSE(RevertBatchOperation(TBatchMode::bmCopy, dir / "copy2.txt", dir / "deleted.txt"));
    EXPECT_EQ(ReadFile(dir / "copy2.txt"), "only copy left");
}

TEST(BatchModeRevert, CopyThatIsNoLongerTheCopyIsKept) {
    // Deleting a copy that was edited, replaced, or that is the original itself would lose
    // data: it stays, and the revert fails.
    struct Case {
        const char* what;
        std::function<void(const TempDir&)> change;
        const char* current;  // the copy's path in the journal
    };
    // Each case spoils one condition for deletion. "O" and "X" are both one byte long, so
    // comparing sizes cannot tell them apart, and "./orig.txt" names the original in another
    // spelling, so comparing the path texts cannot either.
    const Case cases[] = {
        {"edited", [](const TempDir& d) { WriteFile(d / "copy.txt", "O and edits"); }, "copy.txt"},
        {"edited, same size", [](const TempDir& d) { WriteFile(d / "copy.txt", "X"); }, "copy.txt"},
        {"replaced by a link",
         [](const TempDir& d) {
             // symlink and link fail when the name is already taken, so the old file has to go
             // first.
             std::filesystem::remove(d / "copy.txt");
             ASSERT_EQ(::symlink((d / "orig.txt").c_str(), (d / "copy.txt").c_str()), 0);
         },
         "copy.txt"},
        {"a second name of the original",
         [](const TempDir& d) {
             std::filesystem::remove(d / "copy.txt");
             ASSERT_EQ(::link((d / "orig.txt").c_str(), (d / "copy.txt").c_str()), 0);
         },
         "copy.txt"},
        {"the original itself", [](const TempDir&) {}, "./orig.txt"},
        {"the original now a link to the copy",
         [](const TempDir& d) {
             std::filesystem::remove(d / "orig.txt");
             // The relative target is looked up from the link's own folder. Deleting copy.txt here
             // would leave orig.txt pointing at nothing.
             ASSERT_EQ(::symlink("copy.txt", (d / "orig.txt").c_str()), 0);
         },
         "copy.txt"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        WriteFile(dir / "orig.txt", "O");
        WriteFile(dir / "copy.txt", "O");
        // Up to here the pair is identical and a revert would delete the copy, so the refusal
        // below comes from this change alone.
        c.change(dir);
        EXPECT_FALSE(RevertBatchOperation(TBatchMode::bmCopy, dir / c.current, dir / "orig.txt")) << c.what;
        EXPECT_TRUE(Exists(dir / c.current)) << c.what;
        // Reading follows links, so this also shows that the data can still be reached through the
        // original name.
        EXPECT_FALSE(ReadFile(dir / "orig.txt").empty()) << c.what;
    }
}

TEST(BatchModePerform, FolderIntoItselfFailsWithoutMakingFolders) {
    for (TBatchMode mode : {TBatchMode::bmRename, TBatchMode::bmMove}) {
        TempDir dir;
        WriteFile(dir / "photos/a.jpg", "jpeg");
        // The check has to come before the missing parents are made, or photos/sub would be left
        // behind after the failure.
        EXPECT_FALSE(PerformBatchOperation(mode, dir / "photos", dir / "photos/sub/deeper/photos"));
        EXPECT_FALSE(Exists(dir / "photos/sub")) << BatchModeToStr(mode);
        EXPECT_EQ(ReadFile(dir / "photos/a.jpg"), "jpeg");
        // and back: a revert into the folder itself
        EXPECT_FALSE(RevertBatchOperation(mode, dir / "photos", dir / "photos/sub/photos"));
        EXPECT_FALSE(Exists(dir / "photos/sub")) << BatchModeToStr(mode);
    }
}

TEST(BatchModeWords, ConversionsAndErrors) {
    struct Case { const char* text; TBatchMode mode; };
    // Words are accepted in any mix of upper and lower case.
    for (const Case& c : {Case{"rename", TBatchMode::bmRename}, Case{"MOVE", TBatchMode::bmMove},
                          Case{"Copy", TBatchMode::bmCopy}, Case{"Rename", TBatchMode::bmRename}})
        EXPECT_EQ(StrToBatchMode(c.text), c.mode) << c.text;
    // Pins the number behind bmMove, so reordering the enum fails here.
    EXPECT_EQ(static_cast<int>(StrToBatchMode("MOVE")), 1);
    for (TBatchMode m : {TBatchMode::bmRename, TBatchMode::bmMove, TBatchMode::bmCopy})
        EXPECT_EQ(StrToBatchMode(BatchModeToStr(m)), m);
    EXPECT_EQ(BatchModeToStr(TBatchMode::bmMove), "Move");
    EXPECT_EQ(BatchModeToDisplayStr(TBatchMode::bmCopy), "Copy");
    EXPECT_EQ(BatchModeToDisplayStr(TBatchMode::bmRename), "Rename");

    // The message shows the word in lower case, and a longer word that merely begins like a mode
    // is refused.
    EXPECT_EQ(ThrownMessage([] { StrToBatchMode("Moving"); }), "Batch mode not recognized (moving)");
    // Blanks are not trimmed before the comparison.
    EXPECT_EQ(ThrownMessage([] { StrToBatchMode(" move"); }), "Batch mode not recognized ( move)");
    EXPECT_EQ(ThrownMessage([] { BatchModeToStr(kBadMode); }), "Unknown batch mode (7)");
    EXPECT_EQ(ThrownMessage([] { BatchModeToDisplayStr(kBadMode); }), "Unknown batch mode (7)");
    // A bad mode raises instead of returning false, which keeps it apart from an operation that
    // failed.
    EXPECT_EQ(ThrownMessage([] { PerformBatchOperation(kBadMode, "/a", "/b"); }), "Unknown batch mode (7)");
    EXPECT_EQ(ThrownMessage([] { RevertBatchOperation(kBadMode, "/a", "/b"); }), "Unknown batch mode (7)");
}

TEST(BatchModeStatusSets, Membership) {
    const std::set<int> ok{100, 115, 122, 125, 127, 128, 129, 130}, note{128, 129, 130};
    // The range runs five codes past the sets at both ends, 95 to 135 around 100 to 130, to catch
    // limits that are too wide. Every code with a note also counts as ok.
    for (int code = 95; code <= 135; ++code) {
        EXPECT_EQ(IsStatusOk(code), ok.count(code) == 1) << code;
        EXPECT_EQ(IsStatusOkWithNote(code), note.count(code) == 1) << code;
    }
}

TEST(BatchModeCleanFileName, Cases) {
    // Control characters go, while blanks and the bytes of UTF-8 letters stay.
    struct Case { std::string in, out; };
    const Case cases[] = {
        {"name...", "name"},
        {"a\tb.txt", "ab.txt"},
        {"name.\t", "name."},  // the dot ends the name only after the tab is gone: it stays
        {"...", ""},
        {"\x01\x1F ok", " ok"},
        {"caf\xC3\xA9.", "caf\xC3\xA9"},
        {"plain.txt", "plain.txt"},
    };
    for (const auto& c : cases) EXPECT_EQ(CleanFileName(c.in), c.out) << c.in;
}

TEST(BatchModeUniqueFileName, NumbersFollowTheBaseName) {
    TempDir dir;
    WriteFile(dir / "photo2.jpg", "x");
    EXPECT_EQ(GetUniqueFileName(dir / "photo.jpg"), dir / "photo.jpg");  // free, though photo2 exists

    WriteFile(dir / "photo.jpg", "x");
    // Numbering starts at 2 and takes the first free number: photo.jpg and photo2.jpg exist, so 3
    // is next.
    EXPECT_EQ(GetUniqueFileName(dir / "photo.jpg"), dir / "photo3.jpg");
    WriteFile(dir / "README", "x");
    EXPECT_EQ(GetUniqueFileName(dir / "README"), dir / "README2");
    WriteFile(dir / ".bashrc", "x");
    // A leading dot starts no extension, so the number goes to the end.
    EXPECT_EQ(GetUniqueFileName(dir / ".bashrc"), dir / ".bashrc2");
    WriteFile(dir / "v1.2/notes", "x");
    // The dot in the folder name v1.2 must not be taken for the start of an extension.
    EXPECT_EQ(GetUniqueFileName(dir / "v1.2/notes"), dir / "v1.2/notes2");
    // A folder takes the name as well.
    ASSERT_EQ(::mkdir((dir / "1700000000.json").c_str(), 0755), 0);
    EXPECT_EQ(GetUniqueFileName(dir / "1700000000.json"), dir / "17000000002.json");
}
