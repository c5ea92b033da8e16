// The keyed natural comparison that sorts use gives NaturalCompare's own result for every
// pair of a table of tricky names, so a sort on keys puts them in the very same order,
// also where the comparison is not a consistent order (case-only prefixes, long runs).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "PlatformUtils.h"
#include "StuffScan.h"
#include "TestUtil.h"

using namespace morv;

namespace {

// Reduces a comparison result to -1, 0 or 1, because two comparisons may agree on the order and
// still return different magnitudes.
int Sign(int v) { return (v > 0) - (v < 0); }

// The long digit runs lie around 9223372036854775807, the largest signed 64-bit value: the next
// number and the twenty-digit one no longer fit. Other entries differ only in leading zeros, in
// case or in punctuation beside a digit. The umlaut literals are split before the 1, which would
// otherwise join the hex escape.
const std::vector<std::string> kNames = {
    "", "a", "A", "b", "1", "01", "001", "0", "00", "10", "9", "a1", "a01", "a001b", "a7b", "a007b", "a7", "A7",
    "A2", "a2", "a10", "A10", "file9.jpg", "file10.jpg", "File1.jpg", "file1.jpg", "IMG 10", "img 9", "img 10",
    "a1b2", "a1b10", "a1b02", "a1B2", "x12345678901234567890", "x1234567890123456789", "x9223372036854775807",
    "x9223372036854775808", "x0000000000000000000001", "x00000000000000000001y", "\xC3\xA4" "1", "\xC3\x84" "1",
    "a-1", "a_1", "a 1", "1a", "10a", "9a", "a1.", "a1.txt", "a1 .txt", "z", "Z", "[1]", "a1b", "a1B", "a01b",
    "/x/2023/IMG_0001.jpg", "/x/2023/IMG_001.jpg", "/x/2023/img_0002.jpg", "/x/999/IMG_1.jpg", "/y/IMG_1.jpg",
    "IMG_000001.txt", "IMG_000010.txt", "IMG_000002.txt", "~1", "^1", "a1a1a1", "a1a1a2", "a1a01a1",
};

}  // namespace

TEST(NaturalKey, EveryPairComparesAsNaturalCompare) {
    // Keys are made once for each name and share its index, so keys[i] must only be used together
    // with kNames[i].
    std::vector<TNaturalKey> keys;
    for (const std::string& s : kNames) keys.push_back(MakeNaturalKey(s));
    // Both orders of a pair are compared, and each name with itself, since an inconsistent order
    // cannot be derived from one direction.
    for (size_t i = 0; i < kNames.size(); ++i)
        for (size_t j = 0; j < kNames.size(); ++j)
            EXPECT_EQ(Sign(NaturalCompareKeyed(kNames[i], keys[i], kNames[j], keys[j])),
                      Sign(NaturalCompare(kNames[i], kNames[j])))
                << '"' << PathForDisplay(kNames[i]) << "\" vs \"" << PathForDisplay(kNames[j]) << '"';
}

TEST(NaturalKey, StableSortOnKeysKeepsTheOrderOfTheComparison) {
    // Every rotation of the table as input: equal names (a7b, a007b) keep their input order,
    // and the inconsistent triples end where the old comparison put them.
    for (size_t shift = 0; shift < kNames.size(); shift += 7) {
        std::vector<std::string> input = kNames;
        std::rotate(input.begin(), input.begin() + static_cast<long>(shift), input.end());
        std::vector<std::string> old = input;
        // Names that compare equal keep their input order only in a stable sort. With std::sort
        // the two results could differ even when the comparisons agree.
        std::stable_sort(old.begin(), old.end(),
                         [](const std::string& a, const std::string& b) { return NaturalCompare(a, b) < 0; });
        std::vector<TNaturalKey> keys;
        for (const std::string& s : input) keys.push_back(MakeNaturalKey(s));
        // Indices are sorted instead of the strings, so each key stays beside the name it was made
        // from while the order changes.
        std::vector<size_t> order(input.size());
        std::iota(order.begin(), order.end(), size_t{0});
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return NaturalCompareKeyed(input[a], keys[a], input[b], keys[b]) < 0;
        });
        std::vector<std::string> keyed;
        for (size_t i : order) keyed.push_back(input[i]);
        EXPECT_EQ(keyed, old) << "rotation " << shift;
    }
}

TEST(NaturalKey, GatheredFilesCarryTheirInformationAndFolderCounts) {
    morvtest::TempDir dir;
    // Each file holds its own name, so sizes differ between names of different length: b9.txt has
    // 6 bytes, b10.txt has 7. The names c.dat and .hidden do not match the mask.
    for (const char* name : {"b10.txt", "b9.txt", "B1.txt", "c.dat", ".hidden"}) morvtest::WriteFile(dir.path() + "/" + name, name);
    ASSERT_EQ(::mkdir((dir.path() + "/sub").c_str(), 0755), 0);
    morvtest::WriteFile(dir.path() + "/sub/x1.txt", "12345");

    TGatheredFiles gathered;
    GatherFilesInFolder(dir.path(), true, gathered, {"*.txt"});
    std::vector<std::string> found;
    FindFilesInFolder(dir.path(), true, found, {"*.txt"});
    // The plain search is the reference here, and the comparison includes the order of the paths.
    EXPECT_EQ(gathered.Paths, found);
    ASSERT_EQ(gathered.Infos.size(), found.size());
    for (size_t i = 0; i < found.size(); ++i) {
        TPlatformFileInfo asked;
        // The entry is asked for again by its path, so information stored at the wrong index shows
        // up as a wrong size or time.
        ASSERT_TRUE(TPlatformUtils::GetFileInfo(found[i], asked));
        EXPECT_TRUE(gathered.Infos[i].Exists);
        EXPECT_EQ(gathered.Infos[i].Size, asked.Size) << found[i];
        EXPECT_EQ(gathered.Infos[i].Modified, asked.Modified) << found[i];
    }
    // One count for the folder itself and one for sub, which is visited because the search is
    // recursive.
    ASSERT_EQ(gathered.Counts.size(), 2u);
    for (const auto& [folder, count] : gathered.Counts) {
        const TItemCount counted = CountFolderItems(folder);
        EXPECT_EQ(count.Files, counted.Files) << folder;
        EXPECT_EQ(count.SubFolders, counted.SubFolders) << folder;
    }
    ClearItemCountCache();
}

TEST(NaturalKey, LargeFolderInformationStaysWithItsPath) {
    // Enough files for the information to be asked on worker threads, in listing order,
    // while the paths are put in natural order: each path must keep its own.
    morvtest::TempDir dir;
    constexpr int kFiles = 3000;
    for (int i = 0; i < kFiles; ++i) {
        // 7919 and 3000 have no common factor, so the remainders are all different and no file is
        // written twice. The names come out of order, though: i = 1 gives f1919.txt and i = 2
        // gives f838.txt.
        const std::string path = dir.path() + "/f" + std::to_string((i * 7919) % kFiles) + ".txt";
        morvtest::WriteFile(path, std::string(static_cast<size_t>(i % 97), 'x'));
        // The first time is the access time, the second the modified time. Modified times start a
        // year before 1970 and move by 86399 seconds a file, so negative seconds are covered too,
        // and the steps differ so that swapped fields are noticed.
        const timespec times[2] = {{1000000000 + i * 3601, (i % 1000) * 1000000},
                                   {-86400 * 365 + i * 86399, (i % 7) * 125000000}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
    }
    TGatheredFiles gathered;
    GatherFilesInFolder(dir.path(), false, gathered, {"*.txt"});
    std::vector<std::string> found;
    FindFilesInFolder(dir.path(), false, found, {"*.txt"});
    // Checked before the lists are compared, as two searches that both miss files would still
    // agree with each other.
    ASSERT_EQ(gathered.Paths.size(), static_cast<size_t>(kFiles));
    EXPECT_EQ(gathered.Paths, found);
    ASSERT_EQ(gathered.Infos.size(), found.size());
    for (size_t i = 0; i < found.size(); ++i) {
        TPlatformFileInfo asked;
        ASSERT_TRUE(TPlatformUtils::GetFileInfo(found[i], asked));
        const TPlatformFileInfo& got = gathered.Infos[i];
        ASSERT_TRUE(got.Exists) << found[i];
        EXPECT_EQ(got.Size, asked.Size) << found[i];
        EXPECT_EQ(got.Modified, asked.Modified) << found[i];
        EXPECT_EQ(got.Accessed, asked.Accessed) << found[i];
        EXPECT_EQ(got.Created, asked.Created) << found[i];
    }
    ClearItemCountCache();
}
