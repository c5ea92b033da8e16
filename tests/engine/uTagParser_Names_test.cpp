/*
 * Checks the tags that build names from an item's path, its place in a batch, and files on disk:
 * name parts, counters, random values, folder data, csv columns, words and file text. Tags that
 * need just one item go through Eval1, while counters go through a TTagRun, whose Eval returns one
 * value per item in item order. A run keeps state between evaluations, such as the counters per
 * folder, the random numbers handed out and the file text last read, so tests begin a new run
 * where they need a fresh start. Counters with an invalid start and file tags that cannot read
 * give empty text and set ErrorCode 116.
 */
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "TagTestUtil.h"
#include "TestUtil.h"
#include "uPreparedTags.h"

using namespace morv;
using morvtest::TTagRun;
using Values = std::vector<std::string>;

namespace {

class NameTagsTest : public ::testing::Test {
protected:
    // Padding, the skipping of unchecked items and the word separators are changed by tests and
    // left that way, so each test depends on this reset.
    void SetUp() override { morvtest::ResetTagState(); }
};

std::string Eval1(const std::string& pattern, TRenInfo& item) { return EvaluateTagPattern(pattern, item, 0); }

TEST_F(NameTagsTest, NameAndExtension) {
    // Only the last dot splits a name, and a leading dot does not count. A folder keeps its full
    // name in <Name>, yet <Ext> still gives the text after its last dot, so summer shows up in
    // both.
    struct {
        const char* Path;
        bool File;
        const char* Name;
        const char* Ext;
    } const cases[] = {
        {"/p/holiday photo.jpg", true, "holiday photo", "jpg"},
        {"/p/a.tar.gz", true, "a.tar", "gz"},
        {"/p/.bashrc", true, ".bashrc", ""},
        {"/p/README", true, "README", ""},
        {"/p/2023.summer", false, "2023.summer", "summer"},
    };
    for (const auto& c : cases) {
        TRenInfo item(c.Path, c.File);
        EXPECT_EQ(Eval1("<Name>", item), c.Name) << c.Path;
        EXPECT_EQ(Eval1("<Ext>", item), c.Ext) << c.Path;
    }
}

TEST_F(NameTagsTest, IncreasingNumbers) {
    TTagRun run(TTagRun::Files(10));
    // The width comes from the run: ten items need two digits, so the first number is 01. A start
    // written as 001 asks for three.
    const Values v = run.Eval("<Inc Nr:1>");
    EXPECT_EQ(v.front(), "01");
    EXPECT_EQ(v[8], "09");
    EXPECT_EQ(v.back(), "10");
    EXPECT_EQ(run.Eval("<Inc Nr:001>").back(), "010");
    EXPECT_EQ(run.Eval("<Inc Nr:001>").front(), "001");
    // This setting also overrides the zeros written in the pattern, so a start of 001 gives a
    // plain 1.
    Config().RenameIncNrZeroPadding = false;
    EXPECT_EQ(run.Eval("<Inc Nr>").front(), "1");
    EXPECT_EQ(run.Eval("<Inc Nr>").back(), "10");
    EXPECT_EQ(run.Eval("<Inc Nr:001>").front(), "1");
}

TEST_F(NameTagsTest, StepsAndDecreasingNumbers) {
    TTagRun run(TTagRun::Files(3));
    Config().RenameIncNrZeroPadding = false;
    // Each value is start + index * step: 10, 10 - 2 and 10 - 4.
    EXPECT_EQ(run.Eval("<Inc Nr:10:-2>"), (Values{"10", "8", "6"}));
    EXPECT_EQ(run.Eval("<Dec Nr>"), (Values{"3", "2", "1"}));
    EXPECT_EQ(run.Eval("<Inc Nr:-1>"), (Values{"-1", "0", "1"}));
    Config().RenameIncNrZeroPadding = true;
    EXPECT_EQ(run.Eval("<Inc Nr:10:-2>"), (Values{"10", "08", "06"}));
    // For <Dec Nr> the start is the number of the last item: the first of three gets 8 + 2 * 1 =
    // 10, and the count goes down to 8.
    EXPECT_EQ(run.Eval("<Dec Nr:8:1>"), (Values{"10", "09", "08"}));
    // The zeros go between the sign and the digits, and the third value is -5 + 2 * 3 = 1.
    EXPECT_EQ(run.Eval("<Inc Nr:-5:3>"), (Values{"-05", "-02", "01"}));
    EXPECT_EQ(run.Eval("<Inc Nr:5:0>"), (Values{"5", "5", "5"}));
}

TEST_F(NameTagsTest, CountersWithInvalidStartOrStepFail) {
    TTagRun run(TTagRun::Files(2));
    // Letters, a fraction and a number that is too large are refused. <Inc Hex> refuses A as well,
    // because its start is read as a decimal number.
    for (const char* p : {"<Inc Nr:x>", "<Inc Nr:1:y>", "<Dec Nr:1.5>", "<Inc Hex:A>", "<Inc Roman::>",
                          "<Inc NrDir:q>", "<Rand:a>", "<Rand Str:x>", "<Inc Nr:99999999999>"}) {
        run.Begin();
        // Only the tag turns empty; the letters around it are pattern text and remain for both
        // items.
        EXPECT_EQ(run.Eval(std::string("a") + p + "b"), (Values{"ab", "ab"})) << p;
        EXPECT_EQ(run[0].ErrorCode, 116) << p;
    }
}

TEST_F(NameTagsTest, LetterHexAndRomanCounters) {
    // With 28 items the letters run past Z. They count like spreadsheet columns: 26 is Z and 27,
    // at index 26, is AA.
    TTagRun run(TTagRun::Files(28));
    const Values alpha = run.Eval("<Inc Alpha>");
    EXPECT_EQ(alpha[0], "A");
    EXPECT_EQ(alpha[1], "B");
    EXPECT_EQ(alpha[25], "Z");
    EXPECT_EQ(alpha[26], "AA");
    // The start text sets the first value and also the letter case.
    EXPECT_EQ(run.Eval("<Inc Alpha:aa>")[0], "aa");
    EXPECT_EQ(run.Eval("<Inc Alpha:aa>")[1], "ab");
    // An empty start means A, so the step of 2 leads to C.
    EXPECT_EQ(run.Eval("<Inc Alpha::2>")[1], "C");
    EXPECT_EQ(run.Eval("<Inc Alpha:B:-1>")[2], "");  // below 1

    TTagRun three(TTagRun::Files(3));
    // The start is a decimal number, 10 being A, and the two characters it is written with set the
    // least width, hence 0A.
    EXPECT_EQ(three.Eval("<Inc Hex:10>"), (Values{"0A", "0B", "0C"}));
    EXPECT_EQ(three.Eval("<Inc Hex:255>"), (Values{"0FF", "100", "101"}));  // at least as wide as the start text
    Config().RenameIncNrZeroPadding = false;
    EXPECT_EQ(three.Eval("<Inc Hex:10>"), (Values{"A", "B", "C"}));

    TTagRun four(TTagRun::Files(4));
    EXPECT_EQ(four.Eval("<Inc Roman>"), (Values{"I", "II", "III", "IV"}));
    // There is no Roman numeral for zero, so that item gets empty text while the count goes on.
    EXPECT_EQ(four.Eval("<Inc Roman:0>"), (Values{"", "I", "II", "III"}));
    EXPECT_EQ(four.Eval("<Inc Roman:1994:1000>")[0], "MCMXCIV");
    // 1994 + 3 * 1000 = 4994, and thousands are written as repeated M even beyond three.
    EXPECT_EQ(four.Eval("<Inc Roman:1994:1000>")[3], "MMMMCMXCIV");
}

TEST_F(NameTagsTest, LargeBatchesNumberAndPadCorrectly) {
    TTagRun run(TTagRun::Files(100000));
    const Values inc = run.Eval("<Inc Nr>");
    EXPECT_EQ(inc[0], "000001");
    // This is item 65536, where a counter of 16 bits would have wrapped to 0.
    EXPECT_EQ(inc[65535], "065536");
    EXPECT_EQ(inc[99999], "100000");
    const Values dec = run.Eval("<Dec Nr>");
    EXPECT_EQ(dec[0], "100000");
    EXPECT_EQ(dec[99999], "000001");
    EXPECT_EQ(run.Eval("<Num Items>")[5], "100000");
    EXPECT_EQ(run.Eval("<Inc Hex>")[99999], "186A0");
    // A set keeps equal texts once, so its size proves that no number was given twice.
    std::set<std::string> unique(inc.begin(), inc.end());
    EXPECT_EQ(unique.size(), 100000u);
}

TEST_F(NameTagsTest, SkipUncheckedItems) {
    TTagRun run(TTagRun::Files(5));
    run[1].Checked = false;
    run[3].Checked = false;
    Config().RenameIncNrSkipUnchecked = true;
    Config().RenameIncNrZeroPadding = false;
    // The run is begun again after Checked and the setting have changed, so that its item count
    // leaves out the two unchecked items: 5 - 2 = 3.
    run.Begin();
    EXPECT_EQ(RunContext().ItemCount(), 3);
    // Unchecked items keep the number of the checked item before them.
    EXPECT_EQ(run.Eval("<Inc Nr>"), (Values{"1", "2", "2", "3", "3"}));
    EXPECT_EQ(run.Eval("<Inc Alpha>"), (Values{"A", "B", "B", "C", "C"}));
    // <Switch> follows the same count: the third checked item has place 2, and 2 % 2 = 0 leads
    // back to a.
    EXPECT_EQ(run.Eval("<Switch:a:b>"), (Values{"a", "b", "b", "a", "a"}));
    // The counter per folder differs from the others: unchecked items get 0 and do not repeat the
    // number before them.
    EXPECT_EQ(run.Eval("<Inc NrDir>"), (Values{"1", "0", "2", "0", "3"}));
    // Counting down mirrors counting up: the checked items get 3, 2, 1.
    EXPECT_EQ(run.Eval("<Dec Nr>"), (Values{"3", "2", "2", "1", "1"}));
}

TEST_F(NameTagsTest, SwitchAndRandom) {
    TTagRun run(TTagRun::Files(5));
    // The texts are used in turn, so index 3 starts over with a.
    EXPECT_EQ(run.Eval("<Switch:a:b:c>"), (Values{"a", "b", "c", "a", "b"}));
    EXPECT_EQ(run.Eval("<Switch>"), (Values{"", "", "", "", ""}));

    TTagRun three(TTagRun::Files(3));
    // Three items draw from three numbers without repeats, so the sorted values must be 1, 2, 3 in
    // whatever order they came. Draws that allowed repeats would pass one round with a chance of 6
    // / 27, but hardly twenty.
    for (int round = 0; round < 20; ++round) {
        three.Begin();  // each run forgets the numbers handed out
        Values v = three.Eval("<Rand:1:3>");
        std::sort(v.begin(), v.end());
        EXPECT_EQ(v, (Values{"1", "2", "3"}));
    }
    // Four items share three numbers, so one has to come twice, but all three must still be used.
    TTagRun four(TTagRun::Files(4));
    Values v = four.Eval("<Rand:1:3>");
    EXPECT_EQ(std::set<std::string>(v.begin(), v.end()).size(), 3u);
    // Numbers are padded to the width of the upper limit: with 100 even a 7 has three characters.
    // Without parameters the width is ten.
    EXPECT_EQ(four.Eval("<Rand:1:100>")[0].size(), 3u);
    EXPECT_EQ(four.Eval("<Rand>")[0].size(), 10u);
    EXPECT_EQ(four.Eval("<Rand:7:7>")[0], "7");

    EXPECT_EQ(four.Eval("<Rand Str:0>")[0], "");
    for (const std::string& s : four.Eval("<Rand Str>")) {
        EXPECT_EQ(s.size(), 8u);
        // The letters run from a to y; a z would fail here.
        EXPECT_EQ(s.find_first_not_of("abcdefghijklmnopqrstuvwxy"), std::string::npos) << s;
    }
    // A negative length falls back to the default of 8, whereas the 0 above is taken as given.
    EXPECT_EQ(four.Eval("<Rand Str:-3>")[0].size(), 8u);
    EXPECT_EQ(four.Eval("<RandStr:3>")[0].size(), 3u);
}

TEST_F(NameTagsTest, NumbersPerFolder) {
    TTagRun run({"/X/a.jpg", "/X/b.jpg", "/Y/c.jpg", "/X/d.jpg", "/x/e.jpg"});
    // Each folder has its own counter, which goes on after items from other folders: d.jpg is the
    // third in /X although c.jpg lies between. Folder names differ by case, so /x starts again at
    // 1.
    EXPECT_EQ(run.Eval("<Inc NrDir>"), (Values{"1", "2", "1", "3", "1"}));
    RunContext().EndRun();  // the counters end with the run
    run.Begin();
    EXPECT_EQ(run.Eval("<Inc NrDir:10:5>"), (Values{"10", "15", "10", "20", "10"}));
    RunContext().EndRun();
    run.Begin();
    // The width comes from the number of files in the folder, not from the five items of the run:
    // 120 has three digits, so 1 becomes 001.
    for (int i = 0; i < 5; ++i) run[i].FilesInDir = 120;
    EXPECT_EQ(run.Eval("<Inc NrDir>")[0], "001");
}

TEST_F(NameTagsTest, FolderNamesAndCounts) {
    TRenInfo item("/Photos/2024/a.jpg", true);
    item.FilesInDir = 7;
    item.DirsInDir = 12;
    EXPECT_EQ(Eval1("<Folder Name>", item), "2024");
    // Level 1 is the item's own folder and 2 the one above it. Negative levels count from the top
    // of the path, so -1 is Photos.
    EXPECT_EQ(Eval1("<Folder Name:2>", item), "Photos");
    // The limits of a 32-bit number are included because negating -2147483648 would overflow that
    // type.
    for (const char* out : {"<Folder Name:-2147483648>", "<Folder Name:2147483647>", "<Folder Name:-3>"})
        EXPECT_EQ(Eval1(out, item), "2024") << out;  // outside the levels: the item's own folder
    EXPECT_EQ(Eval1("<Folder Name:-1>", item), "Photos");
    EXPECT_EQ(Eval1("<Dir Name:x>", item), "2024");
    EXPECT_EQ(Eval1("<DirName:1>", item), "2024");
    // A single digit is a width, so 4 gives 0012 below. A longer text counts by its length, so 10
    // asks for two digits and not for ten.
    EXPECT_EQ(Eval1("<Num Files:10>", item), "07");
    EXPECT_EQ(Eval1("<Num Dirs>", item), "12");
    EXPECT_EQ(Eval1("<NumDirs:4>", item), "0012");
    TTagRun run(TTagRun::Files(3));
    EXPECT_EQ(run.Eval("<Num Items>")[0], "3");
    EXPECT_EQ(run.Eval("<Num Items:00>")[0], "03");
}

TEST_F(NameTagsTest, CsvColumns) {
    TRenInfo item("/p/a.jpg", true);
    EXPECT_EQ(Eval1("<Csv>", item), "");
    // Columns count from 1. Both 0 and a text that is no number give the first column, and a
    // column past the last one is empty.
    item.SetCsvValues({"one", "two"});
    EXPECT_EQ(Eval1("<Csv>", item), "one");
    EXPECT_EQ(Eval1("<Csv:0>", item), "one");
    EXPECT_EQ(Eval1("<Csv:2>", item), "two");
    EXPECT_EQ(Eval1("<Csv:3>", item), "");
    EXPECT_EQ(Eval1("<Csv:upper>", item), "one");  // csv's one parameter is fixed
    EXPECT_EQ(Eval1("<Csv:2:upper>", item), "TWO");
}

TEST_F(NameTagsTest, PartsOfTheNewNameAndWords) {
    TRenInfo item("/p/my holiday photo.jpg", true);
    // NewName differs from the name in the path to show which one a tag reads: <Substr> and
    // <RSubstr> take NewName without its extension, <Word> and <RWord> the item's own name.
    item.NewName = "abcdef.jpg";
    EXPECT_EQ(Eval1("<Substr:1:3>", item), "abc");  // the new name as the methods left it
    EXPECT_EQ(Eval1("<RSubstr:1:2>", item), "ef");
    // The third parameter is where counting begins: 3 + 2 - 1 = 4, and two characters from there
    // are de.
    EXPECT_EQ(Eval1("<Substr:2:2:3>", item), "de");
    EXPECT_EQ(Eval1("<Word:2>", item), "holiday");
    EXPECT_EQ(Eval1("<RWord:1>", item), "photo");
    EXPECT_EQ(Eval1("<Word:1:9>", item), "my holiday photo");
    // The third parameter replaces the separators for this tag: split at o, the second piece of
    // the name is "liday ph".
    EXPECT_EQ(Eval1("<Word:2:1:o>", item), "liday ph");
    // The name holds no underscore, so it is now a single word and there is no second one.
    Config().SetWordSeparators("_");
    EXPECT_EQ(Eval1("<Word:2>", item), "");
}

TEST_F(NameTagsTest, FileContentAndLines) {
    morvtest::TempDir dir;
    const std::string file = dir / "notes.txt";
    // The text starts with a UTF-8 byte order mark and uses all three kinds of line end. <File
    // Line> leaves the mark out, while <File Content> counts raw bytes, so the first word starts
    // at offset 3. The literal is split because the f of first would otherwise be read as part of
    // the hex escape.
    morvtest::WriteFile(file, "\xEF\xBB\xBF" "first line\r\nsecond\rthird\nfourth");
    TRenInfo item(file, true);
    EXPECT_EQ(Eval1("<File Line:1>", item), "first line");
    EXPECT_EQ(Eval1("<File Line:2>", item), "second");
    EXPECT_EQ(Eval1("<File Line:3>", item), "third");
    EXPECT_EQ(Eval1("<File Line:4>", item), "fourth");
    EXPECT_EQ(Eval1("<File Line:5>", item), "");
    EXPECT_EQ(Eval1("<File Line>", item), "");
    EXPECT_EQ(Eval1("<File Content:3:5>", item), "first");
    EXPECT_EQ(Eval1("<File Content:0:0>", item), "");
    // The file has 34 bytes, so 4 are left at offset 30. A read that falls short gives nothing,
    // not the 4 bytes.
    EXPECT_EQ(Eval1("<File Content:30:100>", item), "");  // fewer bytes than asked
    const std::string other = dir / "other.txt";
    morvtest::WriteFile(other, "a\nb\n");
    // The second parameter stays empty so that the path lands in third place, where the file name
    // is expected.
    EXPECT_EQ(Eval1("<File Line:2::" + other + ">", item), "b");
    EXPECT_EQ(Eval1("<File Content:0:1:" + other + ">", item), "a");
    // The three parameters are fixed; a modifier may follow them.
    EXPECT_EQ(Eval1("<File Content:3:5:" + file + ":upper>", item), "FIRST");
    EXPECT_EQ(item.ErrorCode, 100);

    // The last result per item and parameters is kept (one for each of the two tags).
    EXPECT_EQ(Eval1("<File Line:1>", item), "first line");
    EXPECT_EQ(Eval1("<File Content:3:5>", item), "first");
    // The file changes behind the kept results, so the two patterns just evaluated must still give
    // the old text.
    morvtest::WriteFile(file, "changed\n");
    EXPECT_EQ(Eval1("<File Line:1>", item), "first line");
    EXPECT_EQ(Eval1("<File Content:3:5>", item), "first");
    // The added x makes the parameters differ from the kept ones, so the file is read again.
    EXPECT_EQ(Eval1("<FileLine:1:x>", item), "changed");
    EXPECT_EQ(Eval1("<File Content:0:4>", item), "chan");
    EXPECT_EQ(item.ErrorCode, 100);
    // A new run reads the file again.
    morvtest::WriteFile(file, "again\n");
    EXPECT_EQ(Eval1("<FileLine:1:x>", item), "changed");
    // A run without items is enough to drop the kept text.
    RunContext().BeginRun(nullptr, 0, 0);
    EXPECT_EQ(Eval1("<FileLine:1:x>", item), "again");
    // A file name that cannot be opened fails the tag.
    EXPECT_EQ(Eval1("<File Content:0:3:upper>", item), "");
    EXPECT_EQ(item.ErrorCode, 116);

    TRenInfo missing(dir / "missing.txt", true);
    EXPECT_EQ(Eval1("a<File Line:1>", missing), "a");
    EXPECT_EQ(missing.ErrorCode, 116);
    // A second item is needed, since the first already holds 116 and would hide a <File Content>
    // that sets no error.
    TRenInfo missing2(dir / "missing2.txt", true);
    EXPECT_EQ(Eval1("<File Content:0:1>", missing2), "");
    EXPECT_EQ(missing2.ErrorCode, 116);
}

// A folder opens but cannot be read as a file: the file tags fail like for a
// file that does not open.
TEST_F(NameTagsTest, FileTagsFailOnWhatCannotBeRead) {
    morvtest::TempDir dir;
    std::filesystem::create_directories(dir / "sub");
    morvtest::WriteFile(dir / "f.txt", "abc\n");
    const std::string sub = dir / "sub";
    // The folder is reached in two ways, as the item itself and as the file name parameter of an
    // ordinary item, each with both tags.
    struct {
        std::string Path;
        bool File;
        std::string Pattern;
    } const cases[] = {
        {sub, false, "a<File Line:1>b"},
        {sub, false, "a<File Content:0:1>b"},
        {dir / "f.txt", true, "a<File Line:1::" + sub + ">b"},
        {dir / "f.txt", true, "a<File Content:0:1:" + sub + ">b"},
    };
    for (const auto& c : cases) {
        TRenInfo item(c.Path, c.File);
        EXPECT_EQ(Eval1(c.Pattern, item), "ab") << c.Pattern;
        EXPECT_EQ(item.ErrorCode, 116) << c.Pattern;
    }
}

// Only regular files are read: a named pipe would wait for a writer without end, a device
// would give bytes without end. A child process with an alarm shows a hang as a failure.
TEST_F(NameTagsTest, FileTagsReadOnlyRegularFiles) {
    morvtest::TempDir dir;
    const std::string pipe = dir / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    morvtest::WriteFile(dir / "f.txt", "abc\n");
    // The evaluation happens in the child, so a blocked read cannot hang the test program itself;
    // the parent only waits and judges.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(20);
        // Failed gtest checks would stay in the child's memory, so it counts wrong results and
        // returns the count as its exit status. It ends with _exit to skip the exit handlers and
        // unwritten stream buffers it inherited from the parent.
        int wrong = 0;
        for (const std::string& source : {pipe, std::string("/dev/zero")}) {
            for (const std::string& pattern : {"a<File Line:1::" + source + ">b", "a<File Content:0:1000:" + source + ">b"}) {
                TRenInfo item(dir / "f.txt", true);
                // Two sources with two patterns each give at most 4, which fits into the 8 bits of
                // an exit status.
                if (Eval1(pattern, item) != "ab" || item.ErrorCode != 116) ++wrong;
            }
        }
        ::_exit(wrong);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The alarm or a crash ends the child by a signal; WIFEXITED is then false and WTERMSIG tells
    // which signal it was.
    ASSERT_TRUE(WIFEXITED(status)) << "a file tag hung or crashed (signal " << WTERMSIG(status) << ")";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "file tags that read a pipe or a device";
}

TEST_F(NameTagsTest, Subfolders) {
    morvtest::TempDir dir;
    // Created out of order and in mixed case. The tag sorts without regard to case, Alpha before
    // beta, and leaves out .hidden, so there are only three to count.
    for (const char* sub : {"beta", "Alpha", "gamma", ".hidden"})
        std::filesystem::create_directories(dir / sub);
    morvtest::WriteFile(dir / "f.txt", "x");
    TRenInfo item(dir / "f.txt", true);
    EXPECT_EQ(Eval1("<Subfolder>", item), "Alpha");
    EXPECT_EQ(Eval1("<Subfolder:3>", item), "gamma");
    EXPECT_EQ(Eval1("<Subfolder:4>", item), "");
    EXPECT_EQ(Eval1("<Subfolder:0>", item), "");
    // A text picks a folder whose name contains it in any case: ET is found in beta.
    EXPECT_EQ(Eval1("<Subfolder:ET>", item), "beta");
    EXPECT_EQ(Eval1("<Subfolder:zzz>", item), "");
}

}  // namespace
