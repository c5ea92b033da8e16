/*
 * Gives items new names from a list by index, item 0 taking the first line. One scan decides for
 * the whole run whether the lines are treated as tag patterns or copied as they are, then the loop
 * walks items and lines together.
 */
#include "BatchMethod_List.h"

#include "BatchList.h"
#include "CsvText.h"
#include "ItemStatus.h"
#include "RenInfo.h"
#include "lang.h"
#include "uPreparedTags.h"

namespace morv {

std::vector<std::string> TBatchMethodList::SplitLines(const std::string& text) { return SplitTextLines(text); }

// The last line gets a break too, so SplitLines restores a trailing empty line: "a" and "" become
// "a\r\n\r\n", which splits into two lines again.
std::string TBatchMethodList::JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

std::string TBatchMethodList::GetDisplayName() const {
    return lang::methodname_list();
}

void TBatchMethodList::Apply(TBatchList& items, bool /*testMode*/) {
    bool hasTags = false;
    for (const auto& line : NewNames)
        if (line.find('<') != std::string::npos) {
            hasTags = true;
            break;
        }
    const int count = items.Count();
    const int lineCount = static_cast<int>(NewNames.size());
    // Stops at the shorter of the two: items without a line keep their names and surplus lines are
    // ignored.
    for (int i = 0; i < count && i < lineCount; ++i) {
        TRenInfo& item = *items.GetItem(i);
        const std::string& line = NewNames[static_cast<std::size_t>(i)];
        TPreparedTags* prepared = nullptr;
        if (hasTags) {
            prepared = GetPreparedTags(line);
            if (!prepared) item.SetErrorCode(stInvalidTag);
        }
        // Skips an item that already carries an error from before, and also one whose line failed
        // just above, where prepared is null.
        if (item.ErrorCode != stOk) continue;
        const std::string value = hasTags ? prepared->Evaluate(item, i) : line;
        SetNamePart(item, ApplyTo, value);
    }
}

void TBatchMethodList::ExchangeFields(TMethodFields& f) {
    f.Part(ApplyTo);
    f.LinesInText("newnames", NewNames);
}

}  // namespace morv
