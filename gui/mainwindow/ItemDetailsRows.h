#pragma once
// What the item-details panel shows, without widgets: the groups of an item (its readers,
// CSV data, file facts, the outside tool), the name/value rows of a group, the filter, the
// tag a row stands for and the table text for the clipboard.
#include <string>
#include <utility>
#include <vector>

namespace morv {

class TMetaData;
class TRenInfo;
class TTagParser;

enum class TDetailsGroupKind { dgMetadata, dgReaderOwn, dgReader, dgCsv, dgFile, dgExifTool };

struct TDetailsGroup {
    std::string Text;
    TDetailsGroupKind Kind = TDetailsGroupKind::dgMetadata;
    TMetaData* Reader = nullptr;  // the reader the entry stands for, where it has one
};

using TDetailsRow = std::pair<std::string, std::string>;
using TDetailsRows = std::vector<TDetailsRow>;

// Class name in upper case without its leading "T" and a trailing "META" (TExif: EXIF,
// TQtffMeta: QTFF).
std::string ReaderGroupName(const TMetaData& reader);

// The entries of the group box, in order. fileTypeText follows "Metadata: " for the
// reader's own values.
std::vector<TDetailsGroup> DetailsGroups(TRenInfo& item, const std::string& fileTypeText);

// The rows of a group before filtering. For the outside tool's group the item's values
// must be loaded already (they are read, not fetched).
TDetailsRows GroupRows(TRenInfo& item, const TDetailsGroup& group, TTagParser& parser);

// "Name=value" lines split at their first '='.
TDetailsRows SplitNameValueList(const std::vector<std::string>& lines);

// The rows whose lower-cased "name=value" text holds the trimmed, lower-cased filter.
TDetailsRows FilterRows(const TDetailsRows& rows, const std::string& filter);

// The lower-cased name holds "date" or "time" and the value reads as a metadata date.
bool IsDateRow(const std::string& name, const std::string& value);
// The tag that inserts the row's value: "<ExifTool:Name>" in the tool's group, else
// "<Name:yyyy-mm-dd_hh-nn-ss>" for a date row and "<Name>" otherwise; empty for no name.
std::string RowTagText(bool exifToolGroup, const std::string& name, const std::string& value);

// Every row as name, tab, value, joined by the line break ("\n").
std::string RowsTableText(const TDetailsRows& rows);

}  // namespace morv
