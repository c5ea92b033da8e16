#pragma once
// The ordered items of one list, with pair groups: items whose full paths are
// equal except for the extension.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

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

class TBatchList {
public:
    // Group key -> group list (group order; the first item is the head). A group
    // list stays at its address while it exists.
    using TPairGroups = std::map<std::string, TRenInfoList>;

    TBatchList() = default;
    // Frees the containers only; an owner calls Clear first.
    ~TBatchList() = default;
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

private:
    TRenInfoList items_;
    TPairGroups groups_;
};

}  // namespace morv
