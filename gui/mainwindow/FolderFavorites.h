#pragma once
// The folder panel's rules without widgets: favourite folders (ordered name and folder
// pairs), where a typed path leads, which menu entries the tree offers, and how a tree
// selection splits into files and folders.
#include <string>
#include <vector>

#include "uConfig.h"

namespace morv {

using TFavFolders = std::vector<TFavFolder>;

// Index of the first favourite whose folder equals the text exactly; -1 when none.
int FindFavoriteFolder(const TFavFolders& favs, const std::string& folder);
void AddFavorite(TFavFolders& favs, const std::string& name, const std::string& folder);
// Removed, appended with the new name and moved back to its index.
void RenameFavorite(TFavFolders& favs, int index, const std::string& name);
// Moves the favourite to the other index; false (nothing moved) for the same index or
// one outside the list.
bool MoveFavorite(TFavFolders& favs, int from, int to);
bool RemoveFavorite(TFavFolders& favs, int index);
// Removes the first favourite of the folder; false when there is none.
bool RemoveFavoriteFolder(TFavFolders& favs, const std::string& folder);

// The folder without trailing separators ("/" stays).
std::string FolderWithoutSeparator(const std::string& folder);
// The folder's last name ("/" for the root).
std::string LastFolderName(const std::string& folder);
// The path, or the nearest of up to 10 parents that exists as a folder; empty when none.
std::string NearestExistingFolder(const std::string& path);

struct TFolderMenuState {
    bool AddEnabled = false;
    bool AddVisible = true;
    bool RemoveVisible = false;
};
// The tree menu for the selected folder (empty when nothing is selected).
TFolderMenuState FolderMenuState(const TFavFolders& favs, const std::string& folder);

// Existing folders and files of a selection, each once, both sorted.
void SplitSelection(const std::vector<std::string>& paths, std::vector<std::string>& files,
                    std::vector<std::string>& folders);

}  // namespace morv
