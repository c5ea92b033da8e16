// Named ZIP entries extracted into memory, and archives that try to do harm.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <filesystem>

#include "TestUtil.h"
#include "ZipBuilder.h"
#include "ZipReader.h"

using namespace morv;
using morvtest::BuildZip;
using morvtest::TempDir;
using morvtest::WriteFile;
using morvtest::ZipEntry;

namespace {

using Delivered = std::vector<std::pair<std::string, std::string>>;

// Builds small archives in a temporary folder and checks what TZipReader hands over from them:
// which entries arrive and in what order, how failures are reported, and that handles, memory and
// the file system stay unaffected by hostile input. Extract gathers the name and content of each
// delivered entry, so tests can compare whole results; errors from the reader pass through it to
// the caller.
Delivered Extract(const std::string& file, const std::vector<std::string>& names) {
    Delivered got;
    TZipReader::ExtractEntries(file, names, [&](TMemoryStream& s, const std::string& name) {
        // Each entry's stream must arrive rewound, so a callback can read it from the start.
        EXPECT_EQ(s.GetPosition(), 0);
        got.emplace_back(name, s.Data());
    });
    return got;
}

// Linux reports the peak resident size in kilobytes. The peak never falls, so the difference of
// two calls shows how far it rose between them.
long MaxRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

TEST(ZipReaderTest, DeliversTheNamedEntriesInArchiveOrder) {
    TempDir dir;
    const std::string f = dir / "a.zip";
    WriteFile(f, BuildZip({{"b.xml", "<b/>"}, {"skip.bin", "x"}, {"a.xml", "<a/>", false}, {"dir/c.xml", "ccc"}}));
    // The names are asked for in another order than the archive holds them; the result follows the
    // archive, and a name it lacks is skipped without an error.
    EXPECT_EQ(Extract(f, {"a.xml", "dir/c.xml", "missing", "b.xml"}),
              (Delivered{{"b.xml", "<b/>"}, {"a.xml", "<a/>"}, {"dir/c.xml", "ccc"}}));
    EXPECT_TRUE(Extract(f, {"A.XML"}).empty());  // names match exactly
}

TEST(ZipReaderTest, NotAnArchiveRaises) {
    TempDir dir;
    WriteFile(dir / "x.zip", "this is no archive at all, just text");
    EXPECT_THROW(Extract(dir / "x.zip", {"a"}), EZipError);
    EXPECT_THROW(Extract(dir / "gone.zip", {"a"}), EZipError);
    // A damaged entry body ends the extraction with an error.
    ZipEntry broken{"a.xml", ""};
    broken.raw = "\xFF\xFF\xFF\xFF garbage";
    broken.size = 100;
    WriteFile(dir / "broken.zip", BuildZip({broken}));
    EXPECT_THROW(Extract(dir / "broken.zip", {"a.xml"}), EZipError);
}

// The open handles of the process.
static int OpenHandles() {
    int n = 0;
    // Listing the folder opens a handle that is counted too; it adds the same to every call, so
    // comparing two counts stays valid.
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) n += e.is_symlink() ? 1 : 0;
    return n;
}

static std::string ZipErrorText(const std::string& file) {
    try {
        Extract(file, {"a.xml"});
    } catch (const EZipError& e) {
        return e.what();
    }
    // A text no error carries, so a missing exception shows up as a failed comparison.
    return "(nothing thrown)";
}

TEST(ZipReaderTest, OpenFailuresSayWhyAndNoHandleIsLeft) {
    TempDir dir;
    WriteFile(dir / "x.zip", "this is no archive at all, just text");
    WriteFile(dir / "ok.zip", BuildZip({{"a.xml", "<a/>"}}));
    const std::string gone = dir / "gone.zip", text = dir / "x.zip";
    EXPECT_EQ(ZipErrorText(gone), "Cannot open ZIP archive \"" + gone + "\": No such file");
    EXPECT_EQ(ZipErrorText(text), "Cannot open ZIP archive \"" + text + "\": Not a zip archive");
    const int before = OpenHandles();
    // Failed and successful opens alternate; one handle left behind per round would raise the
    // count by 20.
    for (int i = 0; i < 20; ++i) {
        EXPECT_THROW(Extract(text, {"a.xml"}), EZipError);
        EXPECT_EQ(Extract(dir / "ok.zip", {"a.xml"}).size(), 1u);
    }
    EXPECT_EQ(OpenHandles(), before);
}

TEST(ZipReaderTest, EntriesThatInflateTooFarAreNotDeliveredAndMemoryStaysBounded) {
    TempDir dir;
    uint32_t crc = 0;
    const std::string zeros = morvtest::DeflatedZeros(2048, crc);  // 2 GiB of zero bytes
    ZipEntry honest{"honest.xml", ""};
    honest.raw = zeros;
    // 2048 << 20 is 2147483648, too large for a signed 32-bit int but within unsigned range, hence
    // the u suffix.
    honest.size = 2048u << 20;
    honest.crc = crc;
    // The same data with a small size in its headers: the cap holds for what comes out.
    ZipEntry lying{"lying.xml", ""};
    lying.raw = zeros;
    lying.size = 100;
    lying.crc = crc;
    WriteFile(dir / "bomb.zip", BuildZip({honest, lying, {"ok.xml", "<ok/>"}}));

    // Taken after the archive is built and written, so the memory that took is already part of the
    // peak.
    const long before = MaxRssKb();
    Delivered got;
    try {
        got = Extract(dir / "bomb.zip", {"honest.xml", "lying.xml", "ok.xml"});
    } catch (const EZipError&) {
        // A size that does not match the data may also end the extraction.
    }
    for (const auto& [name, data] : got) EXPECT_LE(data.size(), static_cast<size_t>(TZipReader::kMaxEntryBytes)) << name;
    // The entry that states its true 2 GiB size must not be delivered at all, not even cut short.
    EXPECT_EQ(std::count_if(got.begin(), got.end(), [](auto& e) { return e.first == "honest.xml"; }), 0);
    EXPECT_LT(MaxRssKb() - before, 200 * 1024);  // far below the 2 GiB the entries claim
}

TEST(ZipReaderTest, EntryNamesNeverReachTheFileSystem) {
    TempDir dir;
    // The archive sits one folder down, so "../x" resolved from there would land at x in the
    // temporary folder, where the check below looks.
    const std::string f = dir / "sub/evil.zip";
    WriteFile(f, BuildZip({{"../x", "escaped"}, {"/abs/y", "absolute"}, {"meta.xml", "<m/>"}}));
    // The entry's name comes back unchanged, "../" included, as a mere label for the bytes in
    // memory.
    EXPECT_EQ(Extract(f, {"../x", "meta.xml"}), (Delivered{{"../x", "escaped"}, {"meta.xml", "<m/>"}}));
    EXPECT_FALSE(morvtest::Exists(dir / "x"));
    EXPECT_FALSE(morvtest::Exists("/abs/y"));
}

}  // namespace
