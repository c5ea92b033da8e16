/*
 * Checks the folder scan against real files, links and permissions set up in temporary folders.
 * Natural comparison and wildcard masks are tested first, because the order and choice of the
 * scan's results rest on them. The scan tests mostly go through Scan, which runs FindFilesInFolder
 * and cuts the folder's path off the results, so the expected lists hold short names in exact
 * order. What the scan could not use is gathered in a TScanProblems list, whose messages are
 * checked as well. The item count test works on a cache that outlives single calls and has to
 * clear it first.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>

#include "Exception.h"
#include "StuffScan.h"
#include "TestUtil.h"

using namespace morv;
using morvtest::TempDir;
using morvtest::WriteFile;

namespace {

// File names (relative to the folder) of a scan result, in order.
std::vector<std::string> Relative(const TempDir& dir, const std::vector<std::string>& paths) {
    std::vector<std::string> out;
    for (const auto& p : paths) {
        // A backward search from index 0 can match at the very start alone, so this tests for a
        // prefix. It is an EXPECT because an ASSERT cannot stand in a function that returns a
        // value.
        EXPECT_EQ(p.rfind(dir.path() + "/", 0), 0u) << p;
        // The extra 1 skips the '/' behind the folder path. A doubled separator in a result would
        // leave a '/' in front of the name and fail the comparison.
        out.push_back(p.substr(dir.path().size() + 1));
    }
    return out;
}

// Runs one scan into an empty list. Problems are dropped unless the caller passes a list for them,
// so a test that passes none does not see messages about skipped entries.
std::vector<std::string> Scan(const TempDir& dir, bool recurse, const std::vector<std::string>& masks,
                              const std::string& regex = "", bool invert = false,
                              TScanProblems* problems = nullptr) {
    std::vector<std::string> result;
    TScanProblems own;
    FindFilesInFolder(dir.path(), recurse, result, masks, regex, invert, problems ? problems : &own);
    return Relative(dir, result);
}

// Makes one level: the parent has to exist and the folder must not, or mkdir fails. A failing
// ASSERT leaves this helper, not the test that called it.
void MakeDir(const std::string& path) { ASSERT_EQ(::mkdir(path.c_str(), 0755), 0) << path; }

// Finds the message wherever it stands, so a test need not rely on the order in which problems
// were met. An empty list gives false.
bool AnyContains(const TScanProblems& problems, const std::string& part) {
    return std::any_of(problems.begin(), problems.end(),
                       [&](const std::string& p) { return p.find(part) != std::string::npos; });
}

using List = std::vector<std::string>;

}  // namespace

// Names are split at the first run of digits. If the texts before it are the same and both runs
// fit in 64 bits, the numbers decide, and equal numbers leave it to the rests; otherwise the names
// are compared plainly. For "a1b2" and "a1b10", a and 1 are equal, then b is equal and 2 is less
// than 10.
TEST(ScanNaturalCompare, Cases) {
    struct Case { const char* a; const char* b; int sign; };
    const Case cases[] = {
        {"file9.jpg", "file10.jpg", -1},
        {"img 9", "img 10", -1},
        {"IMG 10", "img 9", -1},      // prefixes differ in case: plain comparison
        {"File1.jpg", "file9.jpg", -1},
        {"a1b2", "a1b10", -1},        // equal numbers: the rests decide
        {"a007b", "a7b", 0},
        {"abc", "ABC", 0},            // plain comparison folds ASCII letters
        {"abc", "abcd", -1},
        {"x2", "y1", -1},             // digits at the same place, prefixes differ
        {"ab1", "a1", 1},             // digits at different places: plain
        {"abc", "ab1", 1},            // no digit in the first text: plain ('c' > '1')
        {"ab0", "ab", 1},             // no digit in the second text: plain (longer is greater)
        {"_a", "Za", 1},              // '_' (95) above 'Z' (90)
        {"f12345678901234567890", "f9", -1},  // 20 digits: no number, plain ('1' < '9')
        {"f9999999999999999999", "f9", 1},    // 19 digits above the 64-bit range: plain
        {"f9223372036854775807", "f9223372036854775806", 1},
        {"\xC3\xA9" "2", "\xC3\xA9" "10", -1},
    };
    for (const auto& c : cases) {
        // Both directions are run because sorting needs a consistent order: if a comes before b,
        // then b has to come after a.
        int r = NaturalCompare(c.a, c.b), back = NaturalCompare(c.b, c.a);
        // Reduces the result to -1, 0 or 1, since its sign is what matters: -8 becomes 0 - 1 = -1.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
        EXPECT_EQ((back > 0) - (back < 0), -c.sign) << c.b << " vs " << c.a;
    }
    List list{"b", "a10", "a9"};
    // This form takes positions in the list: item 2 is "a9" and item 1 is "a10", so the result is
    // negative.
    EXPECT_LT(NaturalCompareListItems(list, 2, 1), 0);
}

// A '*' may have to try several places: for "*abd" on "abcabd" the first "ab" is followed by c, so
// the match is found at the second. In brackets, ']' is a member when it comes first and '-' when
// it comes last, and a '[' that is not closed stands for itself. A backslash stands for itself too
// and does not escape the '*' behind it.
TEST(ScanMasks, WildcardRules) {
    struct Case { const char* name; const char* mask; bool match; };
    const Case cases[] = {
        {"photo.JPG", "*.jpg", true}, {"photo.jpg", "*.JPG", true},  {"photo.jpeg", "*.jpg", false},
        {"a.txt", "?.txt", true},     {"ab.txt", "?.txt", false},    {"", "*", true},
        {"b1", "[abc]1", true},       {"d1", "[a-c]1", false},       {"d1", "[!a-c]1", true},
        {"B1", "[a-c]1", true},       {"a*b", "a\\*b", false},       {"a\\xb", "a\\*b", true},
        {"x.tar.gz", "*.gz", true},   {"x.tar.gz", "*.tar", false},
        {"abcabd", "*abd", true},     {"aXbXc", "a*b*c", true},      {"ab", "a*b*c", false},
        {"a[b", "a[b", true},         {"]", "[]]", true},            {"-", "[a-]", true},
        {"y", "[!]x]", true},         {"x", "[!]x]", false},         {"^", "[^a]", true},
    };
    for (const auto& c : cases) EXPECT_EQ(MatchesMask(c.name, c.mask), c.match) << c.name << " ~ " << c.mask;
}

// The programs never set a locale, so this runs as they do: '?' is one character, not one
// byte, and case is ignored beyond ASCII too.
TEST(ScanMasks, CharactersBeyondAscii) {
    struct Case { const char* name; const char* mask; bool match; };
    // Brackets compare whole characters as well: É fits the set [éx], although the two letters
    // differ in their second byte.
    const Case cases[] = {
        {"\xC3\xA9.txt", "?.txt", true},                       // é is one character
        {"\xC3\xA9.txt", "??.txt", false},
        {"\xE2\x82\xAC" "1", "?1", true},                      // € (three bytes)
        {"\xC3\x89T\xC3\x89.JPG", "\xC3\xA9t\xC3\xA9.jpg", true},  // ÉTÉ ~ été
        {"\xC3\xA9", "[\xC3\xA9x]", true},
        {"\xC3\x89", "[\xC3\xA9x]", true},
        {"\xC3\xA9", "[!\xC3\xA9x]", false},
        {"\xD0\x9F\xD1\x80\xD0\xB8.txt", "\xD0\xBF\xD0\xA0\xD0\x98.*", true},  // Cyrillic case
        {"b1", "[a-c]1", true},
    };
    for (const auto& c : cases) EXPECT_EQ(MatchesMask(c.name, c.mask), c.match) << c.name << " ~ " << c.mask;

    TempDir dir;
    for (const char* n : {"\xC3\xA9.txt", "ab.txt", "\xC3\x89t\xC3\xA9.TXT"}) WriteFile(dir / n, "x");
    // "ab.txt" has two characters before the dot and "Été.TXT" has three, so neither fits a single
    // '?'.
    EXPECT_EQ(Scan(dir, false, {"?.txt"}), (List{"\xC3\xA9.txt"}));
    // É comes before é because the plain comparison folds ASCII letters and takes other bytes by
    // value: after the same first byte, 0x89 is less than 0xA9.
    EXPECT_EQ(Scan(dir, false, {"\xC3\xA9*"}), (List{"\xC3\x89t\xC3\xA9.TXT", "\xC3\xA9.txt"}));
}

TEST(ScanFindFiles, MasksAndNamesWithoutExtension) {
    TempDir dir;
    for (const char* n : {"README", "notes.txt", "Photo.JPG", "archive.tar.gz"}) WriteFile(dir / n, "x");
    // README has no dot and is found all the same, so "*.*" takes any name here.
    EXPECT_EQ(Scan(dir, false, {"*.*"}), (List{"archive.tar.gz", "notes.txt", "Photo.JPG", "README"}));
    EXPECT_EQ(Scan(dir, false, {"*.txt"}), (List{"notes.txt"}));
    // One fitting mask is enough, and the result is in name order, not in the order of the masks.
    EXPECT_EQ(Scan(dir, false, {"*.jpg", "*.gz"}), (List{"archive.tar.gz", "Photo.JPG"}));
    // A mask that ends in a dot finds the name without an extension.
    EXPECT_EQ(Scan(dir, false, {"README."}), (List{"README"}));
    // An empty mask list means no files, not all files.
    EXPECT_EQ(Scan(dir, false, {}), List{});
    List one;
    FindFilesInFolderMask(dir.path(), false, one, "*.txt");
    EXPECT_EQ(Relative(dir, one), (List{"notes.txt"}));
}

TEST(ScanFindFiles, NaturalOrderOfTheFolder) {
    TempDir dir;
    for (const char* n : {"file10.jpg", "file9.jpg", "File1.jpg", "file100.jpg", "a.jpg"}) WriteFile(dir / n, "x");
    // "File1" differs in case from the other prefixes, so it is placed by plain comparison: '1' is
    // less than '9', and against file10 its '.' is less than '0'. Among the names with the same
    // prefix, 9, 10 and 100 are compared as numbers.
    EXPECT_EQ(Scan(dir, false, {"*"}), (List{"a.jpg", "File1.jpg", "file9.jpg", "file10.jpg", "file100.jpg"}));
    EXPECT_EQ(FirstFileInFolder(dir.path()), dir / "a.jpg");

    // The comparison runs over the full paths: digits in the folder part count as well.
    for (const char* n : {"2023/f10", "2023/f9", "n12345678901234567890/f10", "n12345678901234567890/f9"})
        WriteFile(dir / n, "x");
    List sub;
    FindFilesInFolder(dir / "2023", false, sub, {"*"});
    EXPECT_EQ(Relative(dir, sub), (List{"2023/f9", "2023/f10"}));
    sub.clear();
    FindFilesInFolder(dir / "n12345678901234567890", false, sub, {"*"});  // no number: plain comparison
    // The 20 digits in the folder's name turn the whole comparison into a plain one, so f10
    // precedes f9 because '1' is less than '9'.
    EXPECT_EQ(Relative(dir, sub), (List{"n12345678901234567890/f10", "n12345678901234567890/f9"}));
    TempDir empty;
    // A subfolder is not a file, so this folder has no first file and the result is empty.
    MakeDir(empty / "only-a-folder");
    EXPECT_EQ(FirstFileInFolder(empty.path()), "");
}

TEST(ScanFindFiles, OwnFilesBeforeSubfoldersEachFolderOnce) {
    TempDir dir;
    WriteFile(dir / "z.txt", "x");
    WriteFile(dir / "a/a1.txt", "x");
    WriteFile(dir / "a/deep/d.txt", "x");
    WriteFile(dir / "B/b.txt", "x");
    WriteFile(dir / "c/c.txt", "x");
    // Links back up the tree are not followed, so nothing is found twice.
    ASSERT_EQ(::symlink("..", (dir / "a/up").c_str()), 0);
    // This link holds an absolute path and a/up a relative one, so both ways back to the top are
    // covered. If they were followed, the recursion would meet the same folders again.
    ASSERT_EQ(::symlink(dir.path().c_str(), (dir / "c/root").c_str()), 0);
    // z.txt leads although a sorts before z, because files of the folder itself precede those
    // below it. The subfolders then follow in the order a, B, c, without regard to case.
    EXPECT_EQ(Scan(dir, true, {"*"}), (List{"z.txt", "a/a1.txt", "a/deep/d.txt", "B/b.txt", "c/c.txt"}));
    EXPECT_EQ(Scan(dir, false, {"*"}), (List{"z.txt"}));
}

TEST(ScanFindFiles, HiddenShortcutsLinksAndSpecialFilesAreLeftOut) {
    TempDir dir;
    WriteFile(dir / "visible.txt", "x");
    WriteFile(dir / ".hidden.txt", "x");
    // inside.txt has no leading dot itself; it stays out because a hidden folder is not entered.
    WriteFile(dir / ".secret/inside.txt", "x");
    WriteFile(dir / "link.LNK", "x");
    WriteFile(dir / "shortcut.lnk/inside.txt", "x");  // a real folder with that name is still scanned
    WriteFile(dir / "target/t.txt", "x");
    // A link to a file is listed under the link's own name. The link to a folder in the next line
    // is not entered, so t.txt turns up just once.
    ASSERT_EQ(::symlink("visible.txt", (dir / "to-file.txt").c_str()), 0);
    ASSERT_EQ(::symlink("target", (dir / "to-folder").c_str()), 0);
    // This name and pipe.txt below fit the mask "*", so it is their kind that keeps them out: one
    // link has no target, and a FIFO is not a regular file.
    ASSERT_EQ(::symlink("missing", (dir / "broken.txt").c_str()), 0);
    ASSERT_EQ(::mkfifo((dir / "pipe.txt").c_str(), 0644), 0);
    EXPECT_EQ(Scan(dir, true, {"*"}), (List{"to-file.txt", "visible.txt", "shortcut.lnk/inside.txt", "target/t.txt"}));
}

TEST(ScanFindFiles, RegularExpressionFilter) {
    TempDir dir;
    for (const char* n : {"IMG_001.jpg", "img_002.jpg", "scan.jpg", "IMG_003.png"}) WriteFile(dir / n, "x");
    // Case-insensitive, tested only after a mask matched, on the name alone.
    EXPECT_EQ(Scan(dir, false, {"*.jpg"}, "^img_\\d+"), (List{"IMG_001.jpg", "img_002.jpg"}));
    // Inverting turns round the expression, not the mask: IMG_003.png still has to pass "*.jpg"
    // and stays out.
    EXPECT_EQ(Scan(dir, false, {"*.jpg"}, "^img_\\d+", true), (List{"scan.jpg"}));
    EXPECT_EQ(Scan(dir, false, {"*"}, "morvtest"), List{});  // the folder's name is not searched
    std::vector<std::string> out;
    // An unclosed bracket makes the expression invalid, which raises an exception instead of
    // giving an empty result.
    EXPECT_THROW(FindFilesInFolder(dir.path(), false, out, {"*"}, "([a-z"), morv::Exception);
}

TEST(ScanFindFiles, NamesThatAreNotUtf8AreReportedAndSkipped) {
    TempDir dir;
    WriteFile(dir / "good.txt", "x");
    // The byte 0xFF cannot occur in UTF-8. The message shows it as the four characters \xFF, which
    // keeps the report readable as text.
    WriteFile(dir / "bad\xFF.txt", "x");
    WriteFile(dir / "latin\xE9/inside.txt", "x");
    WriteFile(dir / "sub/ok.txt", "x");
    TScanProblems problems;
    EXPECT_EQ(Scan(dir, true, {"*"}, "", false, &problems), (List{"good.txt", "sub/ok.txt"}));
    // Two and not three: the folder is skipped as a whole, so inside.txt gets no message of its
    // own. The size is an ASSERT because problems[0] is read below.
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_TRUE(AnyContains(problems, "not valid UTF-8: " + dir.path() + "/bad\\xFF.txt")) << problems[0];
    EXPECT_TRUE(AnyContains(problems, dir.path() + "/latin\\xE9"));

    List folders;
    // Emptied so that the message checked below must come from ListSubFolders and not from the
    // scan before.
    problems.clear();
    ListSubFolders(dir.path(), folders, true, &problems);
    EXPECT_EQ(Relative(dir, folders), (List{"sub"}));
    EXPECT_TRUE(AnyContains(problems, dir.path() + "/latin\\xE9"));
}

TEST(ScanFindFiles, UnreadableFolderIsReportedAndTheScanGoesOn) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not block reads for root";
    TempDir dir;
    WriteFile(dir / "a/one.txt", "x");
    WriteFile(dir / "locked/hidden-by-mode.txt", "x");
    WriteFile(dir / "z/two.txt", "x");
    // Mode 0 takes away the right to read this folder, and the last line of the test gives it
    // back. It sorts between a and z, so finding two.txt shows that the scan went on after the
    // failure.
    ASSERT_EQ(::chmod((dir / "locked").c_str(), 0), 0);
    TScanProblems problems;
    EXPECT_EQ(Scan(dir, true, {"*"}, "", false, &problems), (List{"a/one.txt", "z/two.txt"}));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], "Could not read folder: " + dir.path() + "/locked (Permission denied)");
    ::chmod((dir / "locked").c_str(), 0755);
}

TEST(ScanFindFiles, MissingFolderGivesNothingAndNoProblem) {
    TempDir dir;
    TScanProblems problems;
    List out;
    FindFilesInFolder(dir / "missing", true, out, {"*"}, "", false, &problems);
    // Both calls get the same lists, so the checks below fail if either one adds something. A
    // missing folder is thus passed over in silence, while a locked one is reported.
    ListSubFolders(dir / "missing", out, true, &problems);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(problems.empty());
}

TEST(ScanSubFolders, DepthFirstParentBeforeChildren) {
    TempDir dir;
    // create_directories returns true when it made a new folder, so "a/a1" still passes although a
    // exists by then.
    for (const char* d : {"b/b2", "a/a2/a3", "a/a1", "C", ".hidden/x"}) ASSERT_TRUE(std::filesystem::create_directories(dir / d));
    WriteFile(dir / "file.txt", "x");
    ASSERT_EQ(::symlink("a", (dir / "link-to-a").c_str()), 0);

    List all;
    ListSubFolders(dir.path(), all, true);
    // A parent stands before what lies under it, and its whole branch ends before the next folder
    // begins. The hidden folder and its child are missing, and so is the link.
    EXPECT_EQ(Relative(dir, all), (List{"a", "a/a1", "a/a2", "a/a2/a3", "b", "b/b2", "C"}));
    List top;
    // The trailing '/' must not be doubled in the results, or Relative would return "/a" in place
    // of "a".
    ListSubFolders(dir.path() + "/", top, false);
    EXPECT_EQ(Relative(dir, top), (List{"a", "b", "C"}));
    List names;
    ListSubFolderNames(dir / "a", names);
    // These are bare names without a path, and of direct subfolders alone, so a3 does not appear.
    EXPECT_EQ(names, (List{"a1", "a2"}));
}

TEST(ScanItemCount, CountsAndCache) {
    TempDir dir;
    WriteFile(dir / "one.txt", "x");
    WriteFile(dir / "two", "x");
    WriteFile(dir / ".hidden", "x");
    WriteFile(dir / "sub/inner.txt", "x");
    MakeDir(dir / ".hiddendir");
    ASSERT_EQ(::symlink("one.txt", (dir / "link").c_str()), 0);
    // Counts one level by the rules of the scan: one.txt, two and the link to a file make 3, and
    // sub is the one folder. Hidden entries and inner.txt are left out.
    TItemCount c = CountFolderItems(dir.path());
    EXPECT_EQ(c.Files, 3);
    EXPECT_EQ(c.SubFolders, 1);

    // Entries left by earlier calls would spoil the size check below.
    ClearItemCountCache();
    EXPECT_EQ(CachedFolderItemCount(dir.path() + "/").Files, 3);
    WriteFile(dir / "three.txt", "x");
    // The new file is not noticed, since an entry stays as it was counted until the cache is
    // cleared.
    EXPECT_EQ(CachedFolderItemCount(dir.path()).Files, 3);  // same key with or without separator
    EXPECT_EQ(ItemCountCache().size(), 1u);
    ClearItemCountCache();
    EXPECT_TRUE(ItemCountCache().empty());
    // Now the folder is counted afresh, and three.txt brings the 3 up to 4.
    EXPECT_EQ(CachedFolderItemCount(dir.path()).Files, 4);
}

TEST(ScanHiddenAndShortcut, Names) {
    TempDir dir;
    WriteFile(dir / ".bashrc", "x");
    WriteFile(dir / "plain", "x");
    EXPECT_TRUE(IsHiddenFile(dir / ".bashrc"));
    EXPECT_FALSE(IsHiddenFile(dir / "plain"));
    EXPECT_FALSE(IsHiddenFile(dir.path() + "/"));
    // A path that does not exist counts as hidden although its name has no leading dot, so code
    // that skips hidden files skips it too.
    EXPECT_TRUE(IsHiddenFile(dir / "missing"));
    EXPECT_TRUE(IsShortcutFile("Desktop.LNK"));
    EXPECT_TRUE(IsShortcutFile("a.lnk"));
    // The ending has to stand at the very end of the name, and its dot belongs to it, as the next
    // check shows.
    EXPECT_FALSE(IsShortcutFile("a.lnk.txt"));
    EXPECT_FALSE(IsShortcutFile("lnk"));
}
