#pragma once
// The ordered items of one list, with pair groups: items whose full paths are
// equal except for the extension.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Exception.h"
#include "RenInfo.h"

namespace morv {

class TCompiledRegex;

// A path already in the list; carries the head of the group it was to join.
class EAlreadyInListException : public Exception {
public:
    EAlreadyInListException(const std::string& message, TRenInfo* item = nullptr)
        : Exception(message), Item(item) {}
    const char* ClassName() const override { return "EAlreadyInListException"; }
    TRenInfo* Item;  // not owned
};

// An index outside the list, or an item that is not in its group.
MORV_DECLARE_EXCEPTION(EListIndexError)

// Drops the thumbnail of an item that leaves a list (set by the thumbnail cache;
// called only for items with a ThumbnailNumber above 0).
std::function<void(TRenInfo*)>& ThumbnailRemoveHandler();

// Matches items by their file name (the part of the full path after the last separator):
// a regular expression found anywhere in it (case-sensitive), or a wildcard mask matched
// case-insensitively against the whole name, wrapped in "*" when it holds none, with a
// "." added to a name that has none. An invalid expression raises on construction.
class TFileNameMatcher {
public:
    TFileNameMatcher(const std::string& pattern, bool isRegex);
    ~TFileNameMatcher();
    TFileNameMatcher(const TFileNameMatcher&) = delete;
    TFileNameMatcher& operator=(const TFileNameMatcher&) = delete;
    bool Matches(const TRenInfo& item) const;

private:
    std::unique_ptr<TCompiledRegex> regex_;
    std::string mask_;
};

// The pair groups of a list: group key -> group list (group order; the first item is the
// head). A group list stays at its address while it exists. The keys are not stored: a
// group's key is that of its head (TBatchList::GroupKey), so a group costs its list and a
// slot of the hash index. A slot holds the group's hash, so that a probe looks at no
// group whose hash differs.
class TPairGroups {
public:
    size_t Size() const { return count_; }
    bool Empty() const { return count_ == 0; }
    // False while no group has held more than one item since the last Clear: every
    // group is then a single item.
    bool EverPaired() const { return everPaired_; }
    // The group of a key, or nullptr.
    const TRenInfoList* Find(std::string_view key) const;
    // fn(key, group) for every group, in no particular order.
    template <class Fn>
    void ForEach(Fn&& fn) const {
        for (const TGroup& g : groups_)
            if (!g.members.empty()) fn(KeyOf(g), g.members);
    }
    // fn(group) for every group of more than one item, in ForEach's order.
    template <class Fn>
    void ForEachPair(Fn&& fn) const {
        if (!everPaired_) return;
        for (const TGroup& g : groups_)
            if (g.members.size() > 1) fn(g.members);
    }

private:
    friend class TBatchList;
    struct TGroup {
        TRenInfoList members;  // empty: a free slot
        uint32_t hash = 0;
        uint32_t number = 0;  // position in groups_ + 1
    };
    struct TSlot {
        uint32_t hash = 0;
        uint32_t group = 0;  // TGroup::number; 0: free
    };
    static uint32_t Hash(std::string_view key);
    static std::string_view KeyOf(const TGroup& g);
    TGroup* FindGroup(std::string_view key, uint32_t hash) const;
    void Prefetch(uint32_t hash) const;
    // A new group holding only the item, under the item's key (not in the groups yet).
    TGroup& Create(TRenInfo* item, uint32_t hash);
    // Takes an emptied group out.
    void Release(TGroup& g);
    void Clear();
    // Makes room in the index for `count` groups in all.
    void Reserve(size_t count);
    void Rehash(size_t slots);

    std::deque<TGroup> groups_;        // addresses stay while groups come and go
    std::vector<TGroup*> free_;        // emptied slots of groups_
    std::vector<TSlot> index_;         // open addressing by hash
    size_t count_ = 0;
    bool everPaired_ = false;
};

class TBatchList {
public:
    using TPairGroups = morv::TPairGroups;

    TBatchList() = default;
    // Frees every item the list holds (Clear).
    ~TBatchList();
    TBatchList(const TBatchList&) = delete;
    TBatchList& operator=(const TBatchList&) = delete;

    // Appends the item and places it in its pair group. Raises
    // EAlreadyInListException("File already in list") when the same full path is
    // in the list already; the list is then unchanged. The list owns the item from
    // a successful Add on.
    void Add(TRenInfo* item);
    // Takes the item out of its group and the list without freeing it. Raises
    // EListIndexError when its group or entry is not found (nothing changed).
    void Remove(TRenInfo* item);
    // Remove, then free the item.
    void Delete(TRenInfo* item);
    // Frees every item and every group.
    void Clear();
    // Makes room for `count` more items (and their groups), so that adding them moves
    // nothing.
    void Reserve(size_t count);
    // A hint ahead of adding the item of a full path: brings the part of the group index
    // that Add looks at into the cache. Changes nothing.
    void PrefetchGroup(std::string_view filename) const;
    // Deletes every item the predicate chooses in one pass over the list (groups and
    // thumbnails as Delete does); returns how many were deleted.
    int32_t DeleteWhere(const std::function<bool(const TRenInfo&)>& chosen);

    int32_t Count() const { return static_cast<int32_t>(items_.size()); }
    int32_t CheckedCount() const;
    // The item at a 0-based index; EListIndexError outside.
    TRenInfo* GetItem(int32_t index) const;
    TRenInfo* operator[](int32_t index) const { return GetItem(index); }
    // Moves the item at `from` to `to`; nothing when either is outside or both are equal.
    void Move(int32_t from, int32_t to);
    // Checks or unchecks items by a wildcard mask or a regular expression.
    void CheckByMask(bool unselect, bool invert, const std::string& mask, bool isRegex);

    // The items in list order (sorting moves the references in place).
    TRenInfoList& Items() { return items_; }
    const TRenInfoList& Items() const { return items_; }
    // The pair groups, by key.
    const TPairGroups& PairGroups() const { return groups_; }

    // Group key of an item: its full path without the extension.
    static std::string GroupKey(const TRenInfo& item);
    static std::string_view GroupKeyView(const TRenInfo& item);

private:
    TRenInfoList items_;
    TPairGroups groups_;
};

}  // namespace morv
