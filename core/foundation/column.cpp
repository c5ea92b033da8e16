/*
 * Builds, edits and stores the columns of an item list. A column's caption and sortable flag are
 * derived from its type and field, so the setters, the constructor and the JSON loader go through
 * the same recomputation. The list owns its columns through unique pointers and addresses them by
 * position. Its searches return -1 or null when nothing matches, and the editing methods ignore or
 * clamp positions out of range, so a failed search can be passed straight on to a removal.
 */
#include "column.h"

#include <algorithm>

#include "Utf8.h"
#include "lang.h"

namespace morv {

namespace {

// Caption of a type other than 3: the current text of the unit's UI string.
std::string TypeCaption(TColumnType type) {
    // ctNone, ctNone1 and ctNone2 have no heading and fall to the default, which gives an empty
    // caption.
    switch (type) {
        case ctError: return UIText("column.columnnameerror", "Error");
        case ctFilename: return UIText("column.columnnamename", "Filename");
        case ctNewFilename: return UIText("column.columnnamenewname", "New Filename");
        case ctPath: return UIText("column.columnnamepath", "Path");
        case ctNewPath: return UIText("column.columnnamenewpath", "New Path");
        case ctSize: return UIText("column.columnnamesize", "Size");
        case ctCreatedDate: return UIText("column.columnnamecreateddate", "Created Date");
        case ctNewCreatedDate: return UIText("column.columnnamenewcreateddate", "New Created Date");
        case ctModifiedDate: return UIText("column.columnnamemodifieddate", "Modified Date");
        case ctNewModifiedDate: return UIText("column.columnnamenewmodifieddate", "New Modified Date");
        case ctExtension: return UIText("column.columnnameext", "Extension");
        case ctIndex: return UIText("column.columnnameindex", "Index");
        default: return std::string();
    }
}

// Types not listed here sort, ctNone and ctMetaData among them, so a newly added type is sortable
// unless it gets a case.
bool TypeSortable(TColumnType type) {
    switch (type) {
        case ctNone1:
        case ctNone2:
        case ctError:
        case ctNewFilename:
        case ctNewPath:
        case ctNewCreatedDate:
        case ctNewModifiedDate:
            return false;
        default:
            return true;
    }
}

}  // namespace

// --- TColumn ---------------------------------------------------------------------------

TColumn::TColumn(TColumnType type, const std::string& field) {
    // Each setter refreshes the caption. For ctMetaData the caption is still empty after the first
    // call and becomes the field name with the second.
    SetColumnType(type);
    SetField(field);
}

std::unique_ptr<TColumn> TColumn::CreateWithType(TColumnType type, const std::string& field) {
    return std::make_unique<TColumn>(type, field);
}

std::unique_ptr<TColumn> TColumn::CreateCopy(const TColumn& column) {
    // A member-wise copy: the caption is taken as it stands and not looked up again in the current
    // language.
    return std::make_unique<TColumn>(column);
}

// The caption is a snapshot of the UI text. A later language change, or a direct write to
// ColumnType or Field, leaves it as it was until a setter runs.
void TColumn::UpdateCaption() {
    Caption = ColumnType == ctMetaData ? Field : TypeCaption(ColumnType);
}

void TColumn::SetColumnType(TColumnType type) {
    ColumnType = type;
    Sortable = TypeSortable(type);
    UpdateCaption();
}

void TColumn::SetField(const std::string& field) {
    Field = field;
    UpdateCaption();
}

void TColumn::SetWidth(int32_t pixels) {
    // So 10 is stored as 30 and 5000 as 1000.
    Width = std::clamp<int32_t>(pixels, 30, 1000);
}

bool TColumn::IsDateColumn() const {
    // Only the field name is tested: a ctCreatedDate column with an empty field gives false.
    return AsciiLowerCase(Field).find("date") != std::string::npos;
}

void TColumn::LoadFromJSON(const TJSON& obj) {
    // The default of -1 makes a missing type fail the range check. The check works on the full
    // int, before the cast to eight bits could turn 256 into 0.
    const int32_t type = JSONGetInt(obj, "type", -1);
    if (type < 0 || type > ColumnTypeLast)
        throw EColumnError("Invalid column type: " + std::to_string(type));
    SetColumnType(static_cast<TColumnType>(type));
    SetField(JSONGetStr(obj, "field", ""));
    // The fallback is 100 here, while a column made in code starts at 150.
    SetWidth(JSONGetInt(obj, "width", 100));
    Alignment = JSONGetStr(obj, "align", "") == "right" ? taRightJustify : taLeftJustify;
}

TJSON TColumn::SaveToJSON() const {
    TJSON obj = TJSON::object();
    obj["type"] = static_cast<int>(ColumnType);
    // Empty fields and left alignment are left out because LoadFromJSON takes a missing key for
    // just those values.
    if (!Field.empty()) obj["field"] = Field;
    obj["width"] = Width;
    if (Alignment == taRightJustify) obj["align"] = "right";
    return obj;
}

// --- TColumnList -----------------------------------------------------------------------

TColumn& TColumnList::Add(std::unique_ptr<TColumn> column) {
    // The vector holds pointers, so the returned reference survives later growth and moves, until
    // that column itself is removed.
    columns_.push_back(std::move(column));
    return *columns_.back();
}

void TColumnList::Insert(int index, std::unique_ptr<TColumn> column) {
    // A negative index inserts at the front, one beyond the end appends.
    index = std::clamp(index, 0, Count());
    columns_.insert(columns_.begin() + index, std::move(column));
}

void TColumnList::Delete(int index) {
    // RemoveNewPathColumn relies on this check: without such a column it passes -1.
    if (index < 0 || index >= Count()) return;
    columns_.erase(columns_.begin() + index);
}

// `to` is the position in the finished list: moving 0 to 2 in A B C D first leaves B C D, then
// gives B C A D.
void TColumnList::Move(int from, int to) {
    if (from < 0 || from >= Count() || to < 0 || to >= Count() || from == to) return;
    auto column = std::move(columns_[from]);
    columns_.erase(columns_.begin() + from);
    columns_.insert(columns_.begin() + to, std::move(column));
}

void TColumnList::ClearColumns() {
    columns_.clear();
}

void TColumnList::LoadFromJSON(const TJSON* array) {
    if (!array) return;
    ClearColumns();
    for (const TJSON& element : *array) {
        if (!element.is_object()) throw EColumnError("Invalid column: not an object");
        auto column = std::make_unique<TColumn>();
        // The column is read before it is added, so one that raises never enters the list.
        column->LoadFromJSON(element);
        Add(std::move(column));
    }
}

TJSON TColumnList::SaveToJSON() const {
    TJSON array = TJSON::array();
    for (const auto& column : columns_) array.push_back(column->SaveToJSON());
    return array;
}

// The assignment frees the columns held before, so pointers and references to them end here.
void TColumnList::SetDefaults() {
    *this = CreateDefaultColumns();
}

void TColumnList::AddNewPathColumn() {
    if (IndexOfType(ctNewPath) < 0) Add(TColumn::CreateWithType(ctNewPath, ""));
}

void TColumnList::RemoveNewPathColumn() {
    Delete(IndexOfType(ctNewPath));
}

int TColumnList::IndexOfType(TColumnType type, const std::string& field) const {
    for (int i = 0; i < Count(); ++i) {
        const TColumn& c = *columns_[i];
        // With an empty field the first column of the type wins, whatever its own field holds.
        if (c.ColumnType == type && (field.empty() || c.Field == field)) return i;
    }
    return -1;
}

// The list keeps ownership; the pointer is good until the column is removed.
TColumn* TColumnList::FindColumn(TColumnType type, const std::string& field) {
    int i = IndexOfType(type, field);
    return i < 0 ? nullptr : columns_[i].get();
}

TColumnList TColumnList::CreateDefaultColumns() {
    TColumnList list;
    for (TColumnType t : {ctFilename, ctNewFilename, ctPath, ctError}) list.Add(TColumn::CreateWithType(t, ""));
    return list;
}

TColumnList TColumnList::CreateAllColumns(bool forFolders) {
    TColumnList list;
    for (TColumnType t : {ctFilename, ctNewFilename, ctPath, ctNewPath, ctError, ctExtension, ctCreatedDate,
                          ctNewCreatedDate, ctModifiedDate, ctNewModifiedDate, ctIndex, ctSize}) {
        if (forFolders && (t == ctExtension || t == ctSize)) continue;
        TColumn& c = list.Add(TColumn::CreateWithType(t, ""));
        if (t == ctSize) c.Alignment = taRightJustify;
    }
    return list;
}

}  // namespace morv
