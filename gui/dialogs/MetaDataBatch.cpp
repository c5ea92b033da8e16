/*
 * Turns the checked items of writable types into rows, previews a new value of one chosen metadata
 * field for them and writes the changed rows through the outside tool. Load comes first, then
 * ChooseField, which names the field and resets the new values; Preview and Write both get a row's
 * final text from EvaluateNewValue. Rows are addressed by their index, which is also handed to the
 * tag evaluation. A row holds a bare pointer to its item, so the items must outlive the rows.
 */
#include "MetaDataBatch.h"

#include <algorithm>

#include "ExifToolUtil.h"
#include "metadata.h"
#include "StuffPaths.h"
#include "Utf8.h"
#include "lang.h"
#include "uPreparedTags.h"

namespace morv {

namespace {

// Sorted without regard to ASCII case, duplicates (in that sense) dropped.
void SortUnique(std::vector<std::string>& list) {
    auto less = [](const std::string& a, const std::string& b) { return AsciiLowerCase(a) < AsciiLowerCase(b); };
    auto same = [](const std::string& a, const std::string& b) { return AsciiLowerCase(a) == AsciiLowerCase(b); };
    // std::unique drops only neighbours, so the sort comes first and folds case the same way.
    // Being stable, it keeps the spelling that came first: "Title", "artist", "TITLE" becomes
    // "artist", "Title".
    std::stable_sort(list.begin(), list.end(), less);
    list.erase(std::unique(list.begin(), list.end(), same), list.end());
}

std::string NewValueText(const std::string& rest) { return lang::txtnewvalue() + ": " + rest; }

}  // namespace

void TMetaDataBatch::Load(const TRenInfoList& items, TExifToolUtil& tool) {
    // Cleared before the tool runs, so a failed read leaves no rows from an earlier load.
    Rows.clear();
    Fields.clear();
    UnsupportedExtensions.clear();
    tool.ReadMetaData(items);
    tool.EnsureCapabilities();
    std::vector<std::string> writable = tool.GetWritableFields();
    std::vector<std::string> carried;
    for (TRenInfo* item : items) {
        if (!item || !item->Checked) continue;
        if (!TExifToolUtil::IsWritableExtension(item->Extension)) {
            UnsupportedExtensions.push_back(item->Extension);
            continue;
        }
        Rows.push_back({item, {}, {}, {}, TMetaStatusColor::mscDefault});
        if (!item->HasExifToolData()) continue;
        const auto& registry = MetaKeyRegistry();
        for (const auto& [key, value] : item->ExifToolData()) {
            const auto it = registry.find(key);
            // A key found in the registry is offered under its registered name, another one under
            // the key itself.
            carried.push_back(it == registry.end() ? key : it->second.Name);
        }
    }
    SortUnique(carried);
    SortUnique(UnsupportedExtensions);
    std::vector<std::string> lowerWritable;
    for (const std::string& w : writable) lowerWritable.push_back(AsciiLowerCase(w));
    std::sort(lowerWritable.begin(), lowerWritable.end());
    // The test ignores case, yet the field keeps the spelling that came from the items.
    for (const std::string& name : carried)
        if (std::binary_search(lowerWritable.begin(), lowerWritable.end(), AsciiLowerCase(name)))
            Fields.push_back(name);
}

void TMetaDataBatch::ChooseField(const std::string& field) {
    FieldName = field;
    for (TMetaDataItem& row : Rows) {
        row.OriginalValue = field.empty() ? std::string() : row.Item->ExifToolValue(AsciiLowerCase(field));
        // Starting out equal to the original makes the row count as unchanged, so Write skips it
        // until it is edited.
        row.NewValue = row.OriginalValue;
    }
}

std::string TMetaDataBatch::EvaluateNewValue(int32_t row) const {
    const TMetaDataItem& r = Rows.at(static_cast<size_t>(row));
    if (r.NewValue.find('<') == std::string::npos) return r.NewValue;
    TPreparedTags* tags = PreparedTagsCache().GetOrAdd(r.NewValue);
    std::string value;
    tags->Evaluate(value, *r.Item, row);
    return value;
}

void TMetaDataBatch::Preview(const std::function<bool()>& cancelled) {
    for (size_t i = 0; i < Rows.size(); ++i) {
        if (cancelled && cancelled()) return;
        TMetaDataItem& row = Rows[i];
        try {
            const std::string value = EvaluateNewValue(static_cast<int32_t>(i));
            if (value == row.OriginalValue) {
                row.StatusText = NewValueText("[" + lang::txtnochange() + "]");
                row.StatusColor = TMetaStatusColor::mscUnchanged;
            } else if (value.empty()) {
                row.StatusText = NewValueText("[" + lang::txtblank() + "]");
                row.StatusColor = TMetaStatusColor::mscWarning;
            } else {
                row.StatusText = NewValueText(value);
                row.StatusColor = TMetaStatusColor::mscDefault;
            }
        } catch (const std::exception& e) {
            // A pattern that fails marks just its own row; the loop goes on with the next one.
            row.StatusText = NewValueText("[" + std::string(e.what()) + "]");
            row.StatusColor = TMetaStatusColor::mscError;
        }
    }
}

void TMetaDataBatch::SetNewValues(int32_t current, int32_t first, int32_t last) {
    if (current < 0 || current >= static_cast<int32_t>(Rows.size())) return;
    first = std::max(first, 0);
    last = std::min(last, static_cast<int32_t>(Rows.size()) - 1);
    // Copied first because the loop may assign to the current row as well. A range such as 0 to
    // -1, "all above" on the first row, runs no step.
    const std::string value = Rows[static_cast<size_t>(current)].NewValue;
    for (int32_t i = first; i <= last; ++i) Rows[static_cast<size_t>(i)].NewValue = value;
}

void TMetaDataBatch::ChangeValueCase(TNewCaseType caseType) {
    for (TMetaDataItem& row : Rows) row.NewValue = ChangeCase(row.NewValue, caseType);
}

TMetaDataBatchCounts TMetaDataBatch::Write(TExifToolUtil& tool, const std::function<bool()>& beforeRow) {
    TMetaDataBatchCounts counts;
    const std::string lowerField = AsciiLowerCase(FieldName);
    for (size_t i = 0; i < Rows.size(); ++i) {
        if (beforeRow && !beforeRow()) break;
        TMetaDataItem& row = Rows[i];
        ++counts.Processed;
        // Raw texts are compared here, so a pattern is evaluated and written even when its result
        // equals the original.
        if (row.NewValue == row.OriginalValue) {
            row.StatusText = lang::txtnochange();
            ++counts.NotChanged;
            continue;
        }
        const std::string value = EvaluateNewValue(static_cast<int32_t>(i));
        const bool written = tool.WriteTag(row.Item->Path + row.Item->Name + row.Item->Extension, FieldName, value);
        row.Item->ReloadExifToolData();
        // The value read back decides success; the tool's own answer only picks the error text.
        if (row.Item->ExifToolValue(lowerField) == value) {
            row.StatusText = lang::txtok();
            row.StatusColor = TMetaStatusColor::mscOk;
            ++counts.Ok;
            // The file has changed, so what the item took from it earlier is read again.
            row.Item->RecreateMetaReader();
            row.Item->ReadFileInfo();
        } else {
            row.StatusText = written ? lang::err_fieldwriteerror() : lang::err_fieldwritefailed();
            row.StatusColor = TMetaStatusColor::mscError;
            ++counts.Errors;
        }
    }
    return counts;
}

std::string TMetaDataBatch::SummaryText(const TMetaDataBatchCounts& c) {
    return FormatCounts(lang::msg_info_batchwritemetadatacompleted(), {c.Processed, c.Ok, c.NotChanged, c.Errors});
}

std::string TMetaDataBatch::UnsupportedText() const {
    std::string text = lang::msg_info_unsupportedextensions() + ":\n";
    for (size_t i = 0; i < UnsupportedExtensions.size(); ++i) {
        if (i) text += ", ";
        text += UnsupportedExtensions[i];
    }
    return text;
}

}  // namespace morv
