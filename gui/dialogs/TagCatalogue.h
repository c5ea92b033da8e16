#pragma once
// The tag picker's catalogue without widgets: its twelve tabs with their labels, gaps and
// "More" lists, the label texts, the list of keys a "More" list adds, and the favourite
// tags' list operations.
#include <cstddef>
#include <string>
#include <vector>

#include "metadata.h"

namespace morv {

enum class TTagRowKind { Tag, Gap, More };

struct TTagCatalogueRow {
    TTagRowKind Kind = TTagRowKind::Tag;
    std::string TagText;     // "<Inc Nr>"
    std::string InsertText;  // empty: the tag text
    std::string DescName;    // UI text "inserttagu." + this; empty: no description
    std::string DescEnglish;
    std::string Hint;
};

struct TTagCatalogueTab {
    std::string Name;     // "tsFav", "TabSheet1", ...
    std::string Caption;  // English caption
    std::string HelpKeyword;
    std::string ScrollBox;  // "ScrollBox14", ...
    bool HasMore = false;   // its "More" list lists keys of MoreKind
    TMetaFileType MoreKind = mftUnknown;
    std::vector<TTagCatalogueRow> Rows;
};

// Favourite-tag moves of the pop-up menu.
enum class TFavMove { Top, Up, Down, Bottom };

class TTagCatalogue {
public:
    TTagCatalogue() = delete;

    static constexpr int FavPage = 0;
    static constexpr int DefaultPage = 1;

    // The tabs in page order (index 0 the favourites, which have no fixed rows).
    static const std::vector<TTagCatalogueTab>& Tabs();
    // The page indexes in the order their labels are built.
    static const std::vector<int>& BuildOrder();
    // The tab's caption as the UI shows it.
    static std::string TabCaption(int page);

    // A label's caption: the tag text, with " - " and the description when it has one.
    static std::string Caption(const TTagCatalogueRow& row);
    // What clicking the label inserts.
    static const std::string& InsertTextOf(const TTagCatalogueRow& row) {
        return row.InsertText.empty() ? row.TagText : row.InsertText;
    }
    // The tag names shown on a tab ("<Album>" gives "Album").
    static std::vector<std::string> ShownNames(int page);
    // The keys a "More" list adds: the sorted keys that are not shown on the tab (compared
    // exactly, with case).
    static std::vector<std::string> MoreKeys(const std::vector<std::string>& sortedKeys,
                                             const std::vector<std::string>& shown);

    // Favourites, compared without regard to case.
    static int FavIndexOf(const std::vector<std::string>& favs, const std::string& text);
    // Appends unless present; true when added.
    static bool FavAdd(std::vector<std::string>& favs, const std::string& text);
    static bool FavRemove(std::vector<std::string>& favs, const std::string& text);
    // Moves the entry; true when the order changed.
    static bool FavMoveEntry(std::vector<std::string>& favs, const std::string& text, TFavMove move);
};

}  // namespace morv
