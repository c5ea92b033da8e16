// Date and time tags, their formats and offsets.
#include <cfenv>
#include <cmath>

#include "RenInfo.h"
#include "RunContext.h"
#include "StuffDates.h"
#include "TagDateTime.h"
#include "Utf8.h"
#include "lang.h"
#include "uTagParser.h"
#include "uTagParserInternal.h"

namespace morv {

using namespace tagimpl;
using tagdate::TDateParts;

namespace {

// The language ids run long, short, long, short from January on, so March long is the first id
// plus 4 and March short plus 5. A new id put between them would shift every later name. A month
// outside 1 to 12 gives an empty text instead of some unrelated id.
std::string MonthName(int month, bool longName) {
    if (month < 1 || month > 12) return std::string();
    const int id = static_cast<int>(lang::Id::month_01_long) + 2 * (month - 1) + (longName ? 0 : 1);
    return lang::Text(static_cast<lang::Id>(id));
}

// Unlike the months, the long and the short day names are two separate runs of ids, so the kind of
// name picks the base and the day adds 0 to 6. Day 1 is Monday, as in ISO 8601.
std::string DayName(int isoDay, bool longName) {
    if (isoDay < 1 || isoDay > 7) return std::string();
    const int base = static_cast<int>(longName ? lang::Id::day_long_1 : lang::Id::day_short_1);
    return lang::Text(static_cast<lang::Id>(base + isoDay - 1));
}

// Writes the last two digits only: 5 gives "05" and 2024 would give "24". v must not be negative,
// or the sums leave the range of the digit characters.
void Append2(std::string& out, int v) {
    out += static_cast<char>('0' + v / 10 % 10);
    out += static_cast<char>('0' + v % 10);
}

void AppendInt(std::string& out, int64_t v, int width) { AppendIntMinDigits(out, v, width); }

// Whether the format shows a 12-hour clock.
bool HasAmPm(const std::string& f) {
    // compare() shortens its range at the end of the text, so testing a marker close to the end
    // reads nothing beyond it. Only spellings wholly in small or wholly in capital letters count,
    // and FormatInto tests the same six when it writes the marker. The two lists have to stay
    // equal, or a marker would print beside a 24-hour clock.
    for (size_t i = 0; i < f.size(); ++i) {
        const char c = static_cast<char>(f[i] | 0x20);
        if (c != 'a') continue;
        if (f.compare(i, 5, "am/pm") == 0 || f.compare(i, 5, "AM/PM") == 0 || f.compare(i, 3, "a/p") == 0 ||
            f.compare(i, 3, "A/P") == 0 || f.compare(i, 4, "ampm") == 0 || f.compare(i, 4, "AMPM") == 0)
            return true;
    }
    return false;
}

void FormatInto(std::string& out, const std::string& f, const TDateParts& p, bool clock12, int depth);

// The expanded text decides about the 12-hour clock by itself. In "t am/pm" the "t" becomes
// "hh:nn", which holds no marker, so its hour stays on the 24-hour clock.
void FormatSub(std::string& out, const char* f, const TDateParts& p, int depth) {
    const std::string s(f);
    FormatInto(out, s, p, HasAmPm(s), depth + 1);
}

void FormatInto(std::string& out, const std::string& f, const TDateParts& p, bool clock12, int depth) {
    // The expansions used below contain no word that expands again, so they reach depth 1. The
    // limit ends the recursion if one of them is ever given a "c", a "t" or a "ddddd".
    if (depth > 2) return;
    const size_t n = f.size();
    // Remembers the last format word so that "m" can be told apart as month or minute. Separators
    // and quoted text leave it alone: in "yyyy-mm-dd hh:mm" the first "mm" follows a year and is
    // the month, the second follows the hour across the ':' and is the minute.
    char lastToken = 0;
    size_t i = 0;
    while (i < n) {
        const char raw = f[i];
        const char c = (raw >= 'A' && raw <= 'Z') ? static_cast<char>(raw - 'A' + 'a') : raw;
        size_t count = 1;
        // Only the listed letters form runs, with capitals and small letters mixed freely, so
        // "YYyy" is one word of length 4. Any other character is handled singly.
        while (i + count < n && ((f[i + count] >= 'A' && f[i + count] <= 'Z') ? f[i + count] - 'A' + 'a' : f[i + count]) == c &&
               (c == 'y' || c == 'm' || c == 'd' || c == 'h' || c == 'n' || c == 's' || c == 'z' || c == 't'))
            ++count;
        switch (c) {
        case '"':
        case '\'': {
            // Quoted text is copied without looking for format words, and the other kind of quote
            // may stand inside it. If the closing quote is missing, everything up to the end is
            // copied. The continue skips the common step at the bottom, because i already stands
            // behind the quote.
            size_t j = i + 1;
            while (j < n && f[j] != raw) out += f[j++];
            i = j < n ? j + 1 : j;
            continue;
        }
        case 'y':
            // One or two letters give 24 for the year 2024; three or more give at least four
            // digits.
            if (count <= 2) Append2(out, p.Year % 100);
            else AppendInt(out, p.Year, 4);
            lastToken = 'y';
            break;
        case 'm':
            // Three or more letters are a month name even after an hour. Once the minute is
            // written, lastToken is no longer 'h', so a further "mm" means the month again.
            if (lastToken == 'h' && count <= 2) {  // minutes right after an hour
                if (count == 1) AppendInt(out, p.Minute, 0);
                else Append2(out, p.Minute);
                lastToken = 'n';
            } else {
                if (count == 1) AppendInt(out, p.Month, 0);
                else if (count == 2) Append2(out, p.Month);
                else out += MonthName(p.Month, count >= 4);
                lastToken = 'm';
            }
            break;
        case 'd':
            if (count == 1) AppendInt(out, p.Day, 0);
            else if (count == 2) Append2(out, p.Day);
            else if (count == 3) out += DayName(p.DayOfWeekIso, false);
            else if (count == 4) out += DayName(p.DayOfWeekIso, true);
            else if (count == 5) FormatSub(out, "yyyy-mm-dd", p, depth);
            else FormatSub(out, "dddd d mmmm yyyy", p, depth);
            lastToken = 'd';
            break;
        case 'h': {
            int h = p.Hour;
            if (clock12) {
                // Hours 0 and 12 both show as 12, and 13 shows as 1.
                h %= 12;
                if (h == 0) h = 12;
            }
            if (count == 1) AppendInt(out, h, 0);
            else Append2(out, h);
            lastToken = 'h';
            break;
        }
        case 'n':
            if (count == 1) AppendInt(out, p.Minute, 0);
            else Append2(out, p.Minute);
            lastToken = 'n';
            break;
        case 's':
            if (count == 1) AppendInt(out, p.Second, 0);
            else Append2(out, p.Second);
            lastToken = 's';
            break;
        case 'z':
            // For 7 milliseconds "zzz" gives "007", while "z" and "zz" give "7".
            AppendInt(out, p.MSec, count >= 3 ? 3 : 0);
            lastToken = 'z';
            break;
        case 't':
            FormatSub(out, count == 1 ? "hh:nn" : "hh:nn:ss", p, depth);
            lastToken = 't';
            break;
        case 'c':
            FormatSub(out, "yyyy-mm-dd", p, depth);
            // At exactly midnight the time is left out, so a date that carries no time prints as
            // the date alone.
            if (p.Hour || p.Minute || p.Second || p.MSec) {
                out += ' ';
                FormatSub(out, "hh:nn:ss", p, depth);
            }
            lastToken = 'c';
            break;
        case 'a':
            if (f.compare(i, 5, "am/pm") == 0 || f.compare(i, 5, "AM/PM") == 0) {
                out += p.Hour < 12 ? "am" : "pm";
                // The marker was appended just before, so the character at size() - 2 is its 'a'
                // or 'p', and taking 32 off makes it the ASCII capital. This happens only if the
                // format kept its case; FormatTagDateTimeInto passes a lower-case one.
                if (f[i] == 'A') out[out.size() - 2] = static_cast<char>(out[out.size() - 2] - 32), out.back() = 'M';
                i += 5;
                continue;
            }
            if (f.compare(i, 3, "a/p") == 0 || f.compare(i, 3, "A/P") == 0) {
                out += p.Hour < 12 ? (f[i] == 'A' ? 'A' : 'a') : (f[i] == 'A' ? 'P' : 'p');
                i += 3;
                continue;
            }
            if (f.compare(i, 4, "ampm") == 0 || f.compare(i, 4, "AMPM") == 0) {
                // This marker prints capitals in both spellings, unlike "am/pm", which follows the
                // case of the format.
                out += p.Hour < 12 ? "AM" : "PM";
                i += 4;
                continue;
            }
            out += raw;
            break;
        case '/':
            // A slash would split a file name into folders. The slashes of "am/pm" and "a/p" do
            // not arrive here, as case 'a' steps over the whole marker.
            out += '-';  // date separator
            break;
        default:
            out += raw;
        }
        i += count;
    }
}

// The play time in whole seconds.
int64_t PlaySeconds(TRenInfo& item) { return item.MetaDataValueInt("duration"); }

// Halves go to the even neighbour: 1.5 gives 2 and 2.5 also gives 2. nearbyint follows the current
// rounding mode, so the mode is set for this one call and then put back for the rest of the
// program.
double RoundHalfEven(double v) {
    const int old = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(v);
    std::fesetround(old);
    return r;
}

// Two digits, or without a leading zero when the first parameter has one character.
void HourText(std::string& r, int64_t v, const TTagParams& p) {
    // The clearing is needed because AppendInt adds to the end. The value 7 gives "7" for the
    // parameter "0" and "07" for "00" or no parameter. An offset such as "+1" has two characters
    // and so keeps the two digits.
    r.clear();
    AppendInt(r, v, !p.empty() && Utf8Length(p[0]) == 1 ? 0 : 2);
}

bool IsOffset(const std::string& s) { return !s.empty() && (s[0] == '+' || s[0] == '-'); }

// An offset may stand at any position and several are applied one after the other, so "+1" and
// "-3" on a day tag move the date two days back. Parameters without a leading sign are passed over
// here and read by the caller as padding or format.
TDateTime ApplyTagOffsets(TDateTime d, const TTagParams& params, char unit) {
    for (const auto& p : params)
        if (IsOffset(p)) d = AdjustDateTime(d, p, unit);
    return d;
}

enum class TPart { Year, Month, Day, Hour, Minute, Second, Unix };

// Gives a bare number the unit of the tag it is used in: "+2" means two hours for an hour tag and
// two years for a year tag. The default branch serves seconds and the Unix time.
char DefaultUnit(TPart part) {
    switch (part) {
    case TPart::Year: return 'y';
    case TPart::Month: return 'm';
    case TPart::Day: return 'd';
    case TPart::Hour: return 'h';
    case TPart::Minute: return 'n';
    default: return 's';
    }
}

// Name text of month and day specs: "xx" lower, "XX" upper, "Xx" capitalised.
std::string NameInSpecCase(std::string name, const std::string& spec) {
    // A single "x" or the mix "xX" leaves the name as the language supplies it. When capitalising,
    // a first byte outside a to z, as in a UTF-8 letter with an accent, stays unchanged.
    if (spec.size() >= 2) {
        const char a = spec[0], b = spec[1];
        if (a == 'x' && b == 'x') return AsciiLowerCase(name);
        if (a == 'X' && b == 'X') return AsciiUpperCase(name);
        if (a == 'X' && b == 'x') {
            name = AsciiLowerCase(name);
            if (!name.empty() && name[0] >= 'a' && name[0] <= 'z') name[0] = static_cast<char>(name[0] - 32);
        }
    }
    return name;
}

void PartText(std::string& r, TDateTime date, const TTagParams& params, TPart part) {
    // The date is moved before it is split, so that carries come out right: hour 23 with "+2"
    // gives 1, and day 31 of January with "+1" gives 1. Adding to the finished number would give
    // 25 and 32.
    const TDateTime d = ApplyTagOffsets(date, params, DefaultUnit(part));
    const std::string& first = Param(params, 0);
    r.clear();
    if (part == TPart::Unix) {
        const int64_t ms = tagdate::ToMSecs(d) - tagdate::kUnixEpochDays * tagdate::kMSecsPerDay;
        // Rounds down on both sides of 1970. For -1 ms this gives -((1 + 999) / 1000) = -1, where
        // plain division would give 0; -1000 ms also gives -1.
        const int64_t secs = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
        AppendInt(r, secs, 0);
        return;
    }
    const TDateParts p = tagdate::Decode(d);
    switch (part) {
    case TPart::Year:
        AppendInt(r, p.Year, 0);
        // A first parameter of two characters such as "yy" cuts 2024 to "24". "+1" has two
        // characters as well and must be excluded, or moving the year would also shorten it.
        if (Utf8Length(first) == 2 && !IsOffset(first)) r.erase(0, r.size() < 2 ? r.size() : 2);
        break;
    case TPart::Hour: HourText(r, p.Hour, params); break;
    case TPart::Minute: HourText(r, p.Minute, params); break;
    case TPart::Second: HourText(r, p.Second, params); break;
    default: {  // month, day
        // An offset in first place leaves the format at its default of two digits. A format that
        // is neither "0" nor "00" and does not begin with an x, the empty one included, leaves the
        // result empty.
        const std::string spec = params.empty() || IsOffset(first) ? std::string("00") : first;
        const int number = part == TPart::Month ? p.Month : p.Day;
        if (spec == "0") AppendInt(r, number, 0);
        else if (spec == "00") Append2(r, number);
        else if (spec[0] == 'x' || spec[0] == 'X') {
            // The length picks the name and the first two letters its case: "xxx" gives the short
            // name in small letters, "Xxxx" the long one capitalised.
            const bool longName = Utf8Length(spec) >= 4;
            r = NameInSpecCase(part == TPart::Month ? MonthName(p.Month, longName) : DayName(p.DayOfWeekIso, longName),
                               spec);
        }
        break;
    }
    }
}

enum class TSource { Batch, Created, Modified, Media };

TDateTime SourceDate(TSource s, const TRenInfo& item) {
    switch (s) {
    case TSource::Batch: return RunContext().BatchTime();
    case TSource::Created: return item.NewCreatedDate;
    case TSource::Modified: return item.NewModifiedDate;
    default: return item.MediaDate;
    }
}

}  // namespace

// ---------------------------------------------------------------------------

std::string FormatDateTimeText(const std::string& format, TDateTime date) {
    std::string out;
    // The format keeps its case here, so "AM/PM" prints capitals and quoted text stays as written.
    // There is also no test for an empty date, unlike in FormatTagDateTimeInto.
    const TDateParts p = tagdate::Decode(date);
    FormatInto(out, format, p, HasAmPm(format), 0);
    return out;
}

TDateTime AdjustDateTime(TDateTime date, const std::string& offset, char defaultUnit) {
    int sign = 0;
    int64_t number = 0;
    char unit = defaultUnit;
    // Moves the date by the number collected so far and clears the state for the next one, so
    // "+1d-2h" goes one day ahead and then two hours back. The sign is cleared too, which means
    // every number needs its own: in "+1d2h" the second amount is 2 * 0.
    auto apply = [&]() {
        if (number == 0) return;
        const int64_t amount = number * sign;
        switch (unit) {
        // Years and months move by the calendar, a year as 12 months, while days and smaller units
        // are fixed spans of milliseconds. Months are 'm' and minutes 'n'.
        case 'y': date = tagdate::IncMonth(date, amount * 12); break;
        case 'm': date = tagdate::IncMonth(date, amount); break;
        case 'd': date = tagdate::IncMSecs(date, amount * tagdate::kMSecsPerDay); break;
        case 'h': date = tagdate::IncMSecs(date, amount * 3600000); break;
        case 'n': date = tagdate::IncMSecs(date, amount * 60000); break;
        case 's': date = tagdate::IncMSecs(date, amount * 1000); break;
        default: break;
        }
        sign = 0;
        number = 0;
        unit = defaultUnit;
    };
    for (char c : offset) {
        if (c == '+') sign = 1;
        else if (c == '-') sign = -1;
        else if (c >= '0' && c <= '9') {
            number = number * 10 + (c - '0');
            // Tested after each digit, so the number is at most 1000000000000 before the next
            // multiplication by 10 and cannot overflow 64 bits while it is read.
            if (number > 1000000000000LL) throw EConvertError("Date offset out of range");
        } else if (c == 'd' || c == 'h' || c == 'm' || c == 'n' || c == 's' || c == 'y') {
            // Only these small letters close a number. Other characters are passed over, so "+1 d"
            // equals "+1d", while in "+1D" the letter is ignored and the default unit applies.
            unit = c;
            apply();
        }
    }
    // Handles a last number without a letter, such as "+5", with the default unit; if that is 0,
    // the date stays put. After a closing letter the number is 0 and nothing happens.
    apply();
    // The year is tested once, after all moves, and also when nothing moved. Callers must expect
    // the exception.
    const int year = tagdate::Decode(date).Year;
    if (year < 1 || year > 9999) throw EConvertError("Date offset out of range");
    return date;
}

namespace {

// FormatTagDateTime into a text that is emptied first.
void FormatTagDateTimeInto(std::string& out, const TTagParams& params, TDateTime date,
                           const std::string& defaultFormat) {
    out.clear();
    const std::string* format = &defaultFormat;
    if (!params.empty()) {
        const std::string& f = params[0];
        // One character above the blank is enough to make the first parameter the format. The cast
        // matters where char is signed: bytes of UTF-8 letters would be negative there and count
        // as blank.
        for (char c : f)
            if (static_cast<unsigned char>(c) > 32) {
                format = &f;
                break;
            }
    }
    // Stands before the offset, so that an item without a date gives an empty text and is not
    // moved to an invented one.
    if (!(date > 0)) return;
    // There is no default unit here: "+1d" moves a day, but a bare "+1" changes nothing.
    if (params.size() > 1 && IsOffset(params[1])) date = AdjustDateTime(date, params[1], 0);
    const TDateParts p = tagdate::Decode(date);
    bool hasUpper = false;
    for (char c : *format) hasUpper |= c >= 'A' && c <= 'Z';
    // Lowering the format makes tag formats independent of case, but it covers the whole text:
    // "AM/PM" prints "am" or "pm", and capitals inside quotes become small. A format without
    // capitals is used directly and saves the copy.
    if (hasUpper) {
        const std::string lower = AsciiLowerCase(*format);
        FormatInto(out, lower, p, HasAmPm(lower), 0);
    } else {
        FormatInto(out, *format, p, HasAmPm(*format), 0);
    }
}

}  // namespace

std::string FormatTagDateTime(const TTagParams& params, TDateTime date, const std::string& defaultFormat) {
    std::string out;
    FormatTagDateTimeInto(out, params, date, defaultFormat);
    return out;
}

namespace {
const std::string& DefaultDateFormat() {
    static const std::string f = "yyyy-mm-dd";
    return f;
}
const std::string& DefaultTimeFormat() {
    // Dashes stand between the parts because Windows file names cannot hold a ':'.
    static const std::string f = "hh-nn-ss";
    return f;
}
}  // namespace

void TTagParser::TagDateCreated(std::string& result, const TTagParams& params, int32_t, TRenInfo& item) {
    FormatTagDateTimeInto(result, params, item.NewCreatedDate, DefaultDateFormat());
}
void TTagParser::TagTimeCreated(std::string& result, const TTagParams& params, int32_t, TRenInfo& item) {
    FormatTagDateTimeInto(result, params, item.NewCreatedDate, DefaultTimeFormat());
}
void TTagParser::TagDateModified(std::string& result, const TTagParams& params, int32_t, TRenInfo& item) {
    FormatTagDateTimeInto(result, params, item.NewModifiedDate, DefaultDateFormat());
}
void TTagParser::TagTimeModified(std::string& result, const TTagParams& params, int32_t, TRenInfo& item) {
    FormatTagDateTimeInto(result, params, item.NewModifiedDate, DefaultTimeFormat());
}

void TTagParser::RegisterDateTags() {
    using P = const TTagParams&;
    const std::vector<std::string> fmt = {"format", "adjust"}, pad = {"pad", "adjust"};

    // Date and time texts.
    auto dateText = [this, &fmt](const char* name, TSource src, const char* def) {
        // The stored routine runs long after this function has returned, so it owns a copy of the
        // default format. fmt may be held by reference because it is used only while registering.
        const std::string defFormat = def;
        RegisterTag(
            name,
            [src, defFormat](std::string& r, P p, int32_t, TRenInfo& it) {
                FormatTagDateTimeInto(r, p, SourceDate(src, it), defFormat);
            },
            false, false, fmt);
    };
    // Parts: emptyForFolders for the modified parts, media for the taken date.
    auto part = [this](const char* name, TSource src, TPart what, const std::vector<std::string>& names) {
        RegisterTag(
            name,
            [src, what](std::string& r, P p, int32_t, TRenInfo& it) {
                // A folder gives an empty text for the parts of its modified date, but still gives
                // the Unix time.
                if (src == TSource::Modified && !it.isFile && what != TPart::Unix) {
                    r.clear();
                    return;
                }
                // Has to be tested before PartText, which has no such check and would print the
                // parts of an empty date.
                if (src == TSource::Media && it.MediaDate < 1) {
                    r.clear();
                    return;
                }
                PartText(r, SourceDate(src, it), p, what);
            },
            false, true, names);
    };
    struct TSrc {
        TSource Src;
        const char* Suffix;
    };
    for (const TSrc& s : {TSrc{TSource::Batch, ""}, TSrc{TSource::Created, " created"}, TSrc{TSource::Modified, " modified"}}) {
        // The object lives for one round of the loop and its destructor clears the flag. The media
        // tags below must stay outside, or they would be marked as independent of metadata.
        TItemDataTags itemData(*this);  // the run's start and the file system's dates
        const std::string sfx = s.Suffix;
        if (s.Src == TSource::Created) {
            RegisterTag("date created", [this](std::string& r, P p, int32_t i, TRenInfo& it) { TagDateCreated(r, p, i, it); },
                        false, false, fmt);
            RegisterTag("time created", [this](std::string& r, P p, int32_t i, TRenInfo& it) { TagTimeCreated(r, p, i, it); },
                        false, false, fmt);
        } else if (s.Src == TSource::Modified) {
            RegisterTag("date modified",
                        [this](std::string& r, P p, int32_t i, TRenInfo& it) { TagDateModified(r, p, i, it); }, false,
                        false, fmt);
            RegisterTag("time modified",
                        [this](std::string& r, P p, int32_t i, TRenInfo& it) { TagTimeModified(r, p, i, it); }, false,
                        false, fmt);
        } else {
            dateText("date", s.Src, "yyyy-mm-dd");
            dateText("time", s.Src, "hh-nn-ss");
        }
        part(("hour" + sfx).c_str(), s.Src, TPart::Hour, pad);
        part(("min" + sfx).c_str(), s.Src, TPart::Minute, pad);
        part(("sec" + sfx).c_str(), s.Src, TPart::Second, pad);
        part(("year" + sfx).c_str(), s.Src, TPart::Year, pad);
        part(("month" + sfx).c_str(), s.Src, TPart::Month, fmt);
        part(("day" + sfx).c_str(), s.Src, TPart::Day, pad);
        part(("unixtimestamp" + sfx).c_str(), s.Src, TPart::Unix, pad);
    }

    // The date taken of images and videos.
    part("img hour", TSource::Media, TPart::Hour, pad);
    part("img min", TSource::Media, TPart::Minute, pad);
    part("img sec", TSource::Media, TPart::Second, pad);
    part("img year", TSource::Media, TPart::Year, pad);
    part("img day", TSource::Media, TPart::Day, pad);
    part("img month", TSource::Media, TPart::Month, fmt);
    RegisterTag("img subsec", [](std::string& r, P, int32_t, TRenInfo& it) { r = it.Subsecond(); }, false, true, {});
    auto exifDate = [this, &fmt](const char* name, const char* field, const char* def) {
        const std::string f = field, defFormat = def;
        RegisterTag(
            name,
            [f, defFormat](std::string& r, P p, int32_t, TRenInfo& it) {
                // Reads the named metadata field and not MediaDate, which the other "img" tags
                // use, so the two can differ. An empty field gives an empty text and is not
                // parsed.
                const std::string text = it.MetaDataValue(f);
                r = text.empty() ? std::string() : FormatTagDateTime(p, ParseMetaDateTime(text), defFormat);
            },
            false, false, fmt);
    };
    exifDate("img dateoriginal", "datetimeoriginal", "yyyy-mm-dd");
    exifDate("img timeoriginal", "datetimeoriginal", "hh-nn-ss");
    exifDate("img datecreate", "datetimedigitized", "yyyy-mm-dd");
    exifDate("img timecreate", "datetimedigitized", "hh-nn-ss");
    dateText("video date", TSource::Media, "yyyy-mm-dd");
    dateText("video time", TSource::Media, "hh-nn-ss");
    part("video date year", TSource::Media, TPart::Year, pad);
    part("video date day", TSource::Media, TPart::Day, pad);
    part("video date month", TSource::Media, TPart::Month, fmt);
    part("video date hour", TSource::Media, TPart::Hour, pad);
    part("video date min", TSource::Media, TPart::Minute, pad);
    part("video date sec", TSource::Media, TPart::Second, pad);

    // Play time.
    auto duration = [](std::string& r, P p, int32_t, TRenInfo& it) {
        const int64_t secs = PlaySeconds(it);
        // Only the first letter counts, in either case, so "H" and "hours" are the same. Here 'm'
        // means minutes, not months as in date offsets.
        const char unit = p.empty() || p[0].empty() ? 0 : static_cast<char>(p[0][0] | 0x20);
        r.clear();
        // Hours and minutes are rounded, not cut: 5400 seconds are 1.5 hours and give 2, and 9000
        // seconds are 2.5 hours and also give 2. With no known unit, 3725 seconds go to
        // FormatDuration as 1, 2 and 5.
        if (unit == 'h') AppendInt(r, static_cast<int64_t>(RoundHalfEven(secs / 3600.0)), 0);
        else if (unit == 'm') AppendInt(r, static_cast<int64_t>(RoundHalfEven(secs / 60.0)), 0);
        else if (unit == 's') AppendInt(r, secs, 0);
        else r = FormatDuration(secs / 3600, secs % 3600 / 60, secs % 60);
    };
    RegisterTag("video duration", duration, false, false, {"unit"});
    RegisterTag("duration", duration, false, false, {"unit"});
    // These three split the time without rounding: 3725 seconds give hour 1, minute 2 and second
    // 5. Hours do not wrap at 24, so 90000 seconds give 25.
    auto hours = [](std::string& r, P p, int32_t, TRenInfo& it) { HourText(r, PlaySeconds(it) / 3600, p); };
    auto minutes = [](std::string& r, P p, int32_t, TRenInfo& it) { HourText(r, PlaySeconds(it) % 3600 / 60, p); };
    auto seconds = [](std::string& r, P p, int32_t, TRenInfo& it) { HourText(r, PlaySeconds(it) % 60, p); };
    RegisterTag("video hour", hours, false, true, {"pad"});
    RegisterTag("video min", minutes, false, true, {"pad"});
    RegisterTag("video sec", seconds, false, true, {"pad"});
    RegisterTag("duration hour", hours, false, true, {"pad"});
    RegisterTag("duration min", minutes, false, true, {"pad"});
    RegisterTag("duration sec", seconds, false, true, {"pad"});
}

}  // namespace morv
