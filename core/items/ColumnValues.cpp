// What a column shows of an item. The column settings live with the settings that store
// them; the values need the item record, so they are computed here.
#include "RenInfo.h"
#include "column.h"

namespace morv {

std::string TColumn::GetValue(TRenInfo& item) const {
    switch (ColumnType) {
        case ctMetaData: return item.MetaDataValue(Field);
        case ctError: return item.GetErrorText();
        case ctFilename: return std::string(item.Name()).append(item.isFile ? item.Extension() : std::string_view());
        case ctNewFilename: return item.Checked ? item.NewName : std::string();
        case ctPath: return std::string(item.Path());
        case ctNewPath: return item.Checked ? std::string(item.NewPath()) : std::string();
        case ctSize: return item.SizeText();
        case ctCreatedDate: return item.CreatedText();
        case ctNewCreatedDate: return item.Checked ? item.NewCreatedText() : std::string();
        case ctModifiedDate: return item.ModifiedText();
        case ctNewModifiedDate: return item.Checked ? item.NewModifiedText() : std::string();
        case ctExtension: return std::string(item.Extension());
        case ctIndex: return std::to_string(static_cast<int64_t>(item.Index) + 1);
        default: return std::string();
    }
}

std::string TColumn::GetSortText(TRenInfo& item) const {
    if (ColumnType == ctSize) return std::to_string(item.Size);
    return GetValue(item);
}

}  // namespace morv
