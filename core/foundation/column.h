#pragma once
// Columns of the item list: which value of an item a column shows, its caption, width and
// alignment, whether the list sorts by it, and the JSON form the settings store.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Exception.h"
#include "JsonUtil.h"

namespace morv {

class TRenInfo;

// A column object that cannot be read ("Invalid column type: 16").
MORV_DECLARE_EXCEPTION(EColumnError)

// Stored as a number 0-15.
using TColumnType = uint8_t;

enum : TColumnType {
    ctNone = 0,              // empty, sortable
    ctNone1 = 1,             // empty
    ctNone2 = 2,             // empty
    ctMetaData = 3,          // metadata field `Field`
    ctError = 4,             // status text
    ctFilename = 5,          // name (with extension for a file)
    ctNewFilename = 6,       // new name when checked
    ctPath = 7,
    ctNewPath = 8,           // when checked
    ctSize = 9,
    ctCreatedDate = 10,
    ctNewCreatedDate = 11,   // when checked
    ctModifiedDate = 12,
    ctNewModifiedDate = 13,  // when checked
    ctExtension = 14,
    ctIndex = 15,            // list position + 1
};
constexpr int ColumnTypeLast = 15;

// The class library's alignment values.
enum TAlignment : uint8_t { taLeftJustify = 0, taRightJustify = 1 };

class TColumn {
public:
    std::string Caption;  // from the type (the field name for type 3)
    TColumnType ColumnType = ctNone;
    std::string Field;    // metadata field name
    bool Sortable = true;
    int32_t Width = 150;  // kept within 30-1000
    TAlignment Alignment = taLeftJustify;

    // Width 150, type 0, left-aligned, no caption.
    TColumn() = default;
    TColumn(TColumnType type, const std::string& field);
    static std::unique_ptr<TColumn> CreateWithType(TColumnType type, const std::string& field);
    static std::unique_ptr<TColumn> CreateCopy(const TColumn& column);

    // Stores the type, recomputes the caption (current UI text) and the sortable flag.
    void SetColumnType(TColumnType type);
    // Stores the field and recomputes the caption.
    void SetField(const std::string& field);
    // Stores the width clamped to 30-1000.
    void SetWidth(int32_t pixels);
    // `Field` contains "date" in any letter case.
    bool IsDateColumn() const;
    // The column's values or its sort's tie-break (the sub-second values of a date-named
    // field) come from the item's metadata.
    bool ReadsMetadata() const { return ColumnType == ctMetaData || !Field.empty(); }

    // The text the column shows for an item (defined with the item record).
    std::string GetValue(TRenInfo& item) const;
    // The sort text: the size as plain decimal digits for the size column (-1 when not
    // read), else GetValue.
    std::string GetSortText(TRenInfo& item) const;

    // Reads "type" (a value outside 0-15 raises EColumnError "Invalid column type: %d"),
    // "field", "width" (default 100) and "align" (exactly "right" for right alignment).
    // A member of another JSON type counts as missing.
    void LoadFromJSON(const TJSON& obj);
    // "type", "field" (when not empty), "width", "align" (only "right").
    TJSON SaveToJSON() const;

private:
    void UpdateCaption();
};

// The ordered columns of one list; owns them.
class TColumnList {
public:
    TColumnList() = default;
    TColumnList(TColumnList&&) = default;
    TColumnList& operator=(TColumnList&&) = default;

    int Count() const { return static_cast<int>(columns_.size()); }
    TColumn& operator[](int index) { return *columns_.at(index); }
    const TColumn& operator[](int index) const { return *columns_.at(index); }
    TColumn& Add(std::unique_ptr<TColumn> column);
    void Insert(int index, std::unique_ptr<TColumn> column);
    // Frees the column at the index.
    void Delete(int index);
    void Move(int from, int to);
    // Frees every column and empties the list.
    void ClearColumns();

    // A null array (key missing or not an array) leaves the list unchanged; otherwise the
    // list is emptied and one column read per element. An element that is not an object,
    // or a bad type, raises EColumnError with the columns read so far in the list.
    void LoadFromJSON(const TJSON* array);
    TJSON SaveToJSON() const;

    // The default columns.
    void SetDefaults();
    // Appends a new-path column (type 8) when the list has none.
    void AddNewPathColumn();
    // Frees and removes the first column of type 8.
    void RemoveNewPathColumn();
    // Index of the first column of the type whose field equals the given one byte for byte
    // (an empty field given matches any); -1 when none.
    int IndexOfType(TColumnType type, const std::string& field = "") const;
    TColumn* FindColumn(TColumnType type, const std::string& field = "");

    // File name, new file name, path, error.
    static TColumnList CreateDefaultColumns();
    // File name, new file name, path, new path, error, extension (not for folders), created,
    // new created, modified, new modified, index, size (right-aligned; not for folders).
    static TColumnList CreateAllColumns(bool forFolders);

private:
    std::vector<std::unique_ptr<TColumn>> columns_;
};

}  // namespace morv
