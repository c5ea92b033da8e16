#pragma once
// Helpers of the runner tests: a data folder of the test's own, real files in a folder
// with items made for them, and a test-only method that gives items the names of a map.
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BatchList.h"
#include "BatchMethod.h"
#include "BatchMethod_OutputFolder.h"
#include "BatchRunner.h"
#include "NameCollisionRule.h"
#include "RenInfo.h"
#include "StuffPaths.h"
#include "TestUtil.h"
#include "uConfig.h"

namespace morvtest {

// XDG_DATA_HOME and the program folder in temporary folders, settings at their defaults
// as far as the runner reads them.
class TRunnerEnv {
public:
    TRunnerEnv() {
        setenv("XDG_DATA_HOME", home_.path().c_str(), 1);
        morv::SetProgramFolderOverride(program_.path());
        morv::ClearDataFolderCache();
        morv::TConfig& c = morv::Config();
        c.RenamePairRename = true;
        c.RenamePreserveTimestamps = false;
        c.RenameIncNrSkipUnchecked = false;
    }
    ~TRunnerEnv() {
        morv::SetProgramFolderOverride("");
        morv::ClearDataFolderCache();
    }
    std::string UndoFolder() const { return morv::GetAppFilePath(morv::TAppFileKind::afkUndoFolder); }
    std::string DataFolder() const { return morv::GetAppFilePath(morv::TAppFileKind::afkDataFolder); }
    // The journals in the undo folder, sorted by name.
    std::vector<std::string> Journals() const {
        std::vector<std::string> out;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(UndoFolder(), ec))
            out.push_back(e.path().string());
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    TempDir home_;
    TempDir program_;
};

// Gives every item whose old file name is a key of the map the mapped new name (whole
// name, extension included).
class TMapMethod : public morv::TBatchMethod {
public:
    std::map<std::string, std::string> Names;

    std::string GetDisplayName() const override { return "Map"; }
    void Apply(morv::TBatchList& items, bool) override {
        for (int i = 0; i < items.Count(); ++i) {
            morv::TRenInfo& item = *items.GetItem(i);
            const std::string old = item.Filename.substr(item.Filename.rfind('/') + 1);
            auto it = Names.find(old);
            if (it != Names.end()) item.NewName = it->second;
        }
    }
    void LoadFromStrings(const morv::TMethodValues&) override {}
    void SaveToStrings(morv::TMethodValues&) const override {}
    std::string GetMethodId() const override { return "map"; }
};

// A folder of real files, the items made for them and a runner over them.
template <class TRunner = morv::TBatchRunner>
class TBatchFixture {
public:
    explicit TBatchFixture(const char* base = nullptr) : dir_(base) {
        runner.Items = &list;
        runner.CollisionRule = rule.get();
        runner.OutputFolderMethod = &outputFolder;
        runner.Methods.push_back(&map);
    }
    ~TBatchFixture() { list.Clear(); }

    std::string Path(const std::string& rel) const { return dir_.path() + "/" + rel; }
    const std::string& Folder() const { return dir_.path(); }

    // A file with its content (made when missing), added as an item.
    morv::TRenInfo& AddFile(const std::string& rel, const std::string& content = "") {
        if (!Exists(Path(rel))) WriteFile(Path(rel), content.empty() ? rel : content);
        return AddItem(Path(rel), true);
    }
    morv::TRenInfo& AddFolder(const std::string& rel) {
        std::filesystem::create_directories(Path(rel));
        runner.ItemsAreFiles = false;
        return AddItem(Path(rel), false);
    }
    morv::TRenInfo& AddItem(const std::string& path, bool isFile) {
        auto* item = new morv::TRenInfo(path, isFile);
        item->ReadFileInfo();
        list.Add(item);
        return *item;
    }
    // A file that is not an item.
    void AddOutsider(const std::string& rel, const std::string& content) { WriteFile(Path(rel), content); }
    void Rename(const std::string& from, const std::string& to) { map.Names[from] = to; }
    void SetRule(const std::string& id, const std::string& startValue = "", const std::string& pattern = "",
                 const std::string& separator = "_") {
        morv::TNameCollisionRuleManager manager;
        manager.Separator = separator;
        manager.StartValue = startValue;
        manager.Pattern = pattern;
        rule = manager.CreateRule(manager.FindById(id));
        runner.CollisionRule = rule.get();
    }
    morv::TRenInfo& Item(int i) { return *list.GetItem(i); }
    std::string Content(const std::string& rel) const { return ReadFile(Path(rel)); }
    bool Has(const std::string& rel) const { return Exists(Path(rel)); }

    morv::TBatchList list;
    TMapMethod map;
    morv::TBatchMethodOutputFolder outputFolder;
    std::unique_ptr<morv::TNameCollisionRule> rule = std::make_unique<morv::TNameCollisionRuleFail>();
    TRunner runner;

private:
    TempDir dir_;
};

}  // namespace morvtest
