#include "BatchList.h"

#include <algorithm>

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
    auto it = groups_.find(key);
    TRenInfoList* group;
    bool created = false;
    if (it == groups_.end()) {
        it = groups_.emplace(std::move(key), TRenInfoList()).first;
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

void TBatchList::CheckByMask(bool unselect, bool invert, const std::string& mask, bool isRegex) {
    // Case-sensitive, compiled once for the whole list.
    std::unique_ptr<TCompiledRegex> regex;
    std::string wildcard = mask;
    if (isRegex)
        regex = std::make_unique<TCompiledRegex>(mask, false);
    else if (mask.find('*') == std::string::npos)
        wildcard = "*" + mask + "*";

    for (TRenInfo* item : items_) {
        if (item->Checked && !unselect) continue;
        size_t sep = item->Filename.rfind('/');
        std::string name = (sep == std::string::npos) ? item->Filename : item->Filename.substr(sep + 1);
        bool match;
        if (regex) {
            match = regex->Match(name);
        } else {
            if (name.find('.') == std::string::npos) name += '.';
            match = MatchesMask(name, wildcard);
        }
        if (invert) match = !match;
        item->Checked = unselect ? !match : match;
    }
}

}  // namespace morv
