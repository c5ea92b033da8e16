#pragma once
// What the metadata batch writer does, apart from its window: the rows of the writable
// items, the fields to offer, the preview of new values and the write through the outside
// tool with its counts.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "CaseChange.h"
#include "RenInfo.h"

namespace morv {

class TExifToolUtil;

enum class TMetaStatusColor : uint8_t { mscDefault, mscUnchanged, mscWarning, mscError, mscOk };

struct TMetaDataItem {
    TRenInfo* Item = nullptr;  // not owned
    std::string OriginalValue;
    std::string NewValue;  // may be a tag pattern
    std::string StatusText;
    TMetaStatusColor StatusColor = TMetaStatusColor::mscDefault;
};

struct TMetaDataBatchCounts {
    int32_t Processed = 0, Ok = 0, NotChanged = 0, Errors = 0;
};

class TMetaDataBatch {
public:
    static constexpr int kMaxItems = 10000;  // the most items the writer is opened with

    std::vector<TMetaDataItem> Rows;
    std::vector<std::string> Fields;                 // writable fields the rows carry, sorted
    std::vector<std::string> UnsupportedExtensions;  // sorted, without duplicates
    std::string FieldName;

    // Reads the items' tool values in one run and makes a row per checked item of a
    // writable extension. Raises EExifToolError when the tool is missing.
    void Load(const TRenInfoList& items, TExifToolUtil& tool);
    // Every row's original and new value become the item's value of the field.
    void ChooseField(const std::string& field);
    // The row's new value, evaluated as a tag pattern when it holds '<'; raises the
    // pattern's error.
    std::string EvaluateNewValue(int32_t row) const;
    // Sets every row's preview status; stops before a row when cancelled() is true.
    void Preview(const std::function<bool()>& cancelled = {});
    // The current row's new value into rows first..last (clamped; nothing when first > last).
    void SetNewValues(int32_t current, int32_t first, int32_t last);
    void ChangeValueCase(TNewCaseType caseType);
    // Writes every changed row, reads it back and marks it; beforeRow runs before each row
    // and stops the batch by returning false. A pattern error raises after the rows done.
    TMetaDataBatchCounts Write(TExifToolUtil& tool, const std::function<bool()>& beforeRow = {});
    // "Batch write completed. ..." filled with the counts.
    static std::string SummaryText(const TMetaDataBatchCounts& counts);
    // "These file extensions are not supported:\n.x, .y"
    std::string UnsupportedText() const;
};

}  // namespace morv
