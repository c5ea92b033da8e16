/*
 * Drives a store of file contents whose methods are all called as statics, so the tests share one
 * set of entries and the fixture empties it around each test. A test typically writes files into a
 * temporary folder, asks for a text slice or a PDF page, then changes or removes the file to tell
 * an answer from memory from a fresh read. Failures come as EBatchFileStoreError, which two
 * helpers turn into strings that can be compared like values. The sweep tests depend on the order
 * MarkAllUnused, requests, RemoveUnused.
 */
#include "BatchFileStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BatchRunner.h"
#include "PdfBuilder.h"
#include "TestUtil.h"
#include "uConfig.h"

using namespace morv;
using morvtest::TempDir;
using morvtest::WriteFile;

namespace {

class BatchFileStoreTest : public ::testing::Test {
protected:
    // Entries and configuration both outlive a test, so each one starts with no entries and the
    // same three extensions. A test may therefore replace the list without restoring it.
    void SetUp() override {
        TBatchFileStore::Clear();
        Config().ScriptReadFileExtensions.SetDelimitedText(".csv;.json;.txt");
    }
    void TearDown() override { TBatchFileStore::Clear(); }
    // The message of the store's refusal, or "" when it read.
    static std::string ReadError(const std::string& name, int64_t index = 0, int64_t count = 0) {
        try {
            TBatchFileStore::ReadFileText(name, index, count);
        } catch (const EBatchFileStoreError& e) {
            return e.what();
        }
        return "";
    }
    static std::string PdfError(const std::string& name) {
        try {
            // Page 0 asks for the whole document, which is enough here because the refusals do not
            // depend on the page.
            TBatchFileStore::ReadFilePdf(name, 0);
        } catch (const EBatchFileStoreError& e) {
            return e.what();
        }
        return "";
    }
    // gtest builds a new fixture object for each test, so the folder object is new each time too.
    TempDir dir_;
};

// The second half repeats the list from SetUp, joined by semicolons; change both together.
const std::string kNotApproved =
    "File extension not in approved list (see Settings). Allowed extensions: .csv;.json;.txt";

TEST_F(BatchFileStoreTest, ReadsWholeFilesAndSlicesFromMemoryAfterTheFirstRead) {
    const std::string f = dir_ / "list.txt";
    WriteFile(f, "0123456789AB");  // 12 bytes
    EXPECT_EQ(TBatchFileStore::ReadFileText(f, 0, 0), "0123456789AB");
    EXPECT_EQ(TBatchFileStore::ReadFileText(f, 3, 0), "0123456789AB");  // index ignored without count
    // The index counts bytes from 0: index 2 and count 3 give bytes 2, 3 and 4.
    EXPECT_EQ(TBatchFileStore::ReadFileText(f, 2, 3), "234");
    EXPECT_EQ(TBatchFileStore::ReadFileText(f, 10, 5), "AB");  // at most to the end
    EXPECT_EQ(TBatchFileStore::ReadFileText(f, 50, 5), "");    // past the end: empty, no failure
    // The whole text counts 12, "234" counts 3 and "AB" counts 2. The request with index 3 and no
    // count adds nothing, because it shares the entry of the whole file, and the slice past the
    // end adds 0.
    EXPECT_EQ(TBatchFileStore::CachedBytes(), 12 + 3 + 2);

    // Later requests never touch the file: an edit on disk is not seen, a removal neither.
    WriteFile(f, "changed");
    EXPECT_EQ(TBatchFileStore::ReadFileText(f, 0, 0), "0123456789AB");
    ::unlink(f.c_str());
    // The key includes index and count. The slice (2, 3) was read before the removal, so it is
    // still answered.
    EXPECT_EQ(TBatchFileStore::ReadFileText(f, 2, 3), "234");
    // Another slice is a new key and goes to disk.
    EXPECT_EQ(ReadError(f, 1, 1), "File not found");
}

TEST_F(BatchFileStoreTest, KeysUseTheExpandedPath) {
    WriteFile(dir_ / "sub/a.txt", "alpha");
    const std::string viaDots = dir_ / "sub/../sub/./a.txt";
    EXPECT_EQ(TBatchFileStore::ReadFileText(viaDots, 0, 0), "alpha");
    EXPECT_EQ(TBatchFileStore::ReadFileText(dir_ / "sub/a.txt", 0, 0), "alpha");
    EXPECT_EQ(TBatchFileStore::EntryCount(), 1u);
}

TEST_F(BatchFileStoreTest, RefusesWhatTheRulesForbid) {
    // These files exist, so their refusal must come from the extension test and not from a missing
    // file.
    WriteFile(dir_ / "data.bin", "x");
    WriteFile(dir_ / "noext", "x");
    WriteFile(dir_ / ".csv", "x");
    // The link's own name ends in .txt and would pass the extension test, so the root folder rule
    // has to look at the target.
    ASSERT_EQ(::symlink("/etc/passwd", (dir_ / "host.txt").c_str()), 0);
    ::mkdir((dir_ / "folder.txt").c_str(), 0755);
    struct Case {
        std::string name;
        std::string message;
    };
    // The messages also fix the order of the checks. /etc/passwd has no approved extension, yet
    // the root folder is what gets reported; "/tmp" has none either and is an invalid filename
    // first. Steps of ".." above the root stay at the root, so the seven here reach /etc from a
    // folder up to seven levels deep.
    const std::vector<Case> cases = {
        {"\\\\server\\share\\list.csv", "UNC path not allowed"},
        {"//server/share/list.csv", "UNC path not allowed"},
        {"/etc/passwd", "Root folder \"/etc\" is not allowed"},
        {"/usr/share/doc/x.txt", "Root folder \"/usr\" is not allowed"},
        {"/lib64/x.txt", "Root folder \"/lib64\" is not allowed"},
        {"/proc/self/environ", "Root folder \"/proc\" is not allowed"},
        // Neither ".." nor a link leads out of the test.
        {dir_ / "../../../../../../../etc/hosts.txt", "Root folder \"/etc\" is not allowed"},
        {dir_ / "host.txt", "Root folder \"/etc\" is not allowed"},
        {dir_ / "data.bin", kNotApproved},
        {dir_ / "noext", kNotApproved},
        {dir_ / ".csv", kNotApproved},  // a name whose only dot leads has no extension
        {dir_ / "missing.txt", "File not found"},
        {dir_ / "folder.txt", "File not found"},
        {"/", "Invalid filename"},
        {"/tmp", "Invalid filename"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadError(c.name), c.message) << c.name;
        EXPECT_EQ(ReadError(c.name, 1, 2), c.message) << c.name << " (slice)";
    }
    // Refusals cache nothing: a file that appears later is read.
    EXPECT_EQ(TBatchFileStore::EntryCount(), 0u);
    WriteFile(dir_ / "missing.txt", "now");
    EXPECT_EQ(TBatchFileStore::ReadFileText(dir_ / "missing.txt", 0, 0), "now");
}

TEST_F(BatchFileStoreTest, ApprovedExtensionsComeFromTheSettingAndIgnoreCase) {
    WriteFile(dir_ / "LIST.CSV", "a;b");
    WriteFile(dir_ / "notes.md", "# x");
    EXPECT_EQ(TBatchFileStore::ReadFileText(dir_ / "LIST.CSV", 0, 0), "a;b");
    EXPECT_EQ(ReadError(dir_ / "notes.md"), kNotApproved);
    // The list is consulted at each request: notes.md, refused just before, is read after the
    // change with no Clear in between.
    Config().ScriptReadFileExtensions.SetDelimitedText(".txt;.md");
    EXPECT_EQ(TBatchFileStore::ReadFileText(dir_ / "notes.md", 0, 0), "# x");
}

TEST_F(BatchFileStoreTest, RootTestNeedsAFolderBoundary) {
    struct Case {
        const char* path;
        bool refused;
    };
    // The first folder of the path is compared as a whole and without regard to case. /etcetera
    // only begins like /etc and passes, /home/u/etc has the name deeper down and passes, while
    // /var/tmp is refused because its first folder is /var.
    const Case cases[] = {
        {"/etc", true},          {"/etc/", true},       {"/ETC/x", true},     {"/usr/lib/x", true},
        {"/var/tmp/x.txt", true}, {"/lib32/x", true},   {"/etcetera/x", false}, {"/variety/x.txt", false},
        {"/usrdata/x", false},   {"/home/u/etc/x", false}, {"/tmp/x.txt", false},
    };
    for (const Case& c : cases) {
        bool refused = false;
        try {
            TBatchFileStore::CheckRootFolder(c.path);
        } catch (const EBatchFileStoreError&) {
            refused = true;
        }
        EXPECT_EQ(refused, c.refused) << c.path;
    }
}

TEST_F(BatchFileStoreTest, BinaryTestCoversTheFirst8KOrTheWholeSlice) {
    WriteFile(dir_ / "empty.txt", "");
    EXPECT_EQ(TBatchFileStore::ReadFileText(dir_ / "empty.txt", 0, 0), "");

    // The length 6 is given because a string built from the bare literal would end at the first
    // zero byte. The literal is split after \xFE because the escape would otherwise take the
    // following "a" as another hex digit.
    WriteFile(dir_ / "utf16.txt", std::string("\xFF\xFE" "a\0b\0", 6));
    EXPECT_EQ(ReadError(dir_ / "utf16.txt"), "File is binary");

    std::string late(9000, 'x');
    // Offset 8500 lies beyond the first 8K, so the whole read does not notice the zero byte. The
    // slice from 8000 holds it at its own offset 500 and fails.
    late[8500] = '\0';
    WriteFile(dir_ / "late.txt", late);
    EXPECT_EQ(TBatchFileStore::ReadFileText(dir_ / "late.txt", 0, 0), late);  // zero byte kept
    EXPECT_EQ(ReadError(dir_ / "late.txt", 8000, 1000), "File is binary");  // a slice is tested whole
    EXPECT_EQ(TBatchFileStore::ReadFileText(dir_ / "late.txt", 0, 100), std::string(100, 'x'));
}

TEST_F(BatchFileStoreTest, ReadFailuresAreCachedUntilTheEntryIsDropped) {
    const std::string f = dir_ / "broken.txt";
    WriteFile(f, std::string("a\0b", 3));
    EXPECT_EQ(ReadError(f), "File is binary");
    WriteFile(f, "fixed");
    // Unlike a refusal by path, extension or size, a failure found in the content is kept as an
    // entry. The repaired file is not looked at, and the entry adds no bytes.
    EXPECT_EQ(ReadError(f), "File is binary");
    EXPECT_EQ(TBatchFileStore::CachedBytes(), 0);

    // No request falls between marking and sweeping, so the failed entry goes and the next read
    // reaches the disk.
    TBatchFileStore::MarkAllUnused();
    TBatchFileStore::RemoveUnused();
    EXPECT_EQ(TBatchFileStore::ReadFileText(f, 0, 0), "fixed");
}

TEST_F(BatchFileStoreTest, EveryUseMarksAnEntryAndSweptBytesAreSubtracted) {
    WriteFile(dir_ / "kept.txt", "12345");
    WriteFile(dir_ / "dropped.txt", "1234567890");
    TBatchFileStore::ReadFileText(dir_ / "kept.txt", 0, 0);
    TBatchFileStore::ReadFileText(dir_ / "dropped.txt", 0, 0);
    EXPECT_EQ(TBatchFileStore::CachedBytes(), 15);

    // Next batch: only kept.txt is asked for, and only from the cache.
    TBatchFileStore::MarkAllUnused();
    WriteFile(dir_ / "kept.txt", "other");
    // An answer from memory must also mark the entry as used, or the sweep below would drop it.
    // "other" has 5 bytes like "12345", so only the returned text shows that the disk was not
    // read.
    EXPECT_EQ(TBatchFileStore::ReadFileText(dir_ / "kept.txt", 0, 0), "12345");
    TBatchFileStore::RemoveUnused();
    EXPECT_EQ(TBatchFileStore::EntryCount(), 1u);
    EXPECT_EQ(TBatchFileStore::CachedBytes(), 5);

    // A batch that used nothing drops everything.
    TBatchFileStore::MarkAllUnused();
    TBatchFileStore::RemoveUnused();
    EXPECT_EQ(TBatchFileStore::EntryCount(), 0u);
    EXPECT_EQ(TBatchFileStore::CachedBytes(), 0);

    TBatchFileStore::ReadFileText(dir_ / "kept.txt", 0, 0);
    TBatchFileStore::Clear();
    EXPECT_EQ(TBatchFileStore::EntryCount(), 0u);
    EXPECT_EQ(TBatchFileStore::CachedBytes(), 0);
}

TEST_F(BatchFileStoreTest, FilesAbove100MbAreRefused) {
    const std::string f = dir_ / "big.txt";
    {
        const int fd = ::open(f.c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        // One byte over the limit is the smallest size that must be refused. ftruncate sets the
        // length without writing the data.
        ASSERT_EQ(::ftruncate(fd, TBatchFileStore::kMaxFileBytes + 1), 0);  // sparse
        ::close(fd);
    }
    EXPECT_EQ(ReadError(f), "File size exceeds limit (100mb)");
    EXPECT_EQ(TBatchFileStore::EntryCount(), 0u);
    // A slice of it is small enough (and all zero bytes).
    EXPECT_EQ(ReadError(f, 0, 10), "File is binary");
}

TEST_F(BatchFileStoreTest, PdfPagesComeFromTheReaderAndAreKeptPerFile) {
    const std::string f = dir_ / "doc.PDF";
    // The second page mixes Tj, which shows one string, with TJ, which shows an array with
    // position adjustments. The -20 between "w" and "o" must not become a space, so the page reads
    // "two".
    WriteFile(f, morvtest::SimplePdf({"BT /F1 12 Tf 72 700 Td (one) Tj ET", "BT (t) Tj [(w) -20 (o)] TJ ET"}));
    // Page 0 joins the pages with CRLF; single pages count from 1. The .PDF file is accepted
    // although the setting lists no such extension.
    EXPECT_EQ(TBatchFileStore::ReadFilePdf(f, 0), "one\r\ntwo");
    // Later requests are served from memory, whatever happens to the file.
    WriteFile(f, morvtest::SimplePdf({"BT (changed) Tj ET"}));
    EXPECT_EQ(TBatchFileStore::ReadFilePdf(f, 1), "one");
    EXPECT_EQ(TBatchFileStore::ReadFilePdf(f, 2), "two");
    EXPECT_EQ(TBatchFileStore::ReadFilePdf(f, 3), "");
    EXPECT_EQ(TBatchFileStore::ReadFilePdf(f, -1), "");
    // The page number is no part of the key: one entry serves all pages, and its text is not
    // counted in CachedBytes.
    EXPECT_EQ(TBatchFileStore::EntryCount(), 1u);
    EXPECT_EQ(TBatchFileStore::CachedBytes(), 0);
    TBatchFileStore::Clear();
    EXPECT_EQ(TBatchFileStore::ReadFilePdf(f, 0), "changed");

    WriteFile(dir_ / "doc.txt", "x");
    EXPECT_EQ(PdfError(dir_ / "doc.txt"), "This method can only be used on files with the .pdf file extension");
    EXPECT_EQ(PdfError(dir_ / "gone.pdf"), "File not found");
    EXPECT_EQ(PdfError("/usr/share/doc/x.pdf"), "Root folder \"/usr\" is not allowed");
    EXPECT_EQ(PdfError("//host/x.pdf"), "UNC path not allowed");
}

TEST_F(BatchFileStoreTest, FilesThatAreNoPdfOrDamagedGiveEmptyPages) {
    const std::string f = dir_ / "fake.pdf";
    WriteFile(f, "just text with a .pdf extension");
    EXPECT_EQ(TBatchFileStore::ReadFilePdf(f, 0), "");
    EXPECT_EQ(TBatchFileStore::ReadFilePdf(f, 1), "");
    // The empty result is kept like any other.
    WriteFile(f, morvtest::SimplePdf({"BT (now a pdf) Tj ET"}));
    EXPECT_EQ(TBatchFileStore::ReadFilePdf(f, 0), "");

    // A page whose content does not inflate keeps its place with an empty text.
    std::string pdf = morvtest::SimplePdf({"BT (first) Tj ET", "BT (second) Tj ET"});
    // "stream\n" has 7 characters, so the sum is the offset of the first data byte of the second
    // page's content.
    const std::size_t at = pdf.find("stream\n", pdf.find("13 0 obj")) + 7;
    // Two bytes further lies past the zlib header, in the compressed data. The XOR surely changes
    // the byte and keeps the file's length, so the offsets stored in the PDF still hold.
    pdf[at + 2] ^= 0x55;
    WriteFile(dir_ / "damaged.pdf", pdf);
    // The line break before the empty second page stays.
    EXPECT_EQ(TBatchFileStore::ReadFilePdf(dir_ / "damaged.pdf", 0), "first\r\n");
    EXPECT_EQ(TBatchFileStore::ReadFilePdf(dir_ / "damaged.pdf", 2), "");
}

TEST_F(BatchFileStoreTest, UnusedEntriesAreSweptAndClearEmptiesTheStore) {
    WriteFile(dir_ / "a.txt", "x");
    TBatchFileStore::ReadFileText(dir_ / "a.txt", 0, 0);
    // There are two ways to an empty store: a mark and sweep with no request in between, and
    // Clear, which needs no mark.
    TBatchFileStore::MarkAllUnused();
    TBatchFileStore::RemoveUnused();
    EXPECT_EQ(TBatchFileStore::EntryCount(), 0u);
    TBatchFileStore::ReadFileText(dir_ / "a.txt", 0, 0);
    TBatchFileStore::Clear();
    EXPECT_EQ(TBatchFileStore::EntryCount(), 0u);
}

}  // namespace
