/*
 * Computes new created, accessed and modified times for checked items, from another time of the
 * item, fixed parts, a shift, a date in a file or folder name, the batch time or metadata. Apply
 * first does the work common to the list, which is encoding the fixed time or preparing the search
 * pattern, and then calls ComputeNewTime for each selected time. ReadDateFromText and ShiftTime
 * handle the two longer cases. A source that yields nothing usable leaves the current new value,
 * and problems are reported through the item's error code.
 */
#include "BatchMethod_Timestamp.h"

#include "Calendar.h"

#include <cmath>
#include <vector>

#include "BatchList.h"
#include "ItemStatus.h"
#include "MethodWords.h"
#include "RegexSearch.h"
#include "RenInfo.h"
#include "RunContext.h"
#include "StuffDates.h"
#include "Utf8.h"
#include "lang.h"
#include "uPreparedTags.h"

namespace morv {

namespace {

// This order decides both the order of the saved words and the order in which Apply sets the
// times.
constexpr TTimestampApplyToMember kMembers[] = {TTimestampApplyToMember::created, TTimestampApplyToMember::accessed,
                                                TTimestampApplyToMember::modified};

// Both word tables are indexed by the enumeration's ordinal, so a new value needs its word at the
// same place.
const char* const kMemberWords[] = {"created", "accessed", "modified"};
const char* const kChangeWords[] = {"created",  "accessed",        "modified",       "image", "absolute",
                                    "relative", "filenamepattern", "dirnamepattern", "now",   "metadata"};

constexpr int64_t kMsPerDay = 86400000;


int64_t ToUnixMs(TDateTime dt) {
    // Rounding to whole milliseconds removes the tiny errors of a floating-point date-time before
    // integer arithmetic and range checks.
    return std::llround(DateTimeToUnixUtc(dt) * 1000.0);
}

TDateTime FromUnixMs(int64_t ms) {
    return UnixUtcToDateTime(static_cast<double>(ms) / 1000.0);
}

// The first and last millisecond that a date-time can hold (years 1 to 9999).
int64_t FirstMs() {
    // Computed once, at the first call, and kept for later range checks.
    static const int64_t v = ToUnixMs(EncodeDateTime(1, 1, 1, 0, 0, 0, 0));
    return v;
}

int64_t LastMs() {
    static const int64_t v = ToUnixMs(EncodeDateTime(9999, 12, 31, 23, 59, 59, 999));
    return v;
}

// Division rounded down, where C++ rounds toward zero: -1 / 12 is 0 with remainder -1, and the
// correction makes it -1. ShiftTime needs this to get a month from 0 to 11 when the month count is
// negative.
int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

}  // namespace

// ---- words ----

std::string TimestampApplyToMemberToStr(TTimestampApplyToMember value) {
    return WordOfValue<ETimestampException>(kMemberWords, static_cast<int>(value), "TimestanmpApplyTo");
}

TTimestampApplyToMember StrToTimestampApplyToMember(const std::string& word) {
    return static_cast<TTimestampApplyToMember>(
        ValueOfWord<ETimestampException>(kMemberWords, word, "TimestanmpApplyTo", false));
}

std::string TimestampChangeToStr(TTimestampChange value) {
    return WordOfValue<ETimestampException>(kChangeWords, static_cast<int>(value), "TimestanmpChange");
}

TTimestampChange StrToTimestampChange(const std::string& word) {
    return static_cast<TTimestampChange>(
        ValueOfWord<ETimestampException>(kChangeWords, word, "TimestanmpChnage", false));
}

std::string TimestampApplyToToStr(TTimestampApplyTo value) {
    std::string text;
    for (TTimestampApplyToMember m : kMembers) {
        if (!value.Has(m)) continue;
        if (!text.empty()) text += ',';
        text += TimestampApplyToMemberToStr(m);
    }
    return text;
}

TTimestampApplyTo StrToTimestampApplyTo(const std::string& text) {
    TTimestampApplyTo result;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ',' || static_cast<unsigned char>(text[i]) <= ' ')) ++i;
        // Separators at the end of the text leave start equal to i, so no empty word reaches the
        // converter, which would raise. A repeated word just sets the same bit again.
        std::size_t start = i;
        while (i < text.size() && text[i] != ',' && static_cast<unsigned char>(text[i]) > ' ') ++i;
        if (i > start) result.Include(StrToTimestampApplyToMember(text.substr(start, i - start)));
    }
    return result;
}

// ---- the method ----

std::string TBatchMethodTimestamp::GetDisplayName() const {
    return lang::methodname_timestamp();
}

// Works in two passes: the literal text is escaped and lower-cased first, then each <name> is
// replaced. The other order would escape the brackets of the inserted groups.
// "<Year>-<Month>-<Day>" becomes "(\d{1,4})-(\d{1,2})-(\d{1,2})" with groups 0, 1 and 2.
std::string TBatchMethodTimestamp::BuildSearchExpression() {
    YearGroup = MonthGroup = DayGroup = HourGroup = MinuteGroup = SecondGroup = -1;
    int counter = 0;

    std::string escaped;
    escaped.reserve(Pattern.size() * 2);
    // '<' and '>' are not escaped, because the second pass looks for them.
    for (char c : Pattern) {
        switch (c) {
            case '$': case '(': case ')': case '*': case '+': case '.': case '?':
            case '[': case '\\': case ']': case '^': case '{': case '|': case '}':
                escaped += '\\';
                break;
            default:
                break;
        }
        escaped += c;
    }
    // Lower-casing here also lets <Year> and <YEAR> match the names compared below.
    escaped = AsciiLowerCase(escaped);

    std::string out;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t lt = escaped.find('<', pos);
        if (lt == std::string::npos) break;
        const std::size_t gt = escaped.find('>', lt + 1);
        // A '<' without its '>' ends the replacing, and the rest is copied as it stands after the
        // loop.
        if (gt == std::string::npos) break;
        out.append(escaped, pos, lt - pos);
        const std::string name = escaped.substr(lt + 1, gt - lt - 1);
        int* group = nullptr;
        bool year = false;
        if (name == "year") {
            group = &YearGroup;
            year = true;
        } else if (name == "month") {
            group = &MonthGroup;
        } else if (name == "day") {
            group = &DayGroup;
        } else if (name == "hour") {
            group = &HourGroup;
        } else if (name == "min") {
            group = &MinuteGroup;
        } else if (name == "sec") {
            group = &SecondGroup;
        }
        if (group) {
            // Groups are numbered in the order they appear, so "<Day>.<Month>" gives the day 0 and
            // the month 1. When a part occurs twice, the later group is the one read.
            out += year ? "(\\d{1,4})" : "(\\d{1,2})";
            *group = counter++;
        } else {
            // An unknown name stays as plain text without its angle brackets.
            out += name;
        }
        pos = gt + 1;
    }
    out.append(escaped, pos, std::string::npos);
    return out;
}

std::int32_t TBatchMethodTimestamp::PrepareSearchPattern() {
    PreparedPattern = GetPreparedTags(BuildSearchExpression());
    // Any status but stOk keeps Apply from computing times, so the pattern pointer is not used
    // after a failure.
    return PreparedPattern ? stOk : stInvalidTag;
}

// Starts from the parts of v and overwrites those that the pattern names. With v at 2020-05-06
// 10:30 and the default pattern, "2021-03-04" gives 2021-03-04 10:30. Each failure returns v
// unchanged and leaves an error on the item.
TDateTime TBatchMethodTimestamp::ReadDateFromText(TRenInfo& item, int index, const std::string& text, TDateTime v) {
    int y, mo, d, h, mi, s, ms;
    DecodeDateTime(v, y, mo, d, h, mi, s, ms);

    // Evaluated for each item, since tags in the pattern can depend on the item and its index.
    const std::string expression = PreparedPattern ? PreparedPattern->Evaluate(item, index) : std::string();
    std::vector<TRegexGroup> groups;
    bool found = false;
    try {
        // Without a search the expression is still compiled, so a bad one is reported.
        found = RegexSearch(expression, item.ErrorCode == stOk ? std::string_view(text) : std::string_view(),
                            true, groups);
    } catch (const ERegexCompileError& e) {
        // A bad expression replaces whatever status the item had.
        item.SetErrorCode(stInvalidRegex);
        item.SetErrorMessage(e.what());
        return v;
    }
    if (item.ErrorCode != stOk) return v;
    if (!found) {
        item.SetErrorCode(stPatternNotFound);
        return v;
    }

    // A part missing from the pattern (-1) keeps its value from v, while a group that took no part
    // in the match gives 0.
    auto groupValue = [&](int g, int& part) {
        if (g < 0) return;
        // Stored group numbers start at 0, but entry 0 of the search result is the whole match.
        const std::size_t n = static_cast<std::size_t>(g) + 1;
        if (n >= groups.size() || !groups[n].matched) {
            part = 0;
            return;
        }
        part = StrToIntDef(std::string_view(text).substr(groups[n].offset, groups[n].length), 0);
    };
    groupValue(YearGroup, y);
    groupValue(MonthGroup, mo);
    groupValue(DayGroup, d);
    groupValue(HourGroup, h);
    groupValue(MinuteGroup, mi);
    groupValue(SecondGroup, s);

    TDateTime result = 0;
    if (!TryEncodeDateTime(y, mo, d, h, mi, s, ms, result)) {
        if (item.ErrorCode == stOk) item.SetErrorCode(stInvalidTimestamp);
        return v;
    }
    return result;
}

// Shifts in the order year, month, then the smaller units, each step working on the result of the
// one before. A step that would leave the years 1 to 9999 sets rangeFailed and returns the value
// reached so far.
TDateTime TBatchMethodTimestamp::ShiftTime(TDateTime v, bool& rangeFailed) const {
    TDateTime value = v;
    if (Year != 0 || Month != 0) {
        int y, mo, d, h, mi, s, ms;
        DecodeDateTime(v, y, mo, d, h, mi, s, ms);
        int64_t year = y;
        if (Year != 0) {
            // The sum is formed in 64 bits, so a huge shift fails the range check and does not
            // overflow.
            const int64_t target = year + Year;
            if (target < 1 || target > 9999) {
                rangeFailed = true;
                return value;
            }
            year = target;
            // The shortened day carries over into the month step: 2020-02-29 plus one year and one
            // month is 2021-02-28, then 2021-03-28.
            if (d > DaysInMonth(year, mo)) d = DaysInMonth(year, mo);
            value = EncodeDateTime(static_cast<int>(year), mo, d, h, mi, s, ms);
        }
        if (Month != 0) {
            // Counts months from year 0, so that crossing a year needs no special case. January
            // 2021 minus one month is 2021 * 12 + 0 - 1 = 24251, which splits into year 2020 and
            // remainder 11, December.
            const int64_t months = year * 12 + (mo - 1) + Month;
            const int64_t targetYear = FloorDiv(months, 12);
            const int targetMonth = static_cast<int>(months - targetYear * 12) + 1;
            if (targetYear < 1 || targetYear > 9999) {
                rangeFailed = true;
                return value;
            }
            // Keeps the date valid in a shorter month: January 31 plus one month becomes February
            // 28 or 29.
            if (d > DaysInMonth(targetYear, targetMonth)) d = DaysInMonth(targetYear, targetMonth);
            value = EncodeDateTime(static_cast<int>(targetYear), targetMonth, d, h, mi, s, ms);
        }
    }
    if (Day != 0 || Hour != 0 || Minute != 0 || Second != 0) {
        // Every product is 64-bit; even the largest 32-bit day count gives only about 1.9e17
        // milliseconds.
        const int64_t shifted = ToUnixMs(value) + Day * kMsPerDay + Hour * int64_t{3600000} +
                                Minute * int64_t{60000} + Second * int64_t{1000};
        // Checked before converting back, while the value is still an exact integer.
        if (shifted < FirstMs() || shifted > LastMs()) {
            rangeFailed = true;
            return value;
        }
        value = FromUnixMs(shifted);
    }
    return value;
}

// Copying from another time reads the item's present dates, not the new ones, so the order in
// which the times are set does not matter. A relative shift works on v, the pending new value, and
// so adds to what an earlier method set.
TDateTime TBatchMethodTimestamp::ComputeNewTime(TRenInfo& item, int index, TDateTime v, TDateTime fixedTime,
                                                bool& rangeFailed) {
    switch (Change) {
        case TTimestampChange::created: return item.CreatedDate;
        case TTimestampChange::accessed: return item.AccessedDate;
        case TTimestampChange::modified: return item.ModifiedDate;
        case TTimestampChange::image: return item.MediaDate() > 0 ? item.MediaDate() : v;
        case TTimestampChange::absolute: return fixedTime;
        case TTimestampChange::relative: return ShiftTime(v, rangeFailed);
        case TTimestampChange::filenamepattern: return ReadDateFromText(item, index, std::string(item.Name()), v);
        case TTimestampChange::dirnamepattern: return ReadDateFromText(item, index, item.GetFolderName(1), v);
        case TTimestampChange::now: return RunContext().BatchTime();
        case TTimestampChange::metadata: {
            if (MetadataField.empty()) return v;
            const TDateTime dt = ParseMetaDateTime(item.MetaDataValue(MetadataField));
            // Zero stands for a metadata value without a usable date.
            return dt == 0 ? v : dt;
        }
    }
    return v;
}

void TBatchMethodTimestamp::Apply(TBatchList& items, bool /*testMode*/) {
    std::int32_t status = stOk;
    TDateTime fixedTime = 0;
    if (Change == TTimestampChange::absolute) {
        // Each part is cut to 16 bits, so -1 is passed on as 65535.
        auto part = [](std::int32_t v) { return static_cast<int>(static_cast<std::uint16_t>(v)); };
        if (!TryEncodeDateTime(part(Year), part(Month), part(Day), part(Hour), part(Minute), part(Second), 0,
                               fixedTime))
            status = stInvalidTimestamp;
    }
    // Prepared once for the list; only the evaluation of tags is repeated for each item.
    if (Change == TTimestampChange::filenamepattern || Change == TTimestampChange::dirnamepattern)
        status = PrepareSearchPattern();

    for (int i = 0; i < items.Count(); ++i) {
        TRenInfo& item = *items.GetItem(i);
        // Shared by the item's three times: one that goes out of range marks the whole item.
        bool rangeFailed = false;
        if (status == stOk && item.Checked) {
            for (TTimestampApplyToMember m : kMembers) {
                if (!ApplyTo.Has(m)) continue;
                switch (m) {
                    case TTimestampApplyToMember::created:
                        item.SetNewCreatedDate(ComputeNewTime(item, i, item.NewCreatedDate, fixedTime, rangeFailed));
                        break;
                    case TTimestampApplyToMember::accessed:
                        item.NewAccessedDate = ComputeNewTime(item, i, item.NewAccessedDate, fixedTime, rangeFailed);
                        break;
                    case TTimestampApplyToMember::modified:
                        item.SetNewModifiedDate(
                            ComputeNewTime(item, i, item.NewModifiedDate, fixedTime, rangeFailed));
                        break;
                }
            }
        }
        // An error already set, for instance by ReadDateFromText, is more exact and stays. A
        // failure common to the list reaches unchecked items too.
        if (item.ErrorCode == stOk) item.SetErrorCode(rangeFailed ? stInvalidTimestamp : status);
    }
}

void TBatchMethodTimestamp::ExchangeFields(TMethodFields& f) {
    f.Choice("applyto", ApplyTo, TimestampApplyToToStr, StrToTimestampApplyTo);
    f.Choice("change", Change, TimestampChangeToStr, StrToTimestampChange);
    // The six numbers are saved only for the absolute and relative sources, which use them. The
    // switch must go back to true before the fields that follow.
    f.SaveWhen(HasParts());
    f.Number("year", Year, 0);
    f.Number("month", Month, 0);
    f.Number("day", Day, 0);
    f.Number("hour", Hour, 0);
    f.Number("minute", Minute, 0);
    f.Number("second", Second, 0);
    f.SaveWhen(true);
    f.Text("pattern", Pattern);
    f.Text("metadatafield", MetadataField, ffJson);
}

void TBatchMethodTimestamp::FieldsLoaded(bool legacy) {
    if (Pattern.empty()) Pattern = DefaultPattern;
    // Legacy lists have no such field, so no value may remain from before the load.
    if (legacy) MetadataField.clear();
}

}  // namespace morv
