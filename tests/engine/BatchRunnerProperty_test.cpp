// Random rename maps over real folders: whatever the runner decides, no file is lost or
// overwritten, every item has a status, the counts agree with the statuses, the journal
// lists exactly what was done, and reverting the journal restores the folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "BatchRunner.h"
#include "ItemStatus.h"
#include "RunnerTestUtil.h"
#include "StuffBatchMode.h"
#include "UndoList.h"

using namespace morv;
namespace fs = std::filesystem;

namespace {

// Names of items, outsiders and targets: case variants, chains, rule results.
const std::vector<std::string> kPool = {"a", "A", "b", "B", "c", "C", "d", "a.t", "A.t", "b.t", "a_001", "e"};
const std::vector<std::string> kRules = {"fail", "ignore", "append_number", "append_character", "newname"};

using TLayout = std::map<std::string, std::string>;  // path below the folder -> content

TLayout ReadLayout(const std::string& root) {
    TLayout layout;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) layout[fs::relative(e.path(), root).string()] = morvtest::ReadFile(e.path().string());
    return layout;
}

std::string Relative(const std::string& root, const std::string& path) {
    return fs::relative(path, root).string();
}

// Pool of a big batch: enough names that a folder gets listed instead of asked name by name.
std::vector<std::string> BigPool() {
    std::vector<std::string> pool = kPool;
    char name[16];
    for (int i = 0; i < 60; ++i) {
        std::snprintf(name, sizeof name, "n%d", i);
        pool.push_back(name);
        std::snprintf(name, sizeof name, "N%d", i);
        pool.push_back(name);
    }
    return pool;
}

void RunRandomMaps(const std::string& base, unsigned seed, int maps, const std::vector<std::string>& pool = kPool,
                   int minItems = 2, int maxItems = 7) {
    morvtest::TRunnerEnv env;
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };

    for (int m = 0; m < maps; ++m) {
        morvtest::TBatchFixture<> f(base.c_str());
        std::ostringstream what;
        what << "seed " << seed << " map " << m << ":";

        // Items and outsiders with distinct names and contents.
        std::vector<std::string> names = pool;
        std::shuffle(names.begin(), names.end(), rng);
        const int itemCount = minItems + pick(maxItems - minItems + 1);
        const int outsiderCount = pick(3) + (itemCount > 20 ? pick(15) : 0);
        std::vector<std::string> itemNames(names.begin(), names.begin() + itemCount);
        for (int i = 0; i < outsiderCount; ++i) {
            f.AddOutsider(names[static_cast<size_t>(itemCount + i)], "outside" + std::to_string(i));
            what << " outsider " << names[static_cast<size_t>(itemCount + i)];
        }

        const int modeRoll = pick(10);
        const TBatchMode mode = modeRoll < 7 ? TBatchMode::bmRename : modeRoll < 9 ? TBatchMode::bmMove : TBatchMode::bmCopy;
        f.runner.BatchMode = mode;
        if (mode != TBatchMode::bmRename) {
            f.outputFolder.OutputFolder = pick(2) ? "out" : "";
            if (pick(2)) f.AddOutsider("out/" + pool[static_cast<size_t>(pick(static_cast<int>(pool.size())))], "outside in out");
        }
        const std::string rule = kRules[static_cast<size_t>(pick(static_cast<int>(kRules.size())))];
        f.SetRule(rule, "", "b");
        what << " mode " << BatchModeToStr(mode) << " folder '" << f.outputFolder.OutputFolder << "' rule " << rule;

        for (const std::string& name : itemNames) {
            TRenInfo& item = f.AddFile(name, "item " + name);
            item.Checked = pick(8) != 0;
            const int roll = pick(20);
            std::string target;
            if (roll == 0)
                target = "";
            else if (roll == 1)
                target = "x:y";
            else if (roll == 2)
                target = name;
            else
                target = pool[static_cast<size_t>(pick(static_cast<int>(pool.size())))];
            f.Rename(name, target);
            what << " [" << name << (item.Checked ? "" : " unchecked") << " -> '" << target << "']";
        }
        SCOPED_TRACE(what.str());

        const std::string root = f.Folder();
        const TLayout before = ReadLayout(root);
        f.runner.Run(false);

        // Every item has a status; the counts follow from them.
        int failed = 0, ok = 0;
        TLayout expected;
        for (const auto& [path, content] : before)
            if (content.rfind("outside", 0) == 0) expected[path] = content;
        std::vector<std::pair<std::string, std::string>> done;
        for (int i = 0; i < f.list.Count(); ++i) {
            TRenInfo& item = f.Item(i);
            ASSERT_TRUE(IsItemStatusCode(item.ErrorCode)) << item.Filename;
            const std::string content = "item " + item.Name + item.Extension;
            const bool changed = item.Checked && IsStatusOk(item.ErrorCode) && item.ErrorCode != stIgnoreOnDuplicate;
            if (item.Checked) (IsStatusOk(item.ErrorCode) ? ok : failed)++;
            if (changed) {
                done.emplace_back(item.Filename, item.GetNewFilename());
                expected[Relative(root, item.GetNewFilename())] = content;
                if (mode == TBatchMode::bmCopy) expected[Relative(root, item.Filename)] = content;
            } else {
                expected[Relative(root, item.Filename)] = content;
            }
        }
        EXPECT_EQ(f.runner.ErrorCount, failed);
        EXPECT_EQ(f.runner.OkCount, ok);

        // Nothing lost, nothing overwritten, everything where the statuses say.
        const TLayout after = ReadLayout(root);
        ASSERT_EQ(after, expected);

        // The journal holds exactly what was done, and undoes it.
        TUndoList undo;
        undo.LoadFromFile(f.runner.JournalFileName);
        ASSERT_EQ(undo.Count(), static_cast<int32_t>(done.size()));
        for (int32_t i = 0; i < undo.Count(); ++i) {
            EXPECT_EQ(undo.GetItem(i).OldFileName, done[static_cast<size_t>(i)].first);
            EXPECT_EQ(undo.GetItem(i).NewFileName, done[static_cast<size_t>(i)].second);
        }
        const TUndoRevertResult reverted = RevertUndoList(undo);
        EXPECT_EQ(reverted.Failed, 0);
        EXPECT_EQ(ReadLayout(root), before);
        if (::testing::Test::HasFailure()) return;
    }
}

std::string DiskTempFolder() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

TEST(BatchRunnerPropertyTest, RandomMapsOnTmpfs) {
    if (!fs::is_directory("/dev/shm")) GTEST_SKIP() << "no /dev/shm";
    RunRandomMaps("/dev/shm", 20240611u, 300);
}

TEST(BatchRunnerPropertyTest, RandomMapsOnDisk) {
    RunRandomMaps(DiskTempFolder(), 7771u, 300);
}

TEST(BatchRunnerPropertyTest, RandomBigMaps) {
    const std::vector<std::string> pool = BigPool();
    RunRandomMaps(fs::is_directory("/dev/shm") ? "/dev/shm" : DiskTempFolder(), 99u, 20, pool, 70, 100);
    RunRandomMaps(DiskTempFolder(), 98u, 20, pool, 70, 100);
}

}  // namespace
