/*
 * Rewrites one number inside the chosen name part of each item that meets the condition. Apply
 * finds the match that NumberPosition selects, works out a value and a width, and has FormatNumber
 * make the text that replaces the match. In absolute mode the value comes from the item's index in
 * the list, in relative mode from the digits already there. The settings are stored as words and
 * numbers by ExchangeFields, after which FieldsLoaded completes a legacy list, whose single number
 * serves both modes.
 */
#include "BatchMethod_Renumber.h"

#include <cstdio>
#include <string_view>

#include "BatchList.h"
#include "ItemStatus.h"
#include "Regex.h"
#include "RenInfo.h"
#include "StuffBatchMode.h"
#include "StuffDates.h"
#include "StuffPositions.h"
#include "Utf8.h"
#include "lang.h"

namespace morv {

namespace {

}  // namespace

std::string RenumberChangeToStr(TRenumberChange value) {
    return value == TRenumberChange::relative ? "relative" : "absolute";
}

TRenumberChange StrToRenumberChange(const std::string& word) {
    return AsciiLowerCase(word) == "relative" ? TRenumberChange::relative : TRenumberChange::absolute;
}

std::string RenumberZeroPadToStr(TRenumberZeroPad value) {
    switch (value) {
        case TRenumberZeroPad::zpManual: return "manual";
        case TRenumberZeroPad::zpNo: return "no";
        default: return "auto";
    }
}

TRenumberZeroPad StrToRenumberZeroPad(const std::string& word) {
    const std::string w = AsciiLowerCase(word);
    if (w == "manual") return TRenumberZeroPad::zpManual;
    if (w == "no") return TRenumberZeroPad::zpNo;
    return TRenumberZeroPad::zpAuto;
}

std::string TBatchMethodRenumber::FormatNumber(std::int64_t number, std::int32_t width) {
    const int w = width < 1 ? 1 : width;
    // The first call only measures. A precision pads the digits and leaves the sign out of the
    // count, so -5 with width 3 becomes "-005".
    const int n = std::snprintf(nullptr, 0, "%.*lld", w, static_cast<long long>(number));
    std::string text(static_cast<std::size_t>(n), '\0');
    // The size includes the terminating zero, which lands on the string's own terminator.
    std::snprintf(text.data(), text.size() + 1, "%.*lld", w, static_cast<long long>(number));
    return text;
}

std::string TBatchMethodRenumber::GetDisplayName() const {
    return lang::methodname_renumber();
}

void TBatchMethodRenumber::Apply(TBatchList& items, bool /*testMode*/) {
    // With NegativeNumbers a hyphen before digits belongs to the number: "2020-05" then holds 2020
    // and -05, otherwise 2020 and 05.
    TRegex regex(NegativeNumbers ? "(-?\\d+)" : "(\\d+)");
    const int count = items.Count();
    // Sets the automatic width for absolute mode: 12 items from 1 in steps of 1 end at 12, so the
    // first becomes "01". The cast keeps the product out of 32-bit overflow.
    const std::int64_t lastNumber = static_cast<std::int64_t>(count - 1) * Skip + NewNumber;
    for (int i = 0; i < count; ++i) {
        TRenInfo& item = *items.GetItem(i);
        if (!MatchesCondition(item)) continue;
        if (NumberPosition < 1) continue;
        std::string part = GetNamePart(item, ApplyTo);

        // Find the match numbered NumberPosition.
        bool found = regex.Exec(part);
        // Zero-based, so NumberPosition 3 stops at index 2; ReplaceMatch needs the same index
        // below.
        int index = 0;
        while (found && index < NumberPosition - 1) {
            found = regex.ExecNext();
            ++index;
        }
        if (!found) continue;
        const std::string matched = regex.Match(0);

        std::int64_t number = 0;
        std::int32_t width = 0;
        if (Change == TRenumberChange::relative) {
            // A number too large for 64 bits: this item keeps it and says why; the rest go on.
            std::string problem;
            try {
                if (__builtin_add_overflow(StrToInt64(matched), std::int64_t{NumberDifference}, &number))
                    problem = "\"" + matched + "\" plus " + std::to_string(NumberDifference) +
                              " is out of the 64-bit range";
            } catch (const EConvertError& e) {
                problem = e.what();
            }
            if (!problem.empty()) {
                // An error the item already has is kept.
                if (IsStatusOk(item.ErrorCode)) {
                    item.SetErrorCode(stUnknownError);
                    item.SetErrorMessage(problem);
                }
                continue;
            }
            // The sign is not a digit: "-007" gives width 3. Leading zeros thus survive, as "007"
            // plus 5 becomes "012".
            width = ZeroPad == TRenumberZeroPad::zpManual
                        ? NumberLength
                        : static_cast<std::int32_t>(matched.size() - (matched[0] == '-' ? 1 : 0));
        } else {
            // The index counts skipped items too, so an item that fails the condition leaves a gap
            // in the sequence.
            number = static_cast<std::int64_t>(i) * Skip + NewNumber;
            width = ZeroPad == TRenumberZeroPad::zpManual ? NumberLength : CountDigitsOfMagnitude(lastNumber);
        }
        part = regex.ReplaceMatch(part, FormatNumber(number, width), index, true);
        SetNamePart(item, ApplyTo, part);
    }
}

void TBatchMethodRenumber::ExchangeFields(TMethodFields& f) {
    f.Number("numberposition", NumberPosition, 1);
    f.Choice("change", Change, RenumberChangeToStr, StrToRenumberChange);
    f.Number("newnumber", NewNumber, 1, ffLegacyLoad | ffJson);
    // Older files had one number for both modes.
    f.Word(
        "newnumber",
        [&]() -> std::optional<std::string> {
            // A legacy save writes the number that the current mode uses; reading is left to the
            // field above, hence the empty reader.
            return std::to_string(Change == TRenumberChange::relative ? NumberDifference : NewNumber);
        },
        [](const std::string&) {}, ffLegacySave);
    f.Number("numberdifference", NumberDifference, 1, ffJson);
    f.Number("skip", Skip, 1);
    f.Choice("zeropad", ZeroPad, RenumberZeroPadToStr, StrToRenumberZeroPad);
    f.Number("numberlength", NumberLength, 3);
    f.Part(ApplyTo);
    f.Flag("negativenumbers", NegativeNumbers);
}

void TBatchMethodRenumber::FieldsLoaded(bool legacy) {
    // The field "numberdifference" exists only in JSON, so a legacy list brings its difference in
    // as NewNumber.
    if (legacy) NumberDifference = NewNumber;
}

}  // namespace morv
