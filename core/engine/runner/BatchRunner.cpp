#include "BatchRunner.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <exception>
#include <future>
#include <unordered_map>
#include <unordered_set>

#include "BatchFileStore.h"
#include "BatchList.h"
#include "BatchMethod.h"
#include "BatchMethod_OutputFolder.h"
#include "ExifToolUtil.h"
#include "FileNameKey.h"
#include "ItemStatus.h"
#include "JsonUtil.h"
#include "NameHashSet.h"
#include "NameCollisionRule.h"
#include "PlatformUtils.h"
#include "RenInfo.h"
#include "RunContext.h"
#include "StuffDates.h"
#include "StuffPaths.h"
#include "StuffScan.h"
#include "UndoList.h"
#include "Utf8.h"
#include "uConfig.h"
#include "uGPSCacher.h"
#include "uPreparedTags.h"

namespace morv {

TBatchRunnerServices& BatchRunnerServices() {
    static TBatchRunnerServices services;
    return services;
}

namespace {

constexpr size_t kPatternCacheLimit = 5000;
constexpr size_t kMaxNameBytes = 255;
constexpr const char* kIntoItself = "Cannot move a folder into itself";

bool AnalyticsEnabled() {
    return Config().ProgramAnalyticsEnabled() == TTriState::tsTrue;
}

// Folder part of a path without its trailing separator ("/" for the root).
std::string_view ParentFolderView(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return std::string_view();
    if (slash == 0) return "/";
    return std::string_view(path).substr(0, slash);
}

// The name holds one of the nine characters file names may not hold.
bool HasForbiddenChar(const std::string& name) {
    return name.find_first_of(ForbiddenFileNameChars) != std::string::npos;
}

// Open-addressing table from texts (paths and names) to values, for the per-run maps that
// hold one entry per item. The texts are kept in one arena, so that filling and asking
// stay cheap for 100,000 entries.
template <class V>
class TTextTable {
public:
    // Room for n entries whose keys take about `bytes` together.
    void Reserve(size_t n, size_t bytes = 0) {
        entries_.reserve(n);
        arena_.reserve(bytes);
        size_t cap = 16;
        while (cap < n * 2) cap *= 2;
        if (cap > index_.size()) Rehash(cap);
    }
    size_t Size() const { return entries_.size(); }
    bool Empty() const { return entries_.empty(); }

    V* Find(std::string_view key) {
        if (index_.empty()) return nullptr;
        const uint32_t hash = Hash(key);
        const size_t mask = index_.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            const uint32_t at = index_[i];
            if (at == 0) return nullptr;
            TEntry& e = entries_[at - 1];
            if (e.hash == hash && Key(e) == key) return &e.value;
        }
    }
    // The value under the key, added with `value` when the key is new. The pointer stays
    // valid until the next Insert; `number` gets the entry's number, which stays.
    std::pair<V*, bool> Insert(std::string_view key, const V& value) {
        size_t number = 0;
        return Insert(key, value, number);
    }
    std::pair<V*, bool> Insert(std::string_view key, const V& value, size_t& number) {
        if ((entries_.size() + 1) * 2 > index_.size()) Rehash(index_.empty() ? 16 : index_.size() * 2);
        const uint32_t hash = Hash(key);
        const size_t mask = index_.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            const uint32_t at = index_[i];
            if (at != 0) {
                TEntry& e = entries_[at - 1];
                if (e.hash == hash && Key(e) == key) {
                    number = at - 1;
                    return {&e.value, false};
                }
                continue;
            }
            entries_.push_back(TEntry{arena_.size(), static_cast<uint32_t>(key.size()), hash, value});
            arena_.append(key);
            index_[i] = static_cast<uint32_t>(entries_.size());
            number = entries_.size() - 1;
            return {&entries_.back().value, true};
        }
    }
    // The key and the value of an entry by its number.
    std::string_view KeyAt(size_t number) const { return Key(entries_[number]); }
    V& ValueAt(size_t number) { return entries_[number].value; }

private:
    struct TEntry {
        size_t offset;
        uint32_t length;
        uint32_t hash;
        V value;
    };
    static uint32_t Hash(std::string_view key) {
        const size_t h = std::hash<std::string_view>{}(key);
        return static_cast<uint32_t>(h ^ (h >> 32));
    }
    std::string_view Key(const TEntry& e) const { return std::string_view(arena_).substr(e.offset, e.length); }
    void Rehash(size_t cap) {
        index_.assign(cap, 0);
        for (size_t n = 0; n < entries_.size(); ++n)
            for (size_t i = entries_[n].hash & (cap - 1);; i = (i + 1) & (cap - 1)) {
                if (index_[i] != 0) continue;
                index_[i] = static_cast<uint32_t>(n + 1);
                break;
            }
    }

    std::vector<TEntry> entries_;
    std::vector<uint32_t> index_;  // 0 free, else entry number + 1
    std::string arena_;
};

// Whether entries exist, for the many targets of a batch. A folder that many targets go
// into is listed once, provided it tells names apart by letter case (tested with the
// other-case spelling of one of its entries); every other path is asked on its own. A
// listed folder keeps hashes of its names, so a yes may be wrong (the caller asks the path
// then), a no is not. The answer only decides statuses: the file operations never replace
// an entry anyway.
class TTargetProbe {
public:
    TTargetProbe() = default;
    TTargetProbe(const TTargetProbe&) = delete;
    TTargetProbe& operator=(const TTargetProbe&) = delete;
    ~TTargetProbe() { TakePrefetched(); }

    // The folders many targets will likely go into (a folder with the number of targets
    // expected there) are listed on a thread of their own while the methods run, and the
    // listings taken already are made into name sets there. A folder prefetched so takes
    // the place of the listing on first need.
    void Prefetch(std::vector<std::pair<std::string, int>> folders, std::vector<TFolderListing> listings = {}) {
        TakePrefetched();
        if (folders.empty() && listings.empty()) return;
        auto work = [folders = std::move(folders), listings = std::move(listings)]() {
            std::vector<std::pair<std::string, TFolder>> listed;
            for (const TFolderListing& listing : listings) listed.emplace_back(listing.Folder, Adopted(listing));
            for (const auto& [folder, expected] : folders) {
                TFolder f;
                List(folder, expected, f);
                listed.emplace_back(folder, std::move(f));
            }
            return listed;
        };
        try {
            prefetch_ = std::async(std::launch::async, std::move(work));
        } catch (const std::exception&) {
            // No thread: the folders are listed when they are asked.
        }
    }

    // Prefetch for the folders of the items where kListFrom or more are: a rename leaves
    // the targets there unless a method moves them. The folders of the listings given are
    // taken from them.
    void PrefetchItemFolders(const TRenInfoList& items, std::vector<TFolderListing>&& listings) {
        std::unordered_map<std::string, int> counts;
        std::string path, folder;
        std::string_view lastPath;
        int* last = nullptr;
        for (const TRenInfo* item : items) {
            if (!last || item->Path() != lastPath) {
                // The folder of a target in the item's folder, as FolderOf gives it.
                path.assign(item->Path());
                if (!path.empty() && path.back() != '/') path.push_back('/');
                path.push_back('x');
                folder.assign(FolderOf(path));
                last = &counts[folder];
                lastPath = item->Path();
            }
            ++*last;
        }
        std::vector<TFolderListing> taken;
        for (TFolderListing& listing : listings)
            if (counts.erase(listing.Folder) != 0) taken.push_back(std::move(listing));
        std::vector<std::pair<std::string, int>> folders;
        for (auto& [name, count] : counts)
            if (count >= kListFrom) folders.emplace_back(name, count);
        Prefetch(std::move(folders), std::move(taken));
    }

    // Pass A: one more target will be asked for in this folder.
    void Expect(const std::string& target) {
        const std::string_view folder = FolderOf(target);
        if (!lastExpected_ || folder != lastExpectedFolder_) {
            lastExpectedFolder_.assign(folder);
            lastExpected_ = &expected_[lastExpectedFolder_];
        }
        ++*lastExpected_;
    }

    // An entry of any kind is at the path (links not followed).
    bool Exists(const std::string& target) {
        const std::string_view folder = FolderOf(target);
        if (!last_ || folder != lastFolder_) {
            lastFolder_.assign(folder);
            last_ = &Folder(lastFolder_);
        }
        if (!last_->listed) return TPlatformUtils::EntryExists(target);
        const std::string_view name = std::string_view(target).substr(target.rfind('/') + 1);
        return last_->names.Contains(TNameHashSet::Hash(name));
    }

private:
    static constexpr int kListFrom = 64;  // targets in one folder before it is listed

    struct THash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using TNames = TNameHashSet;
    struct TFolder {
        bool listed = false;
        TNames names;
    };

    // The folder part of a path (a target always holds a separator).
    static std::string_view FolderOf(const std::string& path) {
        const auto slash = path.rfind('/');
        if (slash == std::string::npos) return ".";
        return slash == 0 ? std::string_view("/") : std::string_view(path).substr(0, slash);
    }

    // The listings of Prefetch, once they are done; one that failed is made again when asked.
    void TakePrefetched() {
        if (!prefetch_.valid()) return;
        try {
            for (auto& [folder, f] : prefetch_.get()) folders_.try_emplace(folder, std::move(f));
        } catch (const std::exception&) {
        }
    }

    TFolder& Folder(const std::string& folder) {
        TakePrefetched();
        auto it = folders_.find(folder);
        if (it != folders_.end()) return it->second;
        TFolder& f = folders_[folder];
        auto expected = expected_.find(folder);
        if (expected != expected_.end() && expected->second >= kListFrom) List(folder, expected->second, f);
        return f;
    }

    // A listing taken already, as the folder's names (its letter-case test made now).
    static TFolder Adopted(const TFolderListing& listing) {
        TFolder f;
        f.names.Reserve(listing.Hashes.size());
        for (uint64_t hash : listing.Hashes) f.names.Insert(hash);
        f.listed = f.names.Empty() || SeparatesCase(listing.Folder, f.names, listing.Sample);
        if (!f.listed) f.names = TNames();
        return f;
    }

    static void List(const std::string& folder, int expected, TFolder& f) {
        const size_t limit = static_cast<size_t>(expected) * 4 + 4096;
        f.names.Reserve(static_cast<size_t>(expected) + 16);
        bool complete = true;
        size_t listed = 0;
        std::string sample;  // the first name with a letter, for the letter-case test
        const bool opened = TPlatformUtils::ListFolder(folder, [&](std::string_view name) {
            if (listed >= limit) {
                complete = false;  // a huge folder for a few targets: asking is cheaper
                return false;
            }
            ++listed;
            if (sample.empty() && HasAsciiLetter(name)) sample.assign(name);
            f.names.Insert(TNameHashSet::Hash(name));
            return true;
        });
        if (!opened) {
            // A folder that is not there holds nothing; any other failure: ask each path.
            f.listed = errno == ENOENT || errno == ENOTDIR;
            f.names = TNames();
            return;
        }
        if (!complete) {
            f.names = TNames();
            return;
        }
        f.listed = listed == 0 || SeparatesCase(folder, f.names, sample);
        if (!f.listed) f.names = TNames();
    }

    // The folder tells names that differ only in letter case apart, tested with the
    // other-case spelling of `sample`, its first entry with a letter (none: not known).
    static bool SeparatesCase(const std::string& folder, const TNames& names, const std::string& sample) {
        if (sample.empty()) return false;
        const std::string other = AsciiSwapCase(sample);
        if (names.Contains(TNameHashSet::Hash(other))) return true;  // both spellings are entries of their own
        return !TPlatformUtils::EntryExists(folder + "/" + other);
    }

    std::unordered_map<std::string, int, THash, std::equal_to<>> expected_;
    std::unordered_map<std::string, TFolder, THash, std::equal_to<>> folders_;
    std::string lastExpectedFolder_, lastFolder_;
    int* lastExpected_ = nullptr;
    TFolder* last_ = nullptr;
    std::future<std::vector<std::pair<std::string, TFolder>>> prefetch_;
};

// The name needs CleanFileName: it ends with a dot or holds a control character.
bool NeedsCleaning(const std::string& name) {
    if (!name.empty() && name.back() == '.') return true;
    for (char c : name)
        if (static_cast<unsigned char>(c) < 32) return true;
    return false;
}

// Two extensions are the same without regard to letter case.
bool SameExtension(std::string_view a, std::string_view b) {
    if (IsAscii(a) && IsAscii(b)) return SameTextAscii(a, b);
    return Utf8LowerCase(a) == Utf8LowerCase(b);
}

// A good checked item's new name is cleaned where it needs it; a name given by hand takes
// its place, cleaned, with stOkNameOverride.
void TakeOverrideOrClean(TRenInfo& item) {
    if (IsStatusOk(item.ErrorCode) && item.Checked && NeedsCleaning(item.NewName))
        item.NewName = CleanFileName(item.NewName);
    const std::string& override = item.NewNameOverride();
    if (!override.empty()) {
        item.NewName = CleanFileName(override);
        item.SetErrorCode(stOkNameOverride);
    }
}

// The checks of the new names of a batch, in two passes over the item list. Pass A files
// every target and marks those that two items claim; pass B checks each good checked item
// in list order: the collision rule resolves its clash, then its name, its target on disk
// and its extension are checked.
class TNameChecks {
public:
    TNameChecks(const TRenInfoList& list, TNameCollisionRule& rule, TBatchMode mode, TTargetProbe& probe)
        : list_(list), rule_(rule), mode_(mode), probe_(probe) {}

    // Pass A: clean the names, take the overrides, find targets claimed twice.
    void ClaimTargets();
    // Pass B for one good checked item at its position in the list.
    void Check(TRenInfo& item, int32_t index);
    // An item was given another extension (stExtensionChanged).
    bool ExtensionChanged() const { return extensionChanged_; }

private:
    // The steps of pass B, in order.
    void TakeTarget(const TRenInfo& item);
    void ResolveClash(TRenInfo& item, int32_t index, const std::string& oldKey);
    void ClaimFinalTarget(TRenInfo& item, int32_t index);
    void CheckTarget(TRenInfo& item, int32_t index);
    void CheckExtension(TRenInfo& item);

    // Clashing items, filed by the key of their current target.
    void MarkClash(TRenInfo* item);
    void Refile(TRenInfo* item);
    TRenInfo* OtherClash(const TRenInfo* item, const std::string& key);
    void Resolve(TRenInfo& item, int32_t index);
    // What is on disk at a target.
    bool FreedByEarlier(int32_t index, const std::string& target);
    bool TargetTaken(const TRenInfo& item, const std::string& target);

    const TRenInfoList& list_;
    TNameCollisionRule& rule_;
    const TBatchMode mode_;
    TTextTable<TRenInfo*> targets_;  // key of a new full path -> the first item that claimed it
    // By position: the entry of targets_ an item added in pass A (kNoEntry: none).
    static constexpr uint32_t kNoEntry = UINT32_MAX;
    std::vector<uint32_t> firstClaim_;
    // Key of an old full path -> the item's position; built on first need.
    TTextTable<int32_t> oldPaths_;
    bool oldPathsBuilt_ = false;
    // Items whose NameClash is set, by the key of their current new full path.
    std::unordered_map<std::string, std::vector<TRenInfo*>> clashes_;
    std::unordered_map<int32_t, std::string> clashKey_;  // by position: the key an item is filed under
    bool collisionSeen_ = false;
    bool extensionChanged_ = false;
    TTargetProbe& probe_;
    // The target of the item being checked: its full path, its key and its name's length;
    // targetNumber_ counts the targets taken, so that an answer can tell which it was for.
    std::string target_, keyBuffer_, oldKeyBuffer_;
    const std::string* key_ = nullptr;
    size_t length_ = 0;
    uint64_t targetNumber_ = 0;
    // The last answer of TargetTaken.
    const TRenInfo* takenItem_ = nullptr;
    uint64_t takenNumber_ = 0;
    bool takenResult_ = false;
};

void TNameChecks::ClaimTargets() {
    size_t bytes = 0;  // the targets' lengths, as far as the names are known now
    for (const TRenInfo* item : list_) bytes += item->NewPath().size() + 1 + item->NewName.size();
    targets_.Reserve(list_.size(), bytes + bytes / 16);
    firstClaim_.assign(list_.size(), kNoEntry);
    for (size_t i = 0; i < list_.size(); ++i) {
        TRenInfo* item = list_[i];
        item->NameClash = false;
        TakeOverrideOrClean(*item);
        BuildNewFullPath(*item, target_);
        if (IsStatusOk(item->ErrorCode) && item->Checked) probe_.Expect(target_);
        size_t entry = 0;
        auto [holder, added] = targets_.Insert(FileNameKeyOf(target_, keyBuffer_), item, entry);
        if (added) firstClaim_[i] = static_cast<uint32_t>(entry);
        if (!added) {
            MarkClash(*holder);
            MarkClash(item);
        }
    }
}

void TNameChecks::Check(TRenInfo& item, int32_t index) {
    // An item whose file is gone (or never was) cannot be renamed, in a test as in a real run.
    if (!probe_.Exists(item.Filename) && !TPlatformUtils::EntryExists(item.Filename)) {
        item.SetErrorCode(stSourceNotFound);
        return;
    }
    if (item.NewName.empty()) {
        item.SetErrorCode(stNoFilename);
        return;
    }
    TakeTarget(item);
    const std::string& oldKey = FileNameKeyOf(item.Filename, oldKeyBuffer_);
    ResolveClash(item, index, oldKey);
    ClaimFinalTarget(item, index);
    if (*key_ == oldKey) return;  // the item keeps its place
    CheckTarget(item, index);
    CheckExtension(item);
}

void TNameChecks::TakeTarget(const TRenInfo& item) {
    length_ = item.NewName.size();
    ++targetNumber_;
    BuildNewFullPath(item, target_);
    key_ = &FileNameKeyOf(target_, keyBuffer_);
}

// A target that something else holds on disk, or that another clashing item has, goes to
// the collision rule.
void TNameChecks::ResolveClash(TRenInfo& item, int32_t index, const std::string& oldKey) {
    if (*key_ != oldKey && TargetTaken(item, target_) && !FreedByEarlier(index, target_)) {
        Resolve(item, index);
        TakeTarget(item);
        MarkClash(&item);
        Refile(&item);
        auto [holder, added] = targets_.Insert(*key_, &item);
        if (!added) MarkClash(*holder);
    }
    if (item.NameClash && OtherClash(&item, *key_)) {
        Resolve(item, index);
        TakeTarget(item);
    }
}

// The final target must not be one that an item checked earlier ended with, also when a
// rule's name meets a name that was unique before (stPossibleDuplicate).
void TNameChecks::ClaimFinalTarget(TRenInfo& item, int32_t index) {
    // The entry the item made in pass A, when its key is still the same, without a search.
    const uint32_t first = firstClaim_[static_cast<size_t>(index)];
    auto [slot, added] = first != kNoEntry && targets_.KeyAt(first) == *key_
                             ? std::pair<TRenInfo**, bool>(&targets_.ValueAt(first), false)
                             : targets_.Insert(*key_, &item);
    if (!added && *slot != &item) {
        TRenInfo* holder = *slot;
        if (HasSameTarget(*holder, target_)) {
            MarkClash(holder);
            MarkClash(&item);
            Refile(&item);
            collisionSeen_ = true;
        } else {
            *slot = &item;
        }
    }
    if (IsStatusOk(item.ErrorCode) && collisionSeen_ && OtherClash(&item, *key_))
        item.SetErrorCode(stPossibleDuplicate);
}

// The new name and what is at its target: stInvalidChars, stNameTooLong, a folder moved
// into itself (stUnknownError), stFolderOtherDrive, stFileExists.
void TNameChecks::CheckTarget(TRenInfo& item, int32_t index) {
    if (HasForbiddenChar(item.NewName)) item.SetErrorCode(stInvalidChars);
    if (!IsStatusOk(item.ErrorCode)) return;
    // Longer than the file system allows (255 bytes), which also covers more than 255
    // UTF-16 code units.
    if (length_ > kMaxNameBytes) item.SetErrorCode(stNameTooLong);
    if (IsStatusOk(item.ErrorCode) && !item.isFile && mode_ != TBatchMode::bmCopy &&
        TPlatformUtils::MovesIntoItself(item.Filename, target_)) {
        item.SetErrorCode(stUnknownError);
        item.SetErrorMessage(kIntoItself);
    }
    if (!IsStatusOk(item.ErrorCode)) return;
    if (!item.isFile && TPlatformUtils::OnOtherFileSystem(item.Filename, target_))
        item.SetErrorCode(stFolderOtherDrive);
    else if (TargetTaken(item, target_) && !FreedByEarlier(index, target_))
        item.SetErrorCode(stFileExists);
}

// A file given another extension is stExtensionChanged, which the front end confirms.
void TNameChecks::CheckExtension(TRenInfo& item) {
    if (!IsStatusOk(item.ErrorCode) || !item.isFile) return;
    const std::string ext = ExtractItemExt(item.NewName);
    if (!ext.empty() && !SameExtension(ext, item.Extension())) {
        item.SetErrorCode(stExtensionChanged);
        extensionChanged_ = true;
    }
}

// Marks an item as clashing and files it under the key of its current target.
void TNameChecks::MarkClash(TRenInfo* item) {
    item->NameClash = true;
    auto [it, added] = clashKey_.try_emplace(item->Index);
    if (!added) return;
    it->second = FileNameKey(item->GetNewFilename());
    clashes_[it->second].push_back(item);
}

// Files a clashing item again after its target changed.
void TNameChecks::Refile(TRenInfo* item) {
    auto filed = clashKey_.find(item->Index);
    if (filed == clashKey_.end()) return;
    std::string key = FileNameKey(item->GetNewFilename());
    if (key == filed->second) return;
    auto it = clashes_.find(filed->second);
    if (it != clashes_.end()) {
        auto& bucket = it->second;
        bucket.erase(std::remove(bucket.begin(), bucket.end(), item), bucket.end());
        if (bucket.empty()) clashes_.erase(it);
    }
    clashes_[key].push_back(item);
    filed->second = std::move(key);
}

// Another clashing item whose current target has this key.
TRenInfo* TNameChecks::OtherClash(const TRenInfo* item, const std::string& key) {
    auto it = clashes_.find(key);
    if (it == clashes_.end()) return nullptr;
    for (TRenInfo* other : it->second)
        if (other != item && other->NameClash) return other;
    return nullptr;
}

// The collision rule gives the item (and for some rules later items) a new name.
void TNameChecks::Resolve(TRenInfo& item, int32_t index) {
    collisionSeen_ = true;
    rule_.ResolvedItems.clear();
    rule_.Resolve(item, index);
    for (TRenInfo* changed : rule_.ResolvedItems) Refile(changed);
    rule_.ResolvedItems.clear();
}

// The entry at the target is the old path of an earlier item that goes away first.
bool TNameChecks::FreedByEarlier(int32_t index, const std::string& target) {
    if (mode_ == TBatchMode::bmCopy) return false;  // a copy leaves its source
    if (!oldPathsBuilt_) {
        size_t bytes = 0;
        for (const TRenInfo* item : list_) bytes += item->Filename.size();
        oldPaths_.Reserve(list_.size(), bytes);
        std::string buffer;
        const int32_t count = static_cast<int32_t>(list_.size());
        for (int32_t i = 0; i < count; ++i) oldPaths_.Insert(FileNameKeyOf(list_[i]->Filename, buffer), i);
        oldPathsBuilt_ = true;
    }
    std::string buffer;
    const int32_t* at = oldPaths_.Find(FileNameKeyOf(target, buffer));
    if (!at || *at > index) return false;
    const TRenInfo& other = *list_[static_cast<size_t>(*at)];
    return other.Checked && IsStatusOk(other.ErrorCode) && other.ErrorCode != stIgnoreOnDuplicate &&
           other.GetNewFilename() != other.Filename;
}

// Something other than the item itself is at the target. The item's own entry spelled
// another way does not count, except for a copy, which cannot go onto its source; a
// second hard link of the item's file is an entry of its own.
bool TNameChecks::TargetTaken(const TRenInfo& item, const std::string& target) {
    // Asked for the target taken last (target_): the answer of the last time.
    const bool current = &target == &target_;
    if (current && takenItem_ == &item && takenNumber_ == targetNumber_) return takenResult_;
    bool taken = probe_.Exists(target) && TPlatformUtils::EntryExists(target);
    if (taken && mode_ != TBatchMode::bmCopy && TPlatformUtils::IsOwnEntry(item.Filename, target)) taken = false;
    takenItem_ = current ? &item : nullptr;
    takenNumber_ = targetNumber_;
    takenResult_ = taken;
    return taken;
}

// Pair followers take their head's new name with their own extension, its status
// (stOkFilePair when that is good) and its new dates.
void ApplyPairNames(const std::vector<TRenInfoPair>& pairs) {
    for (const TRenInfoPair& pair : pairs) {
        TRenInfo& f = *pair.Item;
        const TRenInfo& h = *pair.FirstItem;
        f.SetErrorCode(IsStatusOk(h.ErrorCode) ? stOkFilePair : h.ErrorCode);
        f.NewName = h.NewBasename();
        f.NewName += f.Extension();
        f.SetNewPath(h.NewPath());
        if (f.ScriptLog() != h.ScriptLog()) f.SetScriptLog(h.ScriptLog());
        if (h.NewAccessedDate != h.AccessedDate) f.NewAccessedDate = h.NewAccessedDate;
        if (h.NewCreatedDate != h.CreatedDate) f.SetNewCreatedDate(h.NewCreatedDate);
        if (h.NewModifiedDate != h.ModifiedDate) f.SetNewModifiedDate(h.NewModifiedDate);
    }
}

// The item is one the file operations do (stIgnoreOnDuplicate items are not).
bool IsToBeDone(const TRenInfo& item) {
    return item.Checked && IsStatusOk(item.ErrorCode) && item.ErrorCode != stIgnoreOnDuplicate;
}

// After an exception, the checked items from `reached` on that the file operations did not
// reach say that they were left.
void MarkUnreached(const TRenInfoList& all, size_t reached) {
    for (size_t i = reached; i < all.size(); ++i) {
        TRenInfo& item = *all[i];
        if (!IsToBeDone(item)) continue;
        item.SetErrorCode(stUnknownError);
        item.SetErrorMessage("The batch stopped before this item: nothing was done to it");
    }
}

// Raises EBatchStopped when a stop request (SIGINT, SIGTERM, SIGHUP) came.
void ThrowIfStopRequested(size_t operationsDone, bool testMode) {
    const int sig = TPlatformUtils::StopSignal();
    if (sig == 0) return;
    const char* abbrev = sigabbrev_np(sig);
    throw EBatchStopped("The batch was stopped by " + (abbrev ? "SIG" + std::string(abbrev) : "signal " + std::to_string(sig)) +
                        " after " + std::to_string(operationsDone) + " of its file operations" +
                        (testMode ? std::string() : "; the undo journal holds every one of them"));
}

}  // namespace

// Per-run state that lives from the start of the checks to the clean-up.
struct TBatchRunner::TRunState {
    TTargetProbe probe;  // what is on disk at the targets
    TBatchList work;  // the items the methods see; does not own them
    std::vector<TRenInfoPair> pairs;
    bool extensionChanged = false;
    TUndoList undo;
    std::string journalProblem;  // where the journal went instead, or why it is missing
    size_t reached = 0;          // items of the list the file operations have begun

    TRunState() = default;
    ~TRunState() { work.Items().clear(); }  // the items stay with the runner's list
    TRunState(const TRunState&) = delete;
    TRunState& operator=(const TRunState&) = delete;
};

TBatchRunner::TBatchRunner() : StatusCounts(ItemStatusCount, 0) {}

TBatchRunner::~TBatchRunner() = default;

void TBatchRunner::BatchEnded() {
    if (TestMode || !AnalyticsEnabled()) return;
    const auto& send = BatchRunnerServices().SendBatchStatistics;
    if (!send) return;
    try {
        send(*this);
    } catch (...) {
    }
}

std::string TBatchRunner::NewJournalFileName(const std::string& undoFolder) {
    const double seconds = DateTimeToUnixUtc(NowLocal());
    const long long number = std::llround(seconds);
    return GetUniqueFileName(IncludeTrailingPathDelimiter(undoFolder) + std::to_string(number) + ".json");
}

bool TBatchRunner::PerformFileOperation(TBatchMode mode, const std::string& oldPath, const std::string& newPath) {
    if (mode != TBatchMode::bmRename && mode != TBatchMode::bmMove && mode != TBatchMode::bmCopy)
        return PerformBatchOperation(mode, oldPath, newPath);  // raises for the unknown mode
    if (!ItemsAreFiles && mode != TBatchMode::bmCopy && TPlatformUtils::MovesIntoItself(oldPath, newPath))
        throw Exception(kIntoItself);  // before any folder is made inside it
    // The target folder, made once per run. Renaming folders may take a folder away again,
    // so folder batches make sure of it every time.
    const std::string_view folderView = ParentFolderView(newPath);
    if (ItemsAreFiles && !lastKnownFolder_.empty() && folderView == lastKnownFolder_) {
        // The folder of the last target: known to exist.
    } else if (!folderView.empty() && (!ItemsAreFiles || knownFolders_.count(std::string(folderView)) == 0)) {
        const std::string folder(folderView);
        // A source that is gone (a folder renamed earlier in the batch took it along) gets
        // no target folder: one made now would stand where nothing was asked for.
        if (!TPlatformUtils::EntryExists(oldPath)) {
            const int err = errno;
            throw Exception("Error: \"" + oldPath + "\" is no longer there (" + std::strerror(err) +
                            "), so nothing was made for it");
        }
        if (!TPlatformUtils::ForceDirectories(folder)) {
            const int err = errno;
            throw Exception("Could not create folder \"" + folder + "\": " + std::strerror(err));
        }
        if (ItemsAreFiles) knownFolders_.insert(folder);
    }
    if (ItemsAreFiles && !folderView.empty()) lastKnownFolder_.assign(folderView);
    // Copies (and moves, which copy across file systems) write temporaries into the target
    // folder; those of a killed process would stay there for ever.
    if (mode != TBatchMode::bmRename && !folderView.empty() && clearedFolders_.insert(std::string(folderView)).second) {
        for (const std::string& path : TPlatformUtils::RemoveStaleCopies(std::string(folderView)))
            Note("Removed \"" + path + "\", left by a copy that was ended before it was done");
    }
    if (mode == TBatchMode::bmCopy) return TPlatformUtils::CopyFile(oldPath, newPath);
    return TPlatformUtils::MoveFile(oldPath, newPath);
}

void TBatchRunner::ResetItems() {
    TBatchList* list = Items;
    auto events = std::make_shared<TRenInfoEvents>();
    events->OnPlaceLookup = [list](TRenInfo&) { LookupGpsPlaces(*list); };
    events->OnExifToolLoad = [list](TRenInfo&) { ReadExifToolValues(list->Items()); };
    const TRenInfoList& all = Items->Items();
    for (size_t i = 0; i < all.size(); ++i) {
        PrefetchItemsAhead(all, i);
        TRenInfo* item = all[i];
        item->SetErrorCode(stOk);
        const auto slash = item->Filename.rfind('/');
        if (slash == std::string::npos)
            item->NewName = item->Filename;
        else
            item->NewName.assign(item->Filename, slash + 1, std::string::npos);
        item->ResetNewPath();
        item->NewAccessedDate = item->AccessedDate;
        item->SetNewCreatedDate(item->CreatedDate);
        item->SetNewModifiedDate(item->ModifiedDate);
        if (!item->ScriptLog().empty()) item->SetScriptLog(std::string());
        item->SetEvents(events);
    }
}

void TBatchRunner::ApplyTimestamps(TRenInfo& item) {
    if (!IsStatusOk(item.ErrorCode)) return;
    if (item.ModifiedDate == item.NewModifiedDate && item.AccessedDate == item.NewAccessedDate &&
        item.CreatedDate == item.NewCreatedDate)
        return;
    try {
        if (item.isFile)
            TPlatformUtils::SetFileTimes(item.Filename, item.NewCreatedDate, item.NewAccessedDate,
                                         item.NewModifiedDate);
        else
            TPlatformUtils::SetPathTimes(item.Filename, item.NewCreatedDate, item.NewModifiedDate);
    } catch (const std::exception& e) {
        item.SetErrorCode(stUnknownError);
        item.SetErrorMessage(e.what());
    }
}

namespace {

// "Error" with the system's reason for a failed file operation, and what the file layer
// adds to it.
std::string OperationError(int err) {
    std::string text = "Error";
    if (err != 0) text += std::string(": ") + std::strerror(err);
    const std::string& detail = TPlatformUtils::LastFailureDetail();
    if (!detail.empty()) text += " (" + detail + ")";
    return text;
}

// The entries a folder move had to leave in its source, for the item's message.
std::string LeftBehindText(const std::vector<std::string>& left) {
    constexpr size_t kShown = 5;
    std::string text = "The folder was copied whole to its target, but its source could not be removed completely; "
                       "left in the source: ";
    for (size_t i = 0; i < left.size() && i < kShown; ++i) text += (i ? ", \"" : "\"") + left[i] + "\"";
    if (left.size() > kShown) text += " and " + std::to_string(left.size() - kShown) + " more";
    return text;
}

}  // namespace

bool TBatchRunner::RunItemOperation(const std::string& target, TRenInfo& item, bool& done) {
    errno = 0;
    try {
        done = PerformFileOperation(BatchMode, item.Filename, target);
    } catch (const std::exception& e) {
        item.SetErrorCode(stUnknownError);
        item.SetErrorMessage(e.what());
        return false;
    }
    if (done) return true;
    const int err = errno;
    if (err == EEXIST) {
        // Something took the target after the checks: as the checks would have said.
        item.SetErrorCode(stFileExists);
        return false;
    }
    item.SetErrorCode(stUnknownError);
    // A folder moved across file systems whose source could not go completely: the copy is
    // whole at the target, so the pair is journaled and the rest named.
    const std::vector<std::string>& left = TPlatformUtils::MoveLeftBehind();
    if (BatchMode == TBatchMode::bmMove && err == ENOTEMPTY && !left.empty() && TPlatformUtils::DirectoryExists(target)) {
        item.SetErrorMessage(LeftBehindText(left));
        return true;
    }
    item.SetErrorMessage(OperationError(err));
    return false;
}

void TBatchRunner::PerformItemOperation(TUndoList& undo, const std::string& target, TRenInfo& item) {
    // In the journal before it is done, so that a batch killed at any point leaves a journal
    // naming every entry it moved; a pair whose operation did not happen is taken out again.
    try {
        undo.BeginPair(item.Filename, target);
    } catch (const std::exception& e) {
        item.SetErrorCode(stUnknownError);
        item.SetErrorMessage(std::string("Nothing was done, as the undo journal could not be written: ") + e.what());
        throw;
    }
    bool done = false;
    undo.EndPair(RunItemOperation(target, item, done));
    if (!done) return;
    if (BatchMode == TBatchMode::bmCopy && Config().RenamePreserveTimestamps) {
        try {
            TPlatformUtils::SetFileTimes(target, item.CreatedDate, item.AccessedDate, item.ModifiedDate);
        } catch (const std::exception& e) {
            item.SetErrorCode(stUnknownError);
            item.SetErrorMessage(e.what());
        }
    }
}

namespace {

// Writes the journal under the first free name for now in the folder, left open for the
// pairs to come when keepOpen. A name that another program takes between the look and the
// write is left to it, and the next one is tried.
std::string SaveJournalIn(TUndoList& undo, const std::string& folder, bool isPrivate, bool keepOpen,
                          size_t expectedBytes) {
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const std::string name = TBatchRunner::NewJournalFileName(folder);
        if (keepOpen ? undo.OpenJournal(name, isPrivate, expectedBytes) : undo.SaveToNewFile(name, isPrivate))
            return name;
    }
    throw EFileCreateError("Unable to create a journal file in \"" + folder + "\"");
}

}  // namespace

void TBatchRunner::SaveJournal(TUndoList& undo, std::string& problem, bool keepOpen, size_t expectedBytes) {
    undo.BatchMode = BatchMode;
    const std::string undoFolder = GetAppFilePath(TAppFileKind::afkUndoFolder);
    std::string firstError;
    // Two tries in the undo folder, then the data folder, then the temporary folder (there
    // readable by the owner only).
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            TPlatformUtils::ForceDirectories(undoFolder);
            JournalFileName = SaveJournalIn(undo, undoFolder, false, keepOpen, expectedBytes);
            return;
        } catch (const std::exception& e) {
            if (firstError.empty()) firstError = e.what();
        }
    }
    const std::pair<std::string, bool> fallbacks[] = {
        {GetAppFilePath(TAppFileKind::afkDataFolder), false},
        {TPlatformUtils::TemporaryFolder(), true}};
    for (const auto& [folder, isPrivate] : fallbacks) {
        try {
            const std::string name = SaveJournalIn(undo, folder, isPrivate, keepOpen, expectedBytes);
            JournalFileName = name;
            problem = "The undo journal could not be written to \"" + undoFolder + "\" (" + firstError +
                      "); it was written to \"" + name + "\"";
            return;
        } catch (const std::exception&) {
        }
    }
    problem = "The undo journal could not be written to \"" + undoFolder + "\": " + firstError;
}

void TBatchRunner::CheckItems(TRunState& s) {
    const TRenInfoList& list = Items->Items();
    TNameChecks checks(list, *CollisionRule, BatchMode, s.probe);
    checks.ClaimTargets();
    const int32_t count = static_cast<int32_t>(list.size());
    for (int32_t index = 0; index < count; ++index) {
        TRenInfo& item = *list[static_cast<size_t>(index)];
        if (IsStatusOk(item.ErrorCode) && item.Checked) checks.Check(item, index);
        if (!IsStatusOk(item.ErrorCode)) ++ErrorCount;
        if (IsItemStatusCode(item.ErrorCode)) ++StatusCounts[static_cast<size_t>(item.ErrorCode - ItemStatusFirst)];
    }
    if (checks.ExtensionChanged()) s.extensionChanged = true;
}

void TBatchRunner::BuildWorkList(TRunState& s) {
    // A follower takes its head's name; every other item goes to the methods, in list order.
    const TRenInfoList& all = Items->Items();
    if (!Config().RenamePairRename || !ItemsAreFiles || !Items->PairGroups().EverPaired()) {
        s.work.Items() = all;
        return;
    }
    s.work.Items().reserve(all.size());
    std::vector<char> follower(all.size(), 0);
    Items->PairGroups().ForEachPair([&](const TRenInfoList& group) {
        // The list owns its groups; the head refers to its own group during the run.
        group.front()->PairGroup = const_cast<TRenInfoList*>(&group);
        for (size_t i = 1; i < group.size(); ++i) {
            if (!group[i]->isFile) continue;
            s.pairs.push_back(TRenInfoPair{group[i], group.front()});
            follower[static_cast<size_t>(group[i]->Index)] = 1;
        }
    });
    for (TRenInfo* item : all)
        if (!follower[static_cast<size_t>(item->Index)]) s.work.Items().push_back(item);
}

void TBatchRunner::ApplyMethods(TRunState& s) {
    if (BatchMode == TBatchMode::bmMove || BatchMode == TBatchMode::bmCopy) {
        OutputFolderMethod->Execute(*Items, TestMode);
        MethodApplied();
    }
    for (TBatchMethod* method : Methods) {
        if (!method) continue;
        method->Execute(s.work, TestMode);
        MethodApplied();
    }
}

// The journal exists before the first file operation and takes each pair before it is done,
// so a batch that is stopped or killed leaves the record of what it did. A journal that
// cannot be made anywhere stops the batch before it does anything.
void TBatchRunner::OpenJournal(TRunState& s) {
    const TRenInfoList& all = Items->Items();
    size_t expectedBytes = 0;  // the pairs to come, with new paths about as long as the old ones
    for (const TRenInfo* item : all)
        if (IsToBeDone(*item)) expectedBytes += 2 * item->Filename.size() + TUndoList::kJournalPairBytes;
    SaveJournal(s.undo, s.journalProblem, true, expectedBytes);
    if (!s.undo.JournalOpen()) {
        MarkUnreached(all, s.reached);
        throw Exception(s.journalProblem + "; so the batch did nothing");
    }
}

namespace {

// The order of the file operations of a folder batch: an item inside another item of the
// batch goes before it, the deepest first, so that its old path still holds when its turn
// comes (and the journal, undone last first, puts the outer folder back first). Items
// that hold none of the others keep their place in the list.
TRenInfoList NestedFirst(const TRenInfoList& all) {
    std::vector<size_t> byPath(all.size());
    for (size_t i = 0; i < all.size(); ++i) byPath[i] = i;
    std::sort(byPath.begin(), byPath.end(), [&](size_t a, size_t b) {
        const int c = all[a]->Filename.compare(all[b]->Filename);
        return c != 0 ? c < 0 : a < b;
    });
    std::vector<ptrdiff_t> depth(all.size());
    for (size_t i = 0; i < all.size(); ++i)
        depth[i] = std::count(all[i]->Filename.begin(), all[i]->Filename.end(), '/');
    std::vector<char> placed(all.size(), 0);
    TRenInfoList order;
    order.reserve(all.size());
    std::vector<size_t> inside;
    for (size_t i = 0; i < all.size(); ++i) {
        if (placed[i]) continue;
        // The paths inside this one follow "path/" in the sorted list.
        const std::string prefix = all[i]->Filename + "/";
        auto it = std::lower_bound(byPath.begin(), byPath.end(), prefix,
                                   [&](size_t k, const std::string& p) { return all[k]->Filename < p; });
        inside.clear();
        for (; it != byPath.end() && all[*it]->Filename.compare(0, prefix.size(), prefix) == 0; ++it)
            if (!placed[*it]) inside.push_back(*it);
        std::stable_sort(inside.begin(), inside.end(), [&](size_t a, size_t b) {
            const ptrdiff_t da = depth[a], db = depth[b];
            return da != db ? da > db : a < b;
        });
        for (size_t k : inside) {
            order.push_back(all[k]);
            placed[k] = 1;
        }
        order.push_back(all[i]);
        placed[i] = 1;
    }
    return order;
}

}  // namespace

void TBatchRunner::PerformOperations(TRunState& s) {
    // A test run touches no folder, so it reports in list order.
    const bool reorder = !ItemsAreFiles && !TestMode;
    TRenInfoList nested;
    if (reorder) nested = NestedFirst(Items->Items());
    const TRenInfoList& all = reorder ? nested : Items->Items();
    try {
        std::string target;
        for (TRenInfo* item : all) {
            ThrowIfStopRequested(s.undo.Count(), TestMode);
            ++s.reached;
            if (!item->Checked) continue;
            if (IsToBeDone(*item) && !TestMode) {
                BuildNewFullPath(*item, target);
                ApplyTimestamps(*item);
                PerformItemOperation(s.undo, target, *item);
            }
            if (IsStatusOk(item->ErrorCode))
                ++OkCount;
            else
                ++ErrorCount;
            ItemProcessed(*item);
        }
        ThrowIfStopRequested(s.undo.Count(), TestMode);
    } catch (const std::exception& e) {
        // What was done so far is in the journal already.
        if (TestMode) throw;
        MarkUnreached(all, s.reached);
        FinishJournal(s);
        if (s.journalProblem.empty()) throw;
        throw Exception(std::string(e.what()) + ". " + s.journalProblem);
    } catch (...) {
        if (!TestMode) {
            MarkUnreached(all, s.reached);
            FinishJournal(s);
        }
        throw;
    }
}

// Writes the last pairs and closes the journal; one that could not take them is written
// again whole, elsewhere if need be.
void TBatchRunner::FinishJournal(TRunState& s) {
    try {
        s.undo.CloseJournal();
    } catch (const std::exception&) {
    }
    if (!s.undo.JournalFailed()) return;
    s.journalProblem.clear();
    SaveJournal(s.undo, s.journalProblem, false);
    if (s.journalProblem.empty()) s.journalProblem = "The undo journal was written again to \"" + JournalFileName + "\"";
}

void TBatchRunner::BeginRun(TRunState& s, bool testMode) {
    TestMode = testMode;
    JournalFileName.clear();
    knownFolders_.clear();
    lastKnownFolder_.clear();
    clearedFolders_.clear();
    const TRenInfoList& all = Items->Items();
    for (size_t i = 0; i < all.size(); ++i) all[i]->Index = static_cast<int32_t>(i);

    if (PreparedTagsCache().Count() > kPatternCacheLimit) PreparedTagsCache().Clear();

    BuildWorkList(s);

    StatusCounts.assign(ItemStatusCount, 0);
    ErrorCount = 0;
    OkCount = 0;
    s.undo.UndoType = ItemsAreFiles ? TUndoType::utFiles : TUndoType::utFolders;

    const int32_t n = s.work.Count();
    const int32_t numbered = Config().RenameIncNrSkipUnchecked ? TRunContext::CountChecked(*Items, n) : n;
    RunContext().BeginRun(Items, numbered, NowLocal());
    RunContext().ClearUsedRandoms();
    TBatchFileStore::MarkAllUnused();
    RunContext().SeedRandom(static_cast<uint32_t>(TPlatformUtils::GetTickCount()));
}

namespace {

// The clean-up of a run, however the run ends.
class TRunCleanup {
public:
    TRunCleanup(TBatchRunner& runner, TBatchList& items, std::uint64_t startTick)
        : runner_(runner), items_(items), startTick_(startTick) {}
    ~TRunCleanup() {
        if (tagUsage) EndTagUsage();
        ClearPlaceLookups(items_.Items());
        for (TRenInfo* item : items_.Items()) item->PairGroup = nullptr;
        RunContext().EndRun();
        ClearItemCountCache();
        try {
            TBatchFileStore::RemoveUnused();
        } catch (...) {
        }
        runner_.ElapsedMs = static_cast<int32_t>(TPlatformUtils::GetTickCount() - startTick_);
    }
    TRunCleanup(const TRunCleanup&) = delete;
    TRunCleanup& operator=(const TRunCleanup&) = delete;

    bool tagUsage = false;  // the run records tag usage (EndTagUsage)

private:
    TBatchRunner& runner_;
    TBatchList& items_;
    std::uint64_t startTick_;
};

}  // namespace

bool TBatchRunner::NeedsMetadata() const {
    for (TBatchMethod* method : Methods)
        if (method && method->NeedsMetadata()) return true;
    if (BatchMode != TBatchMode::bmRename && OutputFolderMethod && OutputFolderMethod->NeedsMetadata()) return true;
    return CollisionRule && CollisionRule->ReadsMetadata();
}

void TBatchRunner::Run(bool testMode) {
    std::vector<TFolderListing> listings;  // for this run only
    listings.swap(FolderListings);
    if (!Items) throw Exception("The batch has no item list");
    if (!CollisionRule) throw Exception("The batch has no collision rule");
    if (BatchMode != TBatchMode::bmRename && !OutputFolderMethod)
        throw Exception("The batch has no output folder");

    const std::uint64_t startTick = TPlatformUtils::GetTickCount();
    TRunState s;
    BeginRun(s, testMode);
    TRunCleanup cleanup(*this, *Items, startTick);

    CollisionRule->Items = Items;
    CollisionRule->Prepare();
    ResetItems();
    if (BatchMode == TBatchMode::bmRename) s.probe.PrefetchItemFolders(Items->Items(), std::move(listings));
    if (!TestMode && AnalyticsEnabled()) {
        BeginTagUsage();
        cleanup.tagUsage = true;
    }
    BatchStarted();

    ApplyMethods(s);
    ApplyPairNames(s.pairs);
    CheckItems(s);

    if (!TestMode) {
        if (ErrorCount > 0 && !ConfirmContinueWithErrors()) return;
        if (s.extensionChanged && !ConfirmExtensionChange()) return;
    }

    ErrorCount = 0;
    if (!TestMode) {
        s.undo.Reserve(Items->Items().size());
        OpenJournal(s);
    }
    // From here a stop request (SIGINT, SIGTERM, SIGHUP) ends the batch between two items.
    const TPlatformUtils::TStopDeferral stopDeferral;
    PerformOperations(s);

    if (!TestMode) {
        FinishJournal(s);
        TBatchFileStore::Clear();
    }
    ElapsedMs = static_cast<int32_t>(TPlatformUtils::GetTickCount() - startTick);
    BatchEnded();
    if (!s.journalProblem.empty()) throw Exception(s.journalProblem);
}

}  // namespace morv
