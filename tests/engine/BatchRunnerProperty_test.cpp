// Random rename maps over real folders: whatever the runner decides, no file is lost or
// overwritten, every item has a status, the counts agree with the statuses, the journal
// lists exactly what was done, and reverting the journal restores the folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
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

// Files with their contents and links with their targets, below the folder and (keys
// starting with "OUT/") below the output folder on another file system.
TLayout ReadLayout(const std::string& root, const std::string& outRoot = "") {
    TLayout layout;
    for (const auto& [dir, prefix] : {std::pair{root, std::string()}, std::pair{outRoot, std::string("OUT/")}}) {
        if (dir.empty()) continue;
        for (const auto& e : fs::recursive_directory_iterator(dir)) {
            const std::string key = prefix + e.path().lexically_relative(dir).string();
            if (e.is_symlink())
                layout[key] = "link to " + fs::read_symlink(e.path()).string();
            else if (e.is_regular_file())
                layout[key] = morvtest::ReadFile(e.path().string());
        }
    }
    return layout;
}

std::string Relative(const std::string& root, const std::string& path, const std::string& outRoot = "") {
    // Lexically: the paths may end in links, which must not be followed.
    if (!outRoot.empty() && path.rfind(outRoot + "/", 0) == 0)
        return "OUT/" + fs::path(path).lexically_normal().lexically_relative(outRoot).string();
    return fs::path(path).lexically_normal().lexically_relative(root).string();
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

struct TMapOptions {
    int minItems = 2, maxItems = 7;
    // Some outsiders are links: symbolic (to an item, to a folder, dangling) or a second
    // hard link of an item's file.
    bool links = false;
    // Move and copy go into a folder below this one (another file system) instead of one
    // beside the items.
    std::string outBase;
};

void RunRandomMaps(const std::string& base, unsigned seed, int maps, const std::vector<std::string>& pool = kPool,
                   const TMapOptions& options = TMapOptions()) {
    const int minItems = options.minItems, maxItems = options.maxItems;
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
        const int outsiderCount = pick(3) + (itemCount > 20 ? pick(15) : 0) + (options.links ? 1 + pick(3) : 0);
        std::vector<std::string> itemNames(names.begin(), names.begin() + itemCount);
        std::vector<std::string> outsiders;  // relative to the folder, or "OUT/..."
        std::vector<std::pair<std::string, std::string>> hardLinks;  // outsider, item it shares a file with
        for (int i = 0; i < outsiderCount; ++i) {
            const std::string& name = names[static_cast<size_t>(itemCount + i)];
            const int kind = options.links ? pick(5) : 0;
            if (kind == 1) {
                ASSERT_EQ(::symlink(itemNames[static_cast<size_t>(pick(itemCount))].c_str(), f.Path(name).c_str()), 0);
            } else if (kind == 2) {
                ASSERT_EQ(::symlink("nowhere", f.Path(name).c_str()), 0);
            } else if (kind == 3) {
                fs::create_directory(f.Path(name + ".dir"));
                ASSERT_EQ(::symlink((name + ".dir").c_str(), f.Path(name).c_str()), 0);
            } else if (kind == 4) {
                hardLinks.emplace_back(name, itemNames[static_cast<size_t>(pick(itemCount))]);
            } else {
                f.AddOutsider(name, "outside" + std::to_string(i));
            }
            outsiders.push_back(name);
            what << " outsider " << name << (kind ? " kind " + std::to_string(kind) : std::string());
        }

        std::unique_ptr<morvtest::TempDir> outDir;
        if (!options.outBase.empty()) outDir = std::make_unique<morvtest::TempDir>(options.outBase.c_str());
        const std::string outRoot = outDir ? outDir->path() : std::string();
        const int modeRoll = pick(10);
        const TBatchMode mode = modeRoll < (outDir ? 3 : 7)  ? TBatchMode::bmRename
                                : modeRoll < (outDir ? 8 : 9) ? TBatchMode::bmMove
                                                              : TBatchMode::bmCopy;
        f.runner.BatchMode = mode;
        if (mode != TBatchMode::bmRename) {
            f.outputFolder.OutputFolder = outDir ? outRoot : pick(2) ? "out" : "";
            if (pick(2)) {
                const std::string& name = pool[static_cast<size_t>(pick(static_cast<int>(pool.size())))];
                if (outDir) {
                    morvtest::WriteFile(outRoot + "/" + name, "outside in out");
                    outsiders.push_back("OUT/" + name);
                } else if (!f.Has("out/" + name)) {
                    f.AddOutsider("out/" + name, "outside in out");
                    outsiders.push_back("out/" + name);
                }
            }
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
        for (const auto& [outsider, item] : hardLinks)
            ASSERT_EQ(::link(f.Path(item).c_str(), f.Path(outsider).c_str()), 0);
        SCOPED_TRACE(what.str());

        const std::string root = f.Folder();
        const TLayout before = ReadLayout(root, outRoot);
        f.runner.Run(false);

        // Every item has a status; the counts follow from them.
        int failed = 0, ok = 0;
        TLayout expected;
        for (const std::string& outsider : outsiders) {
            auto it = before.find(outsider);
            if (it != before.end()) expected[outsider] = it->second;
        }
        std::vector<std::pair<std::string, std::string>> done;
        for (int i = 0; i < f.list.Count(); ++i) {
            TRenInfo& item = f.Item(i);
            ASSERT_TRUE(IsItemStatusCode(item.ErrorCode)) << item.Filename;
            const std::string content = std::string("item ").append(item.Name()).append(item.Extension());
            const bool changed = item.Checked && IsStatusOk(item.ErrorCode) && item.ErrorCode != stIgnoreOnDuplicate;
            if (item.Checked) (IsStatusOk(item.ErrorCode) ? ok : failed)++;
            if (changed) {
                done.emplace_back(item.Filename, item.GetNewFilename());
                expected[Relative(root, item.GetNewFilename(), outRoot)] = content;
                if (mode == TBatchMode::bmCopy) expected[Relative(root, item.Filename, outRoot)] = content;
            } else {
                expected[Relative(root, item.Filename, outRoot)] = content;
            }
        }
        EXPECT_EQ(f.runner.ErrorCount, failed);
        EXPECT_EQ(f.runner.OkCount, ok);

        // Nothing lost, nothing overwritten, everything where the statuses say.
        const TLayout after = ReadLayout(root, outRoot);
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
        EXPECT_EQ(reverted.Failed, 0) << (reverted.Errors.empty() ? std::string() : reverted.Errors[0]);
        EXPECT_EQ(ReadLayout(root, outRoot), before);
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
    TMapOptions big;
    big.minItems = 70;
    big.maxItems = 100;
    RunRandomMaps(fs::is_directory("/dev/shm") ? "/dev/shm" : DiskTempFolder(), 99u, 20, pool, big);
    RunRandomMaps(DiskTempFolder(), 98u, 20, pool, big);
}

TEST(BatchRunnerPropertyTest, RandomMapsAmongLinks) {
    TMapOptions links;
    links.links = true;
    RunRandomMaps(DiskTempFolder(), 4242u, 150, kPool, links);
}

TEST(BatchRunnerPropertyTest, RandomMapsIntoAnotherFileSystem) {
    struct stat shm {}, disk {};
    if (::stat("/dev/shm", &shm) != 0 || ::stat(DiskTempFolder().c_str(), &disk) != 0 || shm.st_dev == disk.st_dev)
        GTEST_SKIP() << "needs /dev/shm and the temporary folder on two file systems";
    TMapOptions across;
    across.links = true;
    across.outBase = "/dev/shm";
    RunRandomMaps(DiskTempFolder(), 5151u, 100, kPool, across);
}

}  // namespace
