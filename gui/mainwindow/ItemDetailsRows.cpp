/*
 * Produces the name and value rows shown as an item's details. DetailsGroups decides which groups
 * an item has, GroupRows fetches the rows of one of them, and FilterRows, RowTagText and
 * RowsTableText work on those rows for searching, tags and copying. The groups hold plain pointers
 * into the item's tree of metadata readers, so they must be built again when that reader is
 * replaced or freed.
 */
#include "ItemDetailsRows.h"

#include <algorithm>
#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#include <typeinfo>
#include <unordered_set>

#include "ExifToolUtil.h"
#include "RenInfo.h"
#include "StuffDates.h"
#include "Utf8.h"
#include "lang.h"
#include "metadata.h"
#include "uTagParser.h"

namespace morv {

namespace {

// The class name without namespaces, "morv::TAbc" giving "TAbc". The demangler allocates with
// malloc, hence std::free as deleter; if it fails, the raw type name is used.
std::string DemangledName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                std::free);
    std::string text = status == 0 && name ? name.get() : type.name();
    const size_t colon = text.rfind("::");
    return colon == std::string::npos ? text : text.substr(colon + 2);
}

// Walks the tree depth first: each child is listed ahead of its own children, at any depth.
void AddReaderGroups(const TMetaData& reader, std::vector<TDetailsGroup>& groups) {
    for (const auto& child : reader.Children) {
        groups.push_back({"Metadata: " + ReaderGroupName(*child), TDetailsGroupKind::dgReader, child.get()});
        AddReaderGroups(*child, groups);
    }
}

// Folds ASCII letters only. Used with stable_sort, so names that differ just in case keep their
// earlier order.
bool LessNoCase(const TDetailsRow& a, const TDetailsRow& b) {
    return AsciiLowerCase(a.first) < AsciiLowerCase(b.first);
}

// Adds values from all levels below the reader, but a name only once, ignoring case. The first one
// met wins: with "Width" already in names, a child's "width" is left out.
void AddChildValues(const TMetaData& reader, TDetailsRows& rows, std::unordered_set<std::string>& names) {
    for (const auto& child : reader.Children) {
        for (TDetailsRow& row : SplitNameValueList(child->Values.GetNameValueList()))
            if (names.insert(AsciiLowerCase(row.first)).second) rows.push_back(std::move(row));
        AddChildValues(*child, rows, names);
    }
}

}  // namespace

// Derives the label from the reader's class, so renaming a class changes what is shown.
// "TExifMeta" becomes "TEXIFMETA", then "EXIFMETA", then "EXIF". The length checks keep the label
// from becoming empty: "TMeta" ends as "META".
std::string ReaderGroupName(const TMetaData& reader) {
    std::string name = AsciiUpperCase(DemangledName(typeid(reader)));
    if (name.size() > 1 && name[0] == 'T') name.erase(0, 1);
    if (name.size() > 4 && name.compare(name.size() - 4, 4, "META") == 0) name.erase(name.size() - 4);
    return name;
}

// The order here is the order of the result. The Metadata and file groups are present for any
// item, even one without a reader; the others depend on what the item offers.
std::vector<TDetailsGroup> DetailsGroups(TRenInfo& item, const std::string& fileTypeText) {
    std::vector<TDetailsGroup> groups;
    TMetaData* reader = item.MetaReader.get();
    groups.push_back({"Metadata", TDetailsGroupKind::dgMetadata, reader});
    if (reader) {
        // The reader's own values get a separate group only if there are children too. Without
        // children the merged Metadata group would already show the same values.
        if (!reader->Children.Empty() && reader->Values.Count() > 0)
            groups.push_back({"Metadata: " + fileTypeText, TDetailsGroupKind::dgReaderOwn, reader});
        AddReaderGroups(*reader, groups);
    }
    if (item.CsvValues()) groups.push_back({"CSV", TDetailsGroupKind::dgCsv, nullptr});
    groups.push_back({lang::txtfile(), TDetailsGroupKind::dgFile, nullptr});
    // What the tool reads is known once its capabilities are loaded (cache, then the tool;
    // once per process, as a batch that reads tool values does).
    if (!TExifToolUtil::CapabilitiesLoaded() && item.isFile && !item.LowerCaseExt().empty())
        TExifToolUtil().EnsureCapabilities();
    // Asked after the loading step above, which is skipped for folders and for names without an
    // extension.
    if (TExifToolUtil::CanRead(item)) groups.push_back({"Exiftool", TDetailsGroupKind::dgExifTool, nullptr});
    return groups;
}

// Splits at the first equals sign, so "Comment=a=b" gives "Comment" and "a=b". A line without one
// becomes a name with an empty value, and no line is dropped.
TDetailsRows SplitNameValueList(const std::vector<std::string>& lines) {
    TDetailsRows rows;
    rows.reserve(lines.size());
    for (const std::string& line : lines) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos) rows.emplace_back(line, std::string());
        else rows.emplace_back(line.substr(0, eq), line.substr(eq + 1));
    }
    return rows;
}

// A group whose source is absent gives no rows. The file and merged metadata groups are sorted by
// name; the others keep the order of their source.
TDetailsRows GroupRows(TRenInfo& item, const TDetailsGroup& group, TTagParser& parser) {
    TDetailsRows rows;
    switch (group.Kind) {
        case TDetailsGroupKind::dgExifTool:
            if (item.HasExifToolData()) rows = SplitNameValueList(item.ExifToolData().GetNameValueList());
            break;
        // Columns are numbered from 1, so the first value, index 0, is named "Csv:1".
        case TDetailsGroupKind::dgCsv:
            if (const std::vector<std::string>* csv = item.CsvValues())
                for (size_t i = 0; i < csv->size(); ++i) rows.emplace_back("Csv:" + std::to_string(i + 1), (*csv)[i]);
            break;
        case TDetailsGroupKind::dgFile: {
            using TValue = void (TTagParser::*)(std::string&, const TTagParams&, int32_t, TRenInfo&);
            // Pairs each row name with the parser method that yields its value, so the details
            // agree with what the parser returns for the item. A further fact needs just another
            // pair.
            std::vector<std::pair<const char*, TValue>> facts = {
                {"FileType", &TTagParser::TagFileType},       {"FolderName", &TTagParser::TagFolderName},
                {"MediaType", &TTagParser::TagMediaType},     {"Name", &TTagParser::TagName},
                {"Ext", &TTagParser::TagExt},                 {"DateCreated", &TTagParser::TagDateCreated},
                {"TimeCreated", &TTagParser::TagTimeCreated},
            };
            // Size and modification facts are listed for files only; a folder shows the seven
            // above.
            if (item.isFile) {
                facts.insert(facts.end(), {{"FileSize", &TTagParser::TagFileSize},
                                           {"FileSize Text", &TTagParser::TagFileSizeText},
                                           {"DateModified", &TTagParser::TagDateModified},
                                           {"TimeModified", &TTagParser::TagTimeModified}});
            }
            // The methods are called as for a tag without parameters.
            const TTagParams none;
            for (const auto& [name, method] : facts) {
                std::string value;
                (parser.*method)(value, none, 0, item);
                rows.emplace_back(name, std::move(value));
            }
            std::stable_sort(rows.begin(), rows.end(), LessNoCase);
            break;
        }
        case TDetailsGroupKind::dgReader:
        case TDetailsGroupKind::dgReaderOwn:
            // Shows this one reader's values, without those of its children.
            if (group.Reader) rows = SplitNameValueList(group.Reader->Values.GetNameValueList());
            break;
        case TDetailsGroupKind::dgMetadata:
            if (const TMetaData* reader = item.MetaReader.get()) {
                rows = SplitNameValueList(reader->Values.GetNameValueList());
                // Seeded with the reader's own names, so its values take precedence over equally
                // named ones of the children.
                std::unordered_set<std::string> names;
                for (const TDetailsRow& r : rows) names.insert(AsciiLowerCase(r.first));
                AddChildValues(*reader, rows, names);
                std::stable_sort(rows.begin(), rows.end(), LessNoCase);
            }
            break;
    }
    return rows;
}

// Compares without regard to case against name and value joined by an equals sign, so a filter can
// span both: "th=19" finds the row Width with 1920. A filter left empty by TrimControls returns
// all rows.
TDetailsRows FilterRows(const TDetailsRows& rows, const std::string& filter) {
    const std::string f = Utf8LowerCase(TrimControls(filter));
    if (f.empty()) return rows;
    TDetailsRows out;
    for (const TDetailsRow& row : rows)
        if (Utf8LowerCase(row.first + "=" + row.second).find(f) != std::string::npos) out.push_back(row);
    return out;
}

// Both tests are needed: a name such as "Lifetime" contains "time" but counts only if its value
// can be read as a date.
bool IsDateRow(const std::string& name, const std::string& value) {
    const std::string lower = AsciiLowerCase(name);
    if (lower.find("date") == std::string::npos && lower.find("time") == std::string::npos) return false;
    return ParseMetaDateTime(value) > 0;
}

// The ExifTool case is decided first, so those tags get no date format even for dates. Otherwise a
// date row gets the format and the rest the bare name; a row without a name has no tag.
std::string RowTagText(bool exifToolGroup, const std::string& name, const std::string& value) {
    if (name.empty()) return {};
    if (exifToolGroup) return "<ExifTool:" + name + ">";
    if (IsDateRow(name, value)) return "<" + name + ":yyyy-mm-dd_hh-nn-ss>";
    return "<" + name + ">";
}

// One line per row with a tab between name and value. Line breaks stand between rows and not after
// the last, so a single row gives a single line and no rows give an empty text.
std::string RowsTableText(const TDetailsRows& rows) {
    std::string text;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i) text += '\n';
        text += rows[i].first;
        text += '\t';
        text += rows[i].second;
    }
    return text;
}

}  // namespace morv
