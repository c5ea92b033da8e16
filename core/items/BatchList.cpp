#include "BatchList.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "PlatformUtils.h"
#include "RegexSearch.h"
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

std::function<void(TRenInfo*)>& ThumbnailRemoveHandler() {
    static std::function<void(TRenInfo*)> handler;
    return handler;
}

std::string TBatchList::GroupKey(const TRenInfo& item) {
    // File names compare as the file system does (case-sensitively here), so the
    // key keeps the letter case.
    std::string ext = ExtractItemExt(item.Filename);
    return item.Filename.substr(0, item.Filename.size() - ext.size());
}

void TBatchList::Add(TRenInfo* item) {
    std::string key = GroupKey(*item);
    // Items mostly come in the order of their keys: a key after the last one needs no search.
    const bool last = !groups_.empty() && std::prev(groups_.end())->first < key;
    auto it = last ? groups_.end() : groups_.find(key);
    TRenInfoList* group;
    bool created = false;
    if (it == groups_.end()) {
        it = groups_.emplace_hint(groups_.end(), std::move(key), TRenInfoList());
        created = true;
    } else if (FindInGroup(it->second, *item) != it->second.end()) {
        throw EAlreadyInListException(kAlreadyInList, it->second.empty() ? nullptr : it->second.front());
    }
    group = &it->second;

    try {
        if (group->empty() || !item->isFile) {
            group->push_back(item);
        } else {
            const TRenInfo* head = group->front();
            bool first = false;
            if (IsVideoItem(head)) first = false;
            else if (IsVideoItem(item)) first = true;
            else if (IsAudioItem(head)) first = false;
            else if (IsAudioItem(item) || IsImageItem(item)) first = true;
            if (first) group->insert(group->begin(), item);
            else group->push_back(item);
        }
        items_.push_back(item);
    } catch (...) {
        // Out of memory: leave the list as it was.
        auto pos = std::find(group->begin(), group->end(), item);
        if (pos != group->end()) group->erase(pos);
        if (created) groups_.erase(it);
        throw;
    }

    TRenInfo* head = group->front();
    head->IsPairFollower = false;
    for (size_t i = 1; i < group->size(); ++i) (*group)[i]->IsPairFollower = head->IsMedia();
}

void TBatchList::Remove(TRenInfo* item) {
    auto it = groups_.find(GroupKey(*item));
    if (it == groups_.end()) throw EListIndexError("List index out of bounds: item not in list");
    TRenInfoList& group = it->second;
    auto pos = std::find(group.begin(), group.end(), item);
    if (pos == group.end()) throw EListIndexError("List index out of bounds: item not in list");
    group.erase(pos);
    if (!group.empty())
        group.front()->IsPairFollower = false;
    else
        groups_.erase(it);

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
            auto it = groups_.find(GroupKey(*item));
            if (it == groups_.end()) continue;
            auto pos = std::find(it->second.begin(), it->second.end(), item);
            if (pos == it->second.end()) continue;
            leaveGroup(it->second, pos);
            if (it->second.empty()) groups_.erase(it);
        }
    } else {
        // Many: one sweep over the groups, no key compared.
        const std::unordered_set<const TRenInfo*> goneSet(gone.begin(), gone.end());
        for (auto it = groups_.begin(); it != groups_.end();) {
            TRenInfoList& group = it->second;
            for (auto pos = group.begin(); pos != group.end();) {
                if (goneSet.count(*pos)) {
                    const size_t at = static_cast<size_t>(pos - group.begin());
                    leaveGroup(group, pos);
                    pos = group.begin() + static_cast<std::ptrdiff_t>(at);
                } else {
                    ++pos;
                }
            }
            it = group.empty() ? groups_.erase(it) : std::next(it);
        }
    }
    if (ThumbnailRemoveHandler())
        for (TRenInfo* item : gone)
            if (item->ThumbnailNumber > 0) ThumbnailRemoveHandler()(item);
    // Both lists are in list order: one compaction.
    size_t at = 0;
    items_.erase(std::remove_if(items_.begin(), items_.end(),
                                [&](TRenInfo* item) {
                                    if (at < gone.size() && gone[at] == item) {
                                        ++at;
                                        return true;
                                    }
                                    return false;
                                }),
                 items_.end());
    for (TRenInfo* item : gone) delete item;
    return static_cast<int32_t>(gone.size());
}

void TBatchList::Clear() {
    for (TRenInfo* item : items_) delete item;
    items_.clear();
    groups_.clear();
}

int32_t TBatchList::CheckedCount() const {
    return static_cast<int32_t>(std::count_if(items_.begin(), items_.end(), [](const TRenInfo* i) { return i->Checked; }));
}

TRenInfo* TBatchList::GetItem(int32_t index) const {
    if (index < 0 || index >= Count())
        throw EListIndexError("List index (" + std::to_string(index) + ") out of bounds");
    return items_[static_cast<size_t>(index)];
}

void TBatchList::Move(int32_t from, int32_t to) {
    if (from < 0 || from >= Count() || to < 0 || to >= Count() || from == to) return;
    TRenInfo* item = items_[static_cast<size_t>(from)];
    items_.erase(items_.begin() + from);
    items_.insert(items_.begin() + to, item);
}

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
    if (name.find('.') == std::string::npos) name += '.';
    return MatchesMask(name, mask_);
}

void TBatchList::CheckByMask(bool unselect, bool invert, const std::string& mask, bool isRegex) {
    // Compiled once for the whole list.
    const TFileNameMatcher matcher(mask, isRegex);
    for (TRenInfo* item : items_) {
        if (item->Checked && !unselect) continue;
        bool match = matcher.Matches(*item);
        if (invert) match = !match;
        item->Checked = unselect ? !match : match;
    }
}

}  // namespace morv
