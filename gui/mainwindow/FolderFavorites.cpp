/*
 * Edits the ordered list of favourite folders and answers path questions for the folder menus.
 * Positions are plain indexes, and one out of range changes nothing. Folders are compared as exact
 * text, so "/a" and "/a/" count as different unless the caller first strips the separator.
 */
#include "FolderFavorites.h"

#include <algorithm>

#include "PlatformUtils.h"

namespace morv {

int FindFavoriteFolder(const TFavFolders& favs, const std::string& folder) {
    for (size_t i = 0; i < favs.size(); ++i)
        if (favs[i].Folder == folder) return static_cast<int>(i);
    return -1;
}

void AddFavorite(TFavFolders& favs, const std::string& name, const std::string& folder) {
    favs.push_back({name, folder});
}

// The entry is replaced at the end and moved back: renaming B in A, B, C gives A, C, B2 and then
// A, B2, C.
void RenameFavorite(TFavFolders& favs, int index, const std::string& name) {
    if (index < 0 || static_cast<size_t>(index) >= favs.size()) return;
    TFavFolder fav{name, favs[static_cast<size_t>(index)].Folder};
    favs.erase(favs.begin() + index);
    favs.push_back(std::move(fav));
    MoveFavorite(favs, static_cast<int>(favs.size()) - 1, index);
}

// The target is the index in the finished list: moving 0 to 2 in A, B, C gives B, C, A.
bool MoveFavorite(TFavFolders& favs, int from, int to) {
    const int n = static_cast<int>(favs.size());
    if (from == to || from < 0 || to < 0 || from >= n || to >= n) return false;
    TFavFolder fav = std::move(favs[static_cast<size_t>(from)]);
    favs.erase(favs.begin() + from);
    favs.insert(favs.begin() + to, std::move(fav));
    return true;
}

bool RemoveFavorite(TFavFolders& favs, int index) {
    if (index < 0 || static_cast<size_t>(index) >= favs.size()) return false;
    favs.erase(favs.begin() + index);
    return true;
}

bool RemoveFavoriteFolder(TFavFolders& favs, const std::string& folder) {
    // A folder not found gives -1, which RemoveFavorite rejects.
    return RemoveFavorite(favs, FindFavoriteFolder(favs, folder));
}

std::string FolderWithoutSeparator(const std::string& folder) {
    std::string f = folder;
    while (f.size() > 1 && f.back() == '/') f.pop_back();
    return f;
}

std::string LastFolderName(const std::string& folder) {
    const std::string f = FolderWithoutSeparator(folder);
    const size_t slash = f.rfind('/');
    // "/a/b/" gives "b", while "/" is returned whole.
    if (slash == std::string::npos || f.size() == 1) return f;
    return f.substr(slash + 1);
}

std::string NearestExistingFolder(const std::string& path) {
    std::string p = FolderWithoutSeparator(path);
    // Climbs at most ten levels; a missing "/" becomes empty, which ends the loop.
    for (int i = 0; i < 10 && !p.empty() && !TPlatformUtils::DirectoryExists(p); ++i) {
        const size_t slash = p.rfind('/');
        if (slash == std::string::npos) p.clear();
        else p = slash == 0 ? (p.size() > 1 ? std::string("/") : std::string()) : p.substr(0, slash);
    }
    // Checked again because the loop may have stopped at its limit on a missing folder.
    return !p.empty() && TPlatformUtils::DirectoryExists(p) ? p : std::string();
}

TFolderMenuState FolderMenuState(const TFavFolders& favs, const std::string& folder) {
    TFolderMenuState s;
    const bool exists = !folder.empty() && TPlatformUtils::DirectoryExists(folder);
    const bool favourite = FindFavoriteFolder(favs, folder) >= 0;
    s.AddEnabled = exists;
    // A favourite whose folder is gone shows both commands, with adding disabled.
    s.AddVisible = !(exists && favourite);
    s.RemoveVisible = favourite;
    return s;
}

void SplitSelection(const std::vector<std::string>& paths, std::vector<std::string>& files,
                    std::vector<std::string>& folders) {
    for (const std::string& p : paths) {
        std::vector<std::string>* list = nullptr;
        if (TPlatformUtils::DirectoryExists(p)) list = &folders;
        else if (TPlatformUtils::FileExists(p)) list = &files;
        // Paths that are neither file nor folder are dropped, and repeated ones are kept once.
        if (list && std::find(list->begin(), list->end(), p) == list->end()) list->push_back(p);
    }
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());
}

}  // namespace morv
