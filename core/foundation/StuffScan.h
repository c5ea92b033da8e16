#pragma once
// Folder scans with masks and regular expressions, folder item counts, natural comparison.
//
// Every listing skips hidden entries (names that start with '.'), does not follow links to
// folders and lists each folder once. Names that are not valid UTF-8 are never returned;
// they and folders that cannot be read are reported as problems: appended to the given
// list, or written to standard error when no list is given. The scan goes on after a problem.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "PlatformUtils.h"

namespace morv {

// Messages about entries a scan had to leave out, one per line.
using TScanProblems = std::vector<std::string>;

// Number of subfolders and of files of one folder.
struct TItemCount {
    int SubFolders = 0;
    int Files = 0;
};

// Every entry of one listed folder, hidden and unusable names too, as name hashes
// (TNameHashSet::Hash) in listing order; Sample is the first name with an ASCII letter
// (for a letter-case test), empty when none has one.
struct TFolderListing {
    std::string Folder;  // without trailing separator
    std::vector<uint64_t> Hashes;
    std::string Sample;
};

// What a gathering scan found: the paths FindFilesInFolder gives, the file information
// of each (asked relative to its folder, links followed), the entry counts of every
// folder it listed (folder path without trailing separator) and those folders' listings.
struct TGatheredFiles {
    std::vector<std::string> Paths;
    std::vector<TPlatformFileInfo> Infos;
    std::vector<std::pair<std::string, TItemCount>> Counts;
    std::vector<TFolderListing> Listings;
};

// Appends the full paths of the files whose names match one of the masks (and the
// expression, when one is given; negated with invert). A folder's own files come first,
// in natural order of their paths, then the files of each subfolder when recurse is on.
// A bad expression raises.
void FindFilesInFolder(const std::string& folder, bool recurse, std::vector<std::string>& result,
                       const std::vector<std::string>& masks, const std::string& regExpr = "",
                       bool invert = false, TScanProblems* problems = nullptr);
void FindFilesInFolderMask(const std::string& folder, bool recurse, std::vector<std::string>& result,
                           const std::string& mask, const std::string& regExpr = "", bool invert = false,
                           TScanProblems* problems = nullptr);
// FindFilesInFolder without an expression, keeping each file's information; the counts of
// the listed folders go into the item-count cache as well.
void GatherFilesInFolder(const std::string& folder, bool recurse, TGatheredFiles& result,
                         const std::vector<std::string>& masks, TScanProblems* problems = nullptr);
// The first file of the folder in natural order (mask "*", no subfolders); empty when none.
std::string FirstFileInFolder(const std::string& folder);

// Appends the full paths (no trailing separator) of the subfolders; with recurse each
// subfolder's own subfolders follow it directly.
void ListSubFolders(const std::string& folder, std::vector<std::string>& result, bool recurse,
                    TScanProblems* problems = nullptr);
// Appends the names of the subfolders of one folder.
void ListSubFolderNames(const std::string& folder, std::vector<std::string>& result,
                        TScanProblems* problems = nullptr);

// Counts the entries of a folder: folders are subfolders, every other entry is a file.
TItemCount CountFolderItems(const std::string& folder);
// Folder paths hashed so that a path is found from a string_view as well.
struct TFolderPathHash {
    using is_transparent = void;
    size_t operator()(std::string_view path) const noexcept { return std::hash<std::string_view>{}(path); }
};
using TItemCountCache = std::unordered_map<std::string, TItemCount, TFolderPathHash, std::equal_to<>>;
// The process-wide cache of folder counts, keyed by folder path without trailing separator.
TItemCountCache& ItemCountCache();
// The count of a folder from the cache; counted once and stored on a miss.
TItemCount CachedFolderItemCount(std::string_view folder);
void ClearItemCountCache();

// Wildcard match of a whole name: '*', '?', [set], [a-z], [!set]; case-insensitive, no escape.
bool MatchesMask(const std::string& name, const std::string& mask);

// The name ends with ".lnk" (any case).
bool IsShortcutFile(const std::string& name);
// The entry is hidden (its name starts with '.'); a path where nothing exists counts as hidden.
bool IsHiddenFile(const std::string& path);

// Natural comparison (file9 before file10): negative, 0 or positive.
int NaturalCompare(const std::string& s1, const std::string& s2);
// What NaturalCompare looks at first in a text (the first digit, its run and the run's
// number), computed once per text for a sort: NaturalCompareKeyed of two texts and their
// keys gives exactly NaturalCompare's result, so a sort's order stays the same.
struct TNaturalKey {
    size_t FirstDigit = 0;  // the text's size when it holds no digit
    size_t RunEnd = 0;
    bool HasNumber = false;  // the run is short enough to be a number
    unsigned long long Number = 0;
    unsigned long long Head = 0;  // the bytes before the first digit when there are at most 8
};
TNaturalKey MakeNaturalKey(std::string_view text);
int NaturalCompareKeyed(std::string_view s1, const TNaturalKey& k1, std::string_view s2, const TNaturalKey& k2);
// NaturalCompare of two entries of a list.
int NaturalCompareListItems(const std::vector<std::string>& list, int index1, int index2);

}  // namespace morv
