// The user's guide (docs/guide.md) against the program: every morvc run it shows gives the
// output it shows, every method example does what its line says, every method list of
// examples/ is shown, and the tag table names exactly the registered tags.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "BatchMethodRegistry.h"
#include "ConsoleTestUtil.h"
#include "uTagParser.h"

using namespace morvtest;
namespace fs = std::filesystem;

namespace {

// The tests here read the guide and the man page as data, so a change to the text or to the
// program that parts them fails. Small parsers pull fenced blocks, command lines and marked tables
// out of the guide's lines; the tests run morvc with what they find and compare the results, or
// compare names with the registries. Since a parser that finds nothing would let a loop pass
// without a check, the tests also demand minimum counts, exact counts or non-empty sets. Markers,
// fence labels and row layouts in the guide are therefore part of the contract.
const std::string kCheckout = "/path/to/morvane";

std::string GuideText() { return ReadFile(std::string(MORV_SOURCE_DIR) + "/docs/guide.md"); }

std::vector<std::string> GuideLines() { return TMorvcResult::SplitLines(GuideText()); }

// One fenced block of the guide: its info string, its lines and the index of the line after it.
struct TBlock {
    std::string Info;
    std::vector<std::string> Lines;
    // For a block that is never closed this is one past the line count, so compare it with the
    // size before using it as an index.
    size_t Next = 0;
};

std::vector<TBlock> FencedBlocks(const std::vector<std::string>& lines) {
    std::vector<TBlock> blocks;
    for (size_t i = 0; i < lines.size(); ++i) {
        // Only a fence at the very start of a line counts; an indented one is ordinary text.
        if (lines[i].rfind("```", 0) != 0) continue;
        TBlock b;
        b.Info = lines[i].substr(3);
        size_t j = i + 1;
        for (; j < lines.size() && lines[j].rfind("```", 0) != 0; ++j) b.Lines.push_back(lines[j]);
        b.Next = j + 1;
        blocks.push_back(b);
        // Leaves i on the closing fence, which the loop then steps over; otherwise that fence
        // would open a new block.
        i = j;
    }
    return blocks;
}

// A command line split at blanks; double quotes group.
std::vector<std::string> SplitCommand(const std::string& text) {
    std::vector<std::string> args;
    std::string cur;
    // any tells an empty quoted argument from a run of blanks: a "" b gives three arguments, while
    // a and b with two blanks between them give two.
    bool quoted = false, any = false;
    for (char c : text) {
        if (c == '"') {
            // The quotes themselves are dropped and may stand inside a word: x"a b"y becomes xa
            // by. There is no escape for a quote.
            quoted = !quoted;
            any = true;
        } else if (c == ' ' && !quoted) {
            if (any) args.push_back(cur);
            cur.clear();
            any = false;
        } else {
            cur += c;
            any = true;
        }
    }
    if (any) args.push_back(cur);
    return args;
}

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. from must not be empty, as it would match at every position without end.
void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
    for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size())) s.replace(p, from.size(), to);
}

// The date and time of the first line, which changes with every run.
std::string WithoutRunTime(const std::string& line) {
    static const std::regex kTime(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})");
    return std::regex_replace(line, kTime, "<run time>");
}

class GuideTest : public TConsoleTest {
protected:
    // A copy of examples/ below the root with the example folders made by its script, so
    // the guide's relative paths work from the root.
    void MakeExamples() {
        const std::string src = std::string(MORV_SOURCE_DIR) + "/examples";
        fs::copy(src, Path("examples"), fs::copy_options::recursive);
        // The script comes from the source tree but gets the copy as its argument. The single
        // quotes keep paths with blanks whole.
        const std::string cmd = "'" + src + "/make-examples.sh' '" + Path("examples") + "' >/dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
};

TEST_F(GuideTest, EveryRunShownGivesTheOutputShown) {
    MakeExamples();
    std::set<std::string> listsRun;
    int runs = 0;
    for (const TBlock& b : FencedBlocks(GuideLines())) {
        // A block counts only if its first line is the command; all lines after it are the
        // expected output, so a block can show just one run.
        if (b.Info != "console" || b.Lines.empty() || b.Lines[0].rfind("$ morvc ", 0) != 0) continue;
        ++runs;
        const std::vector<std::string> args = SplitCommand(b.Lines[0].substr(8));
        // Stopping one short of the end keeps args[i + 1] in range. Only the file name is kept, to
        // match the folder listing below.
        for (size_t i = 0; i + 1 < args.size(); ++i)
            if (args[i] == "-e") listsRun.insert(fs::path(args[i + 1]).filename().string());
        std::string out = Run(args).Out;
        // The guide shows a fixed checkout path where the run prints the temporary root.
        ReplaceAll(out, root_.path(), kCheckout);
        std::vector<std::string> got = TMorvcResult::SplitLines(out);
        // Trailing empty lines are dropped from the program's output but not from the block, so a
        // block that ends in an empty line does not match.
        std::vector<std::string> want(b.Lines.begin() + 1, b.Lines.end());
        // Only the first line is masked, on both sides; a time in a later line must match as it
        // stands.
        if (!got.empty()) got[0] = WithoutRunTime(got[0]);
        if (!want.empty()) want[0] = WithoutRunTime(want[0]);
        while (!got.empty() && got.back().empty()) got.pop_back();
        EXPECT_EQ(got, want) << b.Lines[0];
    }
    // Without a lower limit the test would pass with no comparison made, for instance after the
    // fence label changed.
    EXPECT_GE(runs, 7);
    for (const auto& e : fs::directory_iterator(std::string(MORV_SOURCE_DIR) + "/examples"))
        if (e.path().extension() == ".morv")
            EXPECT_TRUE(listsRun.count(e.path().filename().string())) << e.path() << " is not shown in the guide";
}

// A method example: a json block with one method object, then lines "`old` → `new`".
TEST_F(GuideTest, EveryMethodExampleDoesWhatItsLineSays) {
    // Kept in a variable because Next of each block is an index into these same lines.
    const std::vector<std::string> lines = GuideLines();
    static const std::regex kPair("^`([^`]+)` → `([^`]+)`$");
    std::set<std::string> kinds;
    int n = 0;
    for (const TBlock& b : FencedBlocks(lines)) {
        // The methodname key has to open the block's first line, or the block is passed over as
        // some other JSON.
        if (b.Info != "json" || b.Lines.empty() || b.Lines[0].rfind("{\"methodname\"", 0) != 0) continue;
        std::string text;
        for (const std::string& l : b.Lines) text += l + "\n";
        const ordered_json method = ordered_json::parse(text);
        kinds.insert(method.at("methodname").get<std::string>());

        std::vector<std::pair<std::string, std::string>> pairs;
        size_t i = b.Next;
        while (i < lines.size() && lines[i].empty()) ++i;
        // Takes consecutive pair lines and ends at the first line of another form, so an empty
        // line between two pairs cuts off the second.
        for (std::smatch m; i < lines.size() && std::regex_match(lines[i], m, kPair); ++i) pairs.emplace_back(m[1], m[2]);
        ASSERT_FALSE(pairs.empty()) << "no `old` → `new` line after " << b.Lines[0];

        // Each example gets its own folder, kind1, kind2 and so on, so equal file names in two
        // examples do not meet. n is raised here and reused for the list's name.
        const std::string dir = Path("kind" + std::to_string(++n));
        // The files are empty, so a guide example can only show methods that work without file
        // contents.
        for (const auto& p : pairs) WriteFile(dir + "/" + p.first, "");
        WriteMethodList(Path("kind" + std::to_string(n) + ".morv"), {method});
        const TMorvcResult r = Run({"-v", "-e", Path("kind" + std::to_string(n) + ".morv"), "-p", dir});
        const std::vector<std::string> results = r.ResultLines();
        for (const auto& p : pairs) {
            const std::string tail = "\"" + dir + "/" + p.first + "\" -> \"" + dir + "/" + p.second + "\"";
            // The line must start with an OK result and end in the pair; the order of the lines
            // does not matter. The size is tested first because the unsigned subtraction would
            // wrap for a shorter line.
            const bool found = std::any_of(results.begin(), results.end(), [&](const std::string& l) {
                return l.rfind("Result: OK", 0) == 0 && l.size() >= tail.size() &&
                       l.compare(l.size() - tail.size(), tail.size(), tail) == 0;
            });
            EXPECT_TRUE(found) << b.Lines[0] << "\n" << p.first << " -> " << p.second << "\n" << r.Out;
        }
    }
    // Works in the other direction: a newly registered method kind fails here until the guide has
    // an example of it.
    for (const auto& kind : morv::BatchMethodKinds())
        EXPECT_TRUE(kinds.count(kind.Id)) << "no example of the method kind " << kind.Id;
}

// The first cell of every row of the tag table, lower-cased names in backticks.
std::set<std::string> TagTableNames() {
    std::set<std::string> names;
    bool inTable = false;
    for (const std::string& l : GuideLines()) {
        if (l == "<!-- tag-table -->") inTable = true;
        else if (l == "<!-- /tag-table -->") inTable = false;
        else if (inTable && l.rfind("| `", 0) == 0) {
            // Cuts out the text between the first two bars: a row starting "| `A`, `B` |" gives "
            // `A`, `B` ", from which the loop takes a and b.
            const std::string cell = l.substr(1, l.find('|', 1) - 1);
            // Relies on backticks in pairs; p moves behind each closing one, so that it is not
            // taken for an opening one.
            for (size_t p = cell.find('`'); p != std::string::npos; p = cell.find('`', p)) {
                const size_t e = cell.find('`', p + 1);
                std::string name = cell.substr(p + 1, e - p - 1);
                // The cast is needed because tolower is undefined for negative char values.
                for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                names.insert(name);
                p = e + 1;
            }
        }
    }
    return names;
}

TEST(GuideTags, TheTagTableNamesExactlyTheRegisteredTags) {
    const std::set<std::string> table = TagTableNames();
    // A missing table marker ends the test here with one clear failure instead of one for every
    // tag.
    ASSERT_FALSE(table.empty());
    std::set<std::string> registered;
    // Both directions are checked: this loop finds tags the table lacks, the next one finds table
    // names that are not registered. The table side is lower-cased and d->Name is not, so
    // registered names have to be lower case to match.
    for (const morv::TTagMethodDefinition* d : morv::TagParser().TagList()) {
        registered.insert(d->Name);
        EXPECT_TRUE(table.count(d->Name)) << "the guide's tag table lacks the tag " << d->Name;
    }
    for (const std::string& name : table)
        EXPECT_TRUE(registered.count(name)) << "the guide's tag table names " << name << ", which is no tag";
}

}  // namespace

namespace {

// The man page is kept beside the guide: it names every switch and exit code the guide's
// tables name.
TEST(GuideManPage, NamesEverySwitchAndExitCodeOfTheGuide) {
    std::string man = ReadFile(std::string(MORV_SOURCE_DIR) + "/docs/morvc.1");
    // Man page source writes a hyphen as backslash and hyphen; without this step no switch would
    // be found.
    ReplaceAll(man, "\\-", "-");
    int switches = 0, codes = 0;
    // Matches rows that give a switch in two spellings, each a group of its own; both have to be
    // in the man page.
    static const std::regex kSwitchRow("^\\| `(-[a-z]+)`, `(-[a-z]+)` \\|.*");
    static const std::regex kCodeRow("^\\| ([0-9]) \\| .*");
    for (const std::string& l : GuideLines()) {
        std::smatch m;
        if (std::regex_match(l, m, kSwitchRow)) {
            for (int g = 1; g <= 2; ++g) {
                // The characters around the switch keep it from being found inside a longer one:
                // -e does not match in -ex or in --e.
                const std::regex word("(^|[^a-z-])" + m[g].str() + "([^a-z]|$)");
                EXPECT_TRUE(std::regex_search(man, word)) << "the man page lacks " << m[g];
            }
            ++switches;
        } else if (std::regex_match(l, m, kCodeRow)) {
            EXPECT_NE(man.find(".B " + m[1].str() + "\n"), std::string::npos) << "the man page lacks exit code " << m[1];
            ++codes;
        }
    }
    // Exact counts notice a row whose layout no longer fits the patterns. Adding a switch or an
    // exit code to the guide means changing the number here as well.
    EXPECT_EQ(switches, 15);
    EXPECT_EQ(codes, 4);
}

}  // namespace

namespace {

// The cells of the rows of the table between "<!-- name -->" and "<!-- /name -->".
std::vector<std::vector<std::string>> TableRows(const std::string& name) {
    std::vector<std::vector<std::string>> rows;
    bool inTable = false;
    for (const std::string& l : GuideLines()) {
        if (l == "<!-- " + name + " -->") inTable = true;
        else if (l == "<!-- /" + name + " -->") inTable = false;
        else if (inTable && l.rfind("| `", 0) == 0) {
            std::vector<std::string> cells;
            size_t p = 1;
            // A cell ends at a blank and a bar, so the last cell needs its closing bar to be
            // counted. From "| `a` | x |" come the cells `a` and x.
            for (size_t e = l.find(" |", p); e != std::string::npos; p = e + 2, e = l.find(" |", p)) {
                std::string c = l.substr(p, e - p);
                // Cells with nothing between the bars can arrive here empty, hence the test before
                // c[0].
                if (!c.empty() && c[0] == ' ') c.erase(0, 1);
                cells.push_back(c);
            }
            rows.push_back(cells);
        }
    }
    return rows;
}

// "`text`" -> text; anything else -> nothing.
bool Backticked(const std::string& cell, std::string& text) {
    // The second backtick must also be the last character, so "`a` or `b`" is refused. On false,
    // text is left unchanged.
    if (cell.size() < 2 || cell.front() != '`' || cell.back() != '`' || cell.find('`', 1) != cell.size() - 1)
        return false;
    text = cell.substr(1, cell.size() - 2);
    return true;
}

// The item the tables' examples describe: holiday photo.jpg in Pictures/2024, the first of
// three items, a photo of 2048 x 1536 pixels taken 2024-07-14 09:12:05, last changed
// 2024-07-20 18:00:00.
class GuideTagExamples : public TConsoleTest {
protected:
    std::string Folder;
    void SetUp() override {
        Folder = Path("Pictures/2024");
        fs::create_directories(Folder);
        const std::string photo = Folder + "/holiday photo.jpg";
        // touch comes last because writing the tag with exiftool changes the file and with it the
        // modification time.
        const std::string cmd = "convert -size 2048x1536 xc:gray '" + photo +
                                "' && exiftool -q -overwrite_original -DateTimeOriginal='2024:07:14 09:12:05' '" +
                                photo + "' && touch -d '2024-07-20 18:00:00' '" + photo + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        // These two sort after the photo, which makes it the first of three items for counters.
        WriteFile(Folder + "/x.txt", "");
        WriteFile(Folder + "/y.txt", "");
    }
    // The new name part that the pattern gives the photo.
    std::string Evaluate(const std::string& pattern) {
        WriteMethodList(Path("tag.morv"), {NewNameMethod(pattern)});
        // The -v run reports the new name and leaves the file as it is, so the next pattern finds
        // the photo under its old name again.
        const TMorvcResult r = Run({"-v", "-e", Path("tag.morv"), "-p", Folder});
        const std::string head = "\"" + Folder + "/holiday photo.jpg\" -> \"" + Folder + "/";
        for (const std::string& l : r.ResultLines()) {
            const size_t p = l.find(head);
            if (p == std::string::npos) continue;
            std::string name = l.substr(p + head.size());
            name.pop_back();  // the closing quote
            // Only a .jpg ending is cut off; a pattern that leads to another ending shows up whole
            // in the comparison.
            return name.size() >= 4 && name.compare(name.size() - 4, 4, ".jpg") == 0 ? name.substr(0, name.size() - 4)
                                                                                     : name;
        }
        // Returning the output as the result makes the failed comparison show what morvc printed.
        return "(no result line) " + r.Out;
    }
};

TEST_F(GuideTagExamples, EveryTableExampleGivesItsResult) {
    // Rows whose result depends on the run's time, the birth time, the JPEG's exact size,
    // GPS data, ExifTool or chance.
    const std::set<std::string> notRepeatable = {"date",          "year",    "date created", "rand",
                                                 "filesize",      "gps lat", "gps city",     "exiftool"};
    int checked = 0;
    for (const auto& row : TableRows("tag-table")) {
        ASSERT_EQ(row.size(), 4u) << row[0];
        // A row is known by the first name in its first cell, and the list above has to use that
        // name in lower case.
        std::string first = row[0].substr(1, row[0].find('`', 1) - 1), example, result;
        for (char& c : first) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Rows whose example or result is not one single piece of code are prose and are left out.
        if (notRepeatable.count(first) || !Backticked(row[2], example) || !Backticked(row[3], result)) continue;
        EXPECT_EQ(Evaluate(example), result) << example;
        ++checked;
    }
    // The result may be empty, the example may not.
    static const std::regex kExample("^`([^`]+)` → `([^`]*)`$");
    for (const auto& row : TableRows("modifier-table")) {
        std::smatch m;
        ASSERT_TRUE(row.size() == 4 && std::regex_match(row[3], m, kExample)) << row[0];
        EXPECT_EQ(Evaluate(m[1]), m[2].str()) << m[1];
        ++checked;
    }
    EXPECT_GE(checked, 30);
}

}  // namespace

namespace {

// The guide's command that reverts a rename batch from its journal.
TEST_F(GuideTest, TheRevertCommandUndoesARealBatch) {
    std::vector<std::string> command;
    for (const std::string& l : GuideLines()) {
        // Collecting begins at the indented perl line and takes every line from there up to the
        // one that ends in .json and a quote.
        if (command.empty() && l.rfind("    perl -MJSON::PP", 0) != 0) continue;
        command.push_back(l.substr(4));
        if (l.size() > 6 && l.compare(l.size() - 6, 6, ".json\"") == 0) break;
    }
    ASSERT_GE(command.size(), 2u);
    const std::string in = Path("in");
    WriteFile(in + "/a.txt", "a");
    WriteFile(in + "/b.txt", "b");
    WriteMethodList(Path("up.morv"), {NewCaseMethod("upper")});
    // Run without -v, so the files are really renamed and a journal is written for the command to
    // revert.
    ASSERT_EQ(Run({"-e", Path("up.morv"), "-p", in}).ExitCode, 0);
    ASSERT_EQ(ListFolder(in), (std::vector<std::string>{"A.txt", "B.txt"}));
    ASSERT_EQ(Journals().size(), 1u);

    std::string script;
    for (const std::string& l : command) script += l + "\n";
    // The last blank and double quote open the journal path shown in the guide; everything from
    // there on gives way to the path of this run's journal.
    const size_t q = script.rfind(" \"");
    ASSERT_NE(q, std::string::npos);
    script = script.substr(0, q) + " '" + Journals()[0] + "'\n";
    // Going through a script file spares the command, with its own quotes and line breaks, another
    // layer of shell quoting.
    WriteFile(Path("revert.sh"), script);
    ASSERT_EQ(std::system(("bash '" + Path("revert.sh") + "'").c_str()), 0) << script;
    EXPECT_EQ(ListFolder(in), (std::vector<std::string>{"a.txt", "b.txt"}));
}

}  // namespace
