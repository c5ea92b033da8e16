/*
 * Keeps the batch's items in list order and also grouped by path without extension, so files that
 * differ only in extension are found together. Add puts an item into both structures, Remove and
 * DeleteWhere take it out again, and the list owns what it holds. The groups live in TPairGroups,
 * an open-addressing hash table whose slots hold a hash and a group number. The first member of a
 * group is its head, on which the IsPairFollower flags set by Add depend. CheckByMask sets check
 * marks by name through a TFileNameMatcher.
 */
#include "BatchList.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "PlatformUtils.h"
#include "RegexSearch.h"
#include "StuffPaths.h"
#include "StuffScan.h"

namespace morv {

namespace {

const char* const kAlreadyInList = "File already in list";

bool IsVideoItem(const TRenInfo* i) { return i->IsVideo; }
bool IsAudioItem(const TRenInfo* i) { return i->IsAudio; }
bool IsImageItem(const TRenInfo* i) { return i->IsImage; }

// The item's entry in its group, or end().
TRenInfoList::iterator FindInGroup(TRenInfoList& group, const TRenInfo& item) {
    return std::find_if(group.begin(), group.end(),
                        [&](const TRenInfo* other) { return SameFileName(other->Filename, item.Filename); });
}

}  // namespace

// Empty until someone sets it. Remove and DeleteWhere call it while the item still exists; Clear
// does not call it.
std::function<void(TRenInfo*)>& ThumbnailRemoveHandler() {
    static std::function<void(TRenInfo*)> handler;
    return handler;
}

std::string TBatchList::GroupKey(const TRenInfo& item) { return std::string(GroupKeyView(item)); }

namespace {
// File names compare as the file system does (case-sensitively here), so the key keeps
// the letter case.
std::string_view KeyOfFilename(std::string_view filename) {
    // "/p/a.jpg" and "/p/a.txt" both give "/p/a". The view points into the given text and is valid
    // no longer than that.
    return filename.substr(0, PathExtensionDot(filename));
}
}  // namespace

std::string_view TBatchList::GroupKeyView(const TRenInfo& item) { return KeyOfFilename(item.Filename); }

// ---- TPairGroups ----

uint32_t TPairGroups::Hash(std::string_view key) {
    const size_t h = std::hash<std::string_view>{}(key);
    return static_cast<uint32_t>(h ^ (h >> 32));
}

// A group keeps the key its members had when they were added, as a script may set a
// member's Filename later.
std::string_view TPairGroups::KeyOf(const TGroup& g) { return KeyOfFilename(g.members.front()->CreatedFilename()); }

// Probes slot by slot from the hash's home and gives up at an empty slot. Create keeps at least
// half of the slots empty, so the loop ends. The stored hash is compared first to spare reading
// the group; equal hashes can still belong to different keys.
TPairGroups::TGroup* TPairGroups::FindGroup(std::string_view key, uint32_t hash) const {
    if (index_.empty()) return nullptr;
    const size_t mask = index_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const TSlot slot = index_[i];
        if (slot.group == 0) return nullptr;
        if (slot.hash != hash) continue;
        const TGroup& g = groups_[slot.group - 1];
        if (KeyOf(g) == key) return const_cast<TGroup*>(&g);
    }
}

void TPairGroups::Prefetch(uint32_t hash) const {
    if (!index_.empty()) __builtin_prefetch(&index_[hash & (index_.size() - 1)]);
}

const TRenInfoList* TPairGroups::Find(std::string_view key) const {
    const TGroup* g = FindGroup(key, Hash(key));
    return g ? &g->members : nullptr;
}

// The number of slots must be a power of two, since the mask replaces a modulo, and must leave
// empty slots, or FindGroup would not end on a missing key. The stored hashes suffice, so no key
// is read.
void TPairGroups::Rehash(size_t slots) {
    std::vector<TSlot> index(slots);
    const size_t mask = index.size() - 1;
    for (const TSlot slot : index_) {
        if (slot.group == 0) continue;
        size_t i = slot.hash & mask;
        while (index[i].group != 0) i = (i + 1) & mask;
        index[i] = slot;
    }
    index_.swap(index);
}

// The count is the total number of groups, not the number to add. For 100 groups the slots double
// from 16 to 256, the first size that is at least twice the count.
void TPairGroups::Reserve(size_t count) {
    size_t slots = index_.empty() ? 16 : index_.size();
    while (count * 2 > slots) slots *= 2;
    if (slots > index_.size()) Rehash(slots);
}

TPairGroups::TGroup& TPairGroups::Create(TRenInfo* item, uint32_t hash) {
    if ((count_ + 1) * 2 > index_.size()) Rehash(index_.empty() ? 16 : index_.size() * 2);
    if (free_.empty()) {
        // Both free_ and the callers keep pointers to elements of groups_, so these must not move
        // when it grows.
        groups_.emplace_back();
        groups_.back().number = static_cast<uint32_t>(groups_.size());
        free_.push_back(&groups_.back());
    }
    TGroup& g = *free_.back();
    g.members.push_back(item);  // the only step that can fail: nothing changed then
    g.hash = hash;
    free_.pop_back();
    const size_t mask = index_.size() - 1;
    size_t i = hash & mask;
    while (index_[i].group != 0) i = (i + 1) & mask;
    index_[i] = TSlot{hash, g.number};
    ++count_;
    return g;
}

// Finds the slot by the stored hash and the group number, since the group may be empty by now and
// then has no member to take a key from.
void TPairGroups::Release(TGroup& g) {
    const size_t mask = index_.size() - 1;
    size_t hole = g.hash & mask;
    while (index_[hole].group != g.number) hole = (hole + 1) & mask;
    // Backward-shift deletion keeps every probe run unbroken.
    for (size_t j = (hole + 1) & mask; index_[j].group != 0; j = (j + 1) & mask) {
        const size_t home = index_[j].hash & mask;
        // True when the entry's home lies after the hole and up to its own slot, counted around
        // the table's end; a search for it then never meets the hole. Hole 5, entry in 7: home 6
        // stays, home 4 moves. Hole 15 of 16 slots, entry in 1: home 0 stays, home 14 moves.
        const bool stays = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
        if (stays) continue;
        index_[hole] = index_[j];
        hole = j;
    }
    index_[hole] = TSlot{};
    TRenInfoList().swap(g.members);
    --count_;
    try {
        free_.push_back(&g);
    } catch (...) {
        // Out of memory: the slot is not used again.
    }
}

void TPairGroups::Clear() {
    groups_.clear();
    free_.clear();
    index_.clear();
    count_ = 0;
    everPaired_ = false;
}

void TBatchList::PrefetchGroup(std::string_view filename) const {
    groups_.Prefetch(TPairGroups::Hash(KeyOfFilename(filename)));
}

void TBatchList::Reserve(size_t count) {
    items_.reserve(items_.size() + count);
    groups_.Reserve(groups_.Size() + count);
}

// Raises EAlreadyInListException before anything changes when the group holds the same file name.
// On success the list owns the item.
void TBatchList::Add(TRenInfo* item) {
    const std::string_view key = GroupKeyView(*item);
    const uint32_t hash = TPairGroups::Hash(key);
    TPairGroups::TGroup* found = groups_.FindGroup(key, hash);
    if (found && FindInGroup(found->members, *item) != found->members.end())
        throw EAlreadyInListException(kAlreadyInList, found->members.front());
    TPairGroups::TGroup& entry = found ? *found : groups_.Create(item, hash);
    TRenInfoList* group = &entry.members;

    try {
        if (!found) {
            // The new group holds the item already.
        } else if (!item->isFile) {
            group->push_back(item);
        } else {
            const TRenInfo* head = group->front();
            bool first = false;
            // Video goes before audio, audio before image, image before the rest; a later image
            // also goes ahead of an image at the head. Adding a.txt, a.jpg, a.mp3 and a.mp4 gives
            // a.mp4, a.mp3, a.jpg, a.txt.
            if (IsVideoItem(head)) first = false;
            else if (IsVideoItem(item)) first = true;
            else if (IsAudioItem(head)) first = false;
            else if (IsAudioItem(item) || IsImageItem(item)) first = true;
            if (first) group->insert(group->begin(), item);
            else group->push_back(item);
        }
        items_.push_back(item);
        if (found) groups_.everPaired_ = true;
    } catch (...) {
        // Out of memory: leave the list as it was.
        auto pos = std::find(group->begin(), group->end(), item);
        if (pos != group->end()) group->erase(pos);
        // A group made for this item is empty now; left in the table, it would give KeyOf no first
        // member to read.
        if (group->empty()) groups_.Release(entry);
        throw;
    }

    // The head may have changed, so the flags of the whole group are set again; the others follow
    // only a media head.
    TRenInfo* head = group->front();
    head->IsPairFollower = false;
    for (size_t i = 1; i < group->size(); ++i) (*group)[i]->IsPairFollower = head->IsMedia();
}

// Takes the item out without deleting it, so the caller owns it afterwards. An item not found in
// its group raises EListIndexError before any change.
void TBatchList::Remove(TRenInfo* item) {
    const std::string_view key = GroupKeyView(*item);
    TPairGroups::TGroup* entry = groups_.FindGroup(key, TPairGroups::Hash(key));
    if (!entry) throw EListIndexError("List index out of bounds: item not in list");
    TRenInfoList& group = entry->members;
    auto pos = std::find(group.begin(), group.end(), item);
    if (pos == group.end()) throw EListIndexError("List index out of bounds: item not in list");
    group.erase(pos);
    if (!group.empty())
        group.front()->IsPairFollower = false;
    else
        groups_.Release(*entry);

    if (item->ThumbnailNumber > 0 && ThumbnailRemoveHandler()) ThumbnailRemoveHandler()(item);
    auto listPos = std::find(items_.begin(), items_.end(), item);
    if (listPos != items_.end()) items_.erase(listPos);
}

void TBatchList::Delete(TRenInfo* item) {
    Remove(item);
    delete item;
}

int32_t TBatchList::DeleteWhere(const std::function<bool(const TRenInfo&)>& chosen) {
    std::vector<TRenInfo*> gone;
    for (TRenInfo* item : items_)
        if (chosen(*item)) gone.push_back(item);
    if (gone.empty()) return 0;
    const auto leaveGroup = [this](TRenInfoList& group, TRenInfoList::iterator pos) {
        group.erase(pos);
        if (!group.empty()) group.front()->IsPairFollower = false;
    };
    if (gone.size() < 64) {
        // A few items: each group found by its key.
        for (TRenInfo* item : gone) {
            const std::string_view key = GroupKeyView(*item);
            TPairGroups::TGroup* entry = groups_.FindGroup(key, TPairGroups::Hash(key));
            if (!entry) continue;
            auto pos = std::find(entry->members.begin(), entry->members.end(), item);
            if (pos == entry->members.end()) continue;
            leaveGroup(entry->members, pos);
            if (entry->members.empty()) groups_.Release(*entry);
        }
    } else {
        // Many: one sweep over the groups, no key compared.
        const std::unordered_set<const TRenInfo*> goneSet(gone.begin(), gone.end());
        for (TPairGroups::TGroup& entry : groups_.groups_) {
            TRenInfoList& group = entry.members;
            if (group.empty()) continue;
            for (auto pos = group.begin(); pos != group.end();) {
                if (goneSet.count(*pos)) {
                    const size_t at = static_cast<size_t>(pos - group.begin());
                    leaveGroup(group, pos);
                    pos = group.begin() + static_cast<std::ptrdiff_t>(at);
                } else {
                    ++pos;
                }
            }
            // Release leaves the element in groups_ and only marks it free, so the sweep can go
            // on.
            if (group.empty()) groups_.Release(entry);
        }
    }
    if (ThumbnailRemoveHandler())
        for (TRenInfo* item : gone)
            if (item->ThumbnailNumber > 0) ThumbnailRemoveHandler()(item);
    // Both lists are in list order: one compaction.
    size_t at = 0;
    items_.erase(std::remove_if(items_.begin(), items_.end(),
                                [&](TRenInfo* item) {
                                    // The chosen items are a subsequence of items_, so one index
                                    // replaces a lookup: with A B C D and B D chosen, it goes to 1
                                    // at B and to 2 at D.
                                    if (at < gone.size() && gone[at] == item) {
                                        ++at;
                                        return true;
                                    }
                                    return false;
                                }),
                 items_.end());
    // Last, since the handler and the group lookup above still read the items.
    for (TRenInfo* item : gone) delete item;
    return static_cast<int32_t>(gone.size());
}

TBatchList::~TBatchList() { Clear(); }

void TBatchList::Clear() {
    for (TRenInfo* item : items_) delete item;
    items_.clear();
    groups_.Clear();
}

int32_t TBatchList::CheckedCount() const {
    return static_cast<int32_t>(std::count_if(items_.begin(), items_.end(), [](const TRenInfo* i) { return i->Checked; }));
}

TRenInfo* TBatchList::GetItem(int32_t index) const {
    if (index < 0 || index >= Count())
        throw EListIndexError("List index (" + std::to_string(index) + ") out of bounds");
    return items_[static_cast<size_t>(index)];
}

// The target is the position after the removal: Move(0, 2) turns A B C D into B C A D. Indexes out
// of range do nothing.
void TBatchList::Move(int32_t from, int32_t to) {
    if (from < 0 || from >= Count() || to < 0 || to >= Count() || from == to) return;
    TRenInfo* item = items_[static_cast<size_t>(from)];
    items_.erase(items_.begin() + from);
    items_.insert(items_.begin() + to, item);
}

// A mask without a star matches anywhere in the name: "img" becomes "*img*", while "*.jpg" stays
// as it is.
TFileNameMatcher::TFileNameMatcher(const std::string& pattern, bool isRegex) {
    if (isRegex)
        regex_ = std::make_unique<TCompiledRegex>(pattern, false);
    else
        mask_ = pattern.find('*') == std::string::npos ? "*" + pattern + "*" : pattern;
}

TFileNameMatcher::~TFileNameMatcher() = default;

bool TFileNameMatcher::Matches(const TRenInfo& item) const {
    const size_t sep = item.Filename.rfind('/');
    std::string name = (sep == std::string::npos) ? item.Filename : item.Filename.substr(sep + 1);
    if (regex_) return regex_->Match(name);
    // Masks, unlike regular expressions, see a dot in every name, so "*.*" can match "README",
    // taken as "README.".
    if (name.find('.') == std::string::npos) name += '.';
    return MatchesMask(name, mask_);
}

void TBatchList::CheckByMask(bool unselect, bool invert, const std::string& mask, bool isRegex) {
    // Compiled once for the whole list.
    const TFileNameMatcher matcher(mask, isRegex);
    for (TRenInfo* item : items_) {
        // While selecting, checked items are skipped and stay checked, so several masks add up.
        if (item->Checked && !unselect) continue;
        bool match = matcher.Matches(*item);
        if (invert) match = !match;
        item->Checked = unselect ? !match : match;
    }
}

}  // namespace morv
