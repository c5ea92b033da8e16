/*
 * Converts between text, numbers and date-times, and words sizes, durations, positions, shortcuts
 * and URL parts for display or storage. A TDateTime is a double: whole days since 1899-12-30 plus
 * the time as a fraction, and before day 0 the fraction still counts forward in time although the
 * number is negative. Split and Compose carry that rule, so decoding and the local and UTC
 * conversions pass through them rather than doing plain arithmetic on the double. The strict
 * number readers at the top serve the date, GPS and version code further down. State is kept in
 * two places: the entries of the local-time cache and the diacritics map, built once.
 */
#include "StuffDates.h"

#include "Calendar.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <vector>

#include "RegexSearch.h"
#include "Utf8.h"
#include "lang.h"

namespace morv {

// ---- Strict conversions --------------------------------------------------------------

namespace {

// Reads sign and magnitude apart, with the magnitude in the unsigned type, because the lowest
// value of T has no positive counterpart in T. On failure out keeps its old value.
template <typename T>
bool TryStrToIntT(std::string_view s, T& out) {
    // Blanks and tabs are skipped in front only: " 12" reads as 12, while "12 " fails below
    // because not all of the text is consumed.
    s = TrimLeftChars(s, " \t");
    if (s.empty()) return false;
    bool neg = false;
    if (s[0] == '+' || s[0] == '-') {
        neg = s[0] == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return false;
    using U = std::make_unsigned_t<T>;
    // Being unsigned, the value makes from_chars refuse a second sign, so "--5" and "+-5" fail.
    U value = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), value, 10);
    // Catches both a magnitude too large for U and text left over after the digits, as in "12a".
    if (ec != std::errc() || p != s.data() + s.size()) return false;
    const U maxPos = static_cast<U>(std::numeric_limits<T>::max());
    if (neg) {
        // One more than the maximum is allowed on the negative side: for 32 bits "-2147483648"
        // passes and "-2147483649" fails.
        if (value > maxPos + 1) return false;
        // The lowest value is assigned directly, since its magnitude does not fit in T and could
        // not be negated there.
        out = value == maxPos + 1 ? std::numeric_limits<T>::min() : static_cast<T>(-static_cast<T>(value));
    } else {
        if (value > maxPos) return false;
        out = static_cast<T>(value);
    }
    return true;
}

// Quotes the text as the caller passed it, with any leading blanks.
std::string InvalidInteger(std::string_view s) {
    std::string msg(1, '"');
    msg.append(s);
    msg.append("\" is an invalid integer");
    return msg;
}

}  // namespace

bool TryStrToInt(std::string_view s, int32_t& out) { return TryStrToIntT<int32_t>(s, out); }
bool TryStrToInt64(std::string_view s, int64_t& out) { return TryStrToIntT<int64_t>(s, out); }

// Raises EConvertError on failure; ParseFixedFields relies on this to reject empty or non-numeric
// fields.
int32_t StrToInt(std::string_view s) {
    int32_t v = 0;
    if (!TryStrToInt(s, v)) throw EConvertError(InvalidInteger(s));
    return v;
}

int64_t StrToInt64(std::string_view s) {
    int64_t v = 0;
    if (!TryStrToInt64(s, v)) throw EConvertError(InvalidInteger(s));
    return v;
}

// The default also stands in for a number out of range, not just for text that is no number.
int32_t StrToIntDef(std::string_view s, int32_t def) {
    int32_t v = 0;
    return TryStrToInt(s, v) ? v : def;
}

int64_t StrToInt64Def(std::string_view s, int64_t def) {
    int64_t v = 0;
    return TryStrToInt64(s, v) ? v : def;
}

// Independent of the locale: the decimal sign is a point, so "1,5" fails at the comma. Unlike the
// integer readers it skips no leading blanks.
bool TryStrToFloat(std::string_view s, double& out) {
    // from_chars does not accept a plus sign, so it is taken off first.
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    double v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    if (ec != std::errc() || p != s.data() + s.size()) return false;
    out = v;
    return true;
}

double StrToFloatDef(std::string_view s, double def) {
    double v = 0;
    return TryStrToFloat(s, v) ? v : def;
}

std::string FormatFloatFixed(double value, int decimals) {
    // The largest double has 309 digits before the point, so any finite value fits with the few
    // decimals used here. A result that does not fit comes back as an empty string.
    char buf[400];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals < 0 ? 0 : decimals);
    if (ec != std::errc()) return {};
    return std::string(buf, p);
}

// ---- TDateTime ---------------------------------------------------------------------

namespace {

constexpr int64_t kMsPerDay = 86400000;
constexpr int64_t kUnixEpochSerial = 25569;  // 1970-01-01 as days since 1899-12-30


// Serial day and milliseconds of the day -> TDateTime (negative days keep a positive time).
TDateTime Compose(int64_t serialDay, int64_t msOfDay) {
    double t = static_cast<double>(msOfDay) / static_cast<double>(kMsPerDay);
    double d = static_cast<double>(serialDay);
    // Day -1 at 06:00 becomes -1 - 0.25 = -1.25. A plain sum would give -0.75, which Split reads
    // as day 0 at 18:00.
    return serialDay >= 0 ? d + t : d - t;
}

// TDateTime -> serial day and milliseconds of the day (rounded, carried into the day).
void Split(TDateTime dt, int64_t& serialDay, int64_t& msOfDay) {
    // Converting NaN or infinity to an integer is undefined, so such values count as day 0,
    // midnight.
    if (!std::isfinite(dt)) dt = 0;
    double whole = std::trunc(dt);
    // The fraction is taken without its sign because it runs forward in time on negative days too.
    double frac = std::fabs(dt - whole);
    serialDay = static_cast<int64_t>(whole);
    // Most milliseconds have no exact binary fraction, so truncating could land one millisecond
    // too low.
    msOfDay = std::llround(frac * static_cast<double>(kMsPerDay));
    // Rounding can reach a full 86400000. The carry keeps msOfDay below one day, which
    // DecodeDateTime needs to get hours of 0 to 23.
    if (msOfDay >= kMsPerDay) {
        msOfDay -= kMsPerDay;
        serialDay += 1;
    }
}

// Continuous day count: -1.25 (1899-12-29 06:00) -> -0.75.
double Linear(TDateTime dt) {
    int64_t day = 0, ms = 0;
    Split(dt, day, ms);
    return static_cast<double>(day) + static_cast<double>(ms) / static_cast<double>(kMsPerDay);
}

// Reverse of Linear. The floor makes the remainder positive: -0.75 gives day -1 and 0.25, which
// Compose turns into -1.25.
TDateTime FromLinear(double linear) {
    double day = std::floor(linear);
    int64_t ms = std::llround((linear - day) * static_cast<double>(kMsPerDay));
    int64_t d = static_cast<int64_t>(day);
    // The remainder can round up to a whole day, which then moves to the next date.
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        ++d;
    }
    return Compose(d, ms);
}

// Serial day and milliseconds of the day of a broken-down time.
void TmDayAndMs(const std::tm& tm, int64_t& serialDay, int64_t& msOfDay) {
    // std::tm counts years from 1900 and months from 0; DaysFromCivil takes the calendar numbers.
    serialDay = DaysFromCivil(static_cast<int64_t>(tm.tm_year) + 1900, tm.tm_mon + 1, tm.tm_mday) + kUnixEpochSerial;
    msOfDay = ((static_cast<int64_t>(tm.tm_hour) * 60 + tm.tm_min) * 60 + tm.tm_sec) * 1000;
}

TDateTime FromTm(const std::tm& tm, int64_t msec) {
    int64_t serial = 0, ms = 0;
    TmDayAndMs(tm, serial, ms);
    return Compose(serial, ms + msec);
}

// Milliseconds come back on their own because std::tm has no field for them.
void ToTm(TDateTime dt, std::tm& tm, int& msec) {
    int y, mo, d, h, mi, s;
    DecodeDateTime(dt, y, mo, d, h, mi, s, msec);
    tm = std::tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // A negative value lets mktime work out whether daylight saving time applies on that date.
    tm.tm_isdst = -1;
}

// Local date-time of an instant in milliseconds since 1970 UTC.
TDateTime LocalFromUnixMs(int64_t unixMs) {
    // Rounds towards the past so that the milliseconds are never negative: -1500 gives -2 seconds
    // and 500 ms, where plain division would give -1 and -500.
    int64_t secs = unixMs >= 0 ? unixMs / 1000 : -((-unixMs + 999) / 1000);
    int64_t ms = unixMs - secs * 1000;
    std::time_t t = static_cast<std::time_t>(secs);
    std::tm tm{};
    // When the system cannot break the time down, the UTC reading is returned instead.
    if (!localtime_r(&t, &tm)) return UnixUtcToDateTime(static_cast<double>(unixMs) / 1000.0);
    return FromTm(tm, ms);
}

}  // namespace

// Accepts years 1 to 9999. The month is tested before DaysInMonth is called with it, and out is
// left alone on failure.
bool TryEncodeDate(int year, int month, int day, TDateTime& out) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return false;
    // DaysFromCivil counts from 1970-01-01, so that date becomes 0 + 25569.
    out = static_cast<double>(DaysFromCivil(year, month, day) + kUnixEpochSerial);
    return true;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& out) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 || msec > 999)
        return false;
    // Adds up whole milliseconds first and divides once, so only one rounding takes place: 06:00
    // is 21600000 / 86400000 = 0.25.
    out = static_cast<double>(((static_cast<int64_t>(hour) * 60 + minute) * 60 + second) * 1000 + msec) /
          static_cast<double>(kMsPerDay);
    return true;
}

bool TryEncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec, TDateTime& out) {
    TDateTime d = 0, t = 0;
    if (!TryEncodeDate(year, month, day, d) || !TryEncodeTime(hour, minute, second, msec, t)) return false;
    // Same sign rule as Compose: the time is subtracted on dates before 1899-12-30.
    out = d >= 0 ? d + t : d - t;
    return true;
}

TDateTime EncodeDate(int year, int month, int day) {
    TDateTime r = 0;
    if (!TryEncodeDate(year, month, day, r)) throw EConvertError("Invalid argument to date encode");
    return r;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec) {
    TDateTime r = 0;
    if (!TryEncodeTime(hour, minute, second, msec, r)) throw EConvertError("Invalid argument to time encode");
    return r;
}

// One message covers a bad date and a bad time, as TryEncodeDateTime does not tell which part
// failed.
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec) {
    TDateTime r = 0;
    if (!TryEncodeDateTime(year, month, day, hour, minute, second, msec, r))
        throw EConvertError("Invalid argument to date encode");
    return r;
}

// Goes through the full decode instead of truncating, so a time that rounds up to midnight gives
// the next date here and 00:00 in DecodeTime.
void DecodeDate(TDateTime dt, int& year, int& month, int& day) {
    int h, mi, s, ms;
    DecodeDateTime(dt, year, month, day, h, mi, s, ms);
}

void DecodeTime(TDateTime dt, int& hour, int& minute, int& second, int& msec) {
    int y, mo, d;
    DecodeDateTime(dt, y, mo, d, hour, minute, second, msec);
}

void DecodeDateTime(TDateTime dt, int& year, int& month, int& day, int& hour, int& minute, int& second, int& msec) {
    int64_t serial = 0, ms = 0;
    Split(dt, serial, ms);
    // Shifts the serial day back to a count from 1970-01-01, the origin CivilFromDays works with.
    CivilFromDays(serial - kUnixEpochSerial, year, month, day);
    hour = static_cast<int>(ms / 3600000);
    minute = static_cast<int>(ms / 60000 % 60);
    second = static_cast<int>(ms / 1000 % 60);
    msec = static_cast<int>(ms % 1000);
}

int DayOfWeek(TDateTime dt) {
    int64_t serial = 0, ms = 0;
    Split(dt, serial, ms);
    // Gives 1 for Sunday to 7 for Saturday. Day 0 was a Saturday: (0 + 6) % 7 + 1 = 7. 1970-01-01,
    // day 25569, gives 5, a Thursday.
    int64_t r = (serial + 6) % 7;
    // The remainder takes the sign of the dividend: day -8 gives -2, corrected to 5, so the result
    // is 6, a Friday.
    if (r < 0) r += 7;
    return static_cast<int>(r) + 1;
}

// Needs the continuous count from Linear, because differences of raw TDateTime values are wrong
// before day 0. The result is exact to the millisecond, as Split rounds.
double DateTimeToUnixUtc(TDateTime dt) { return (Linear(dt) - static_cast<double>(kUnixEpochSerial)) * 86400.0; }

TDateTime UnixUtcToDateTime(double unixSeconds) {
    return FromLinear(unixSeconds / 86400.0 + static_cast<double>(kUnixEpochSerial));
}

TDateTime UnixToLocalDateTime(int64_t unixSeconds, int32_t nanoseconds) {
    // Nanoseconds are cut to whole milliseconds, not rounded.
    return LocalFromUnixMs(unixSeconds * 1000 + nanoseconds / 1000000);
}

// Spares a localtime_r call for seconds seen before. Each second has one possible slot, and a
// different second landing there replaces it. Only whole seconds are cached; the fraction is added
// on each call.
TDateTime TLocalTimeCache::Convert(int64_t unixSeconds, int32_t nanoseconds) {
    // A fraction outside one second would belong to another second than the slot's key, so it
    // bypasses the cache.
    if (nanoseconds < 0 || nanoseconds >= 1000000000) return UnixToLocalDateTime(unixSeconds, nanoseconds);
    // The unsigned cast keeps the index in range for seconds before 1970, which are negative.
    TEntry& e = entries_[static_cast<uint64_t>(unixSeconds) % kEntries];
    // A negative MsOfDay marks a slot without a result, as a filled one holds 0 or more.
    if (e.MsOfDay < 0 || e.Seconds != unixSeconds) {
        std::time_t t = static_cast<std::time_t>(unixSeconds);
        std::tm tm{};
        // The first test catches a time_t too narrow for the value. Either failure leaves the slot
        // as it was.
        if (static_cast<int64_t>(t) != unixSeconds || !localtime_r(&t, &tm))
            return UnixToLocalDateTime(unixSeconds, nanoseconds);
        // The key is written only after localtime_r has succeeded, so a slot never pairs a new
        // second with an old result.
        e.Seconds = unixSeconds;
        TmDayAndMs(tm, e.SerialDay, e.MsOfDay);
    }
    return Compose(e.SerialDay, e.MsOfDay + nanoseconds / 1000000);
}

double LocalDateTimeToUnix(TDateTime local) {
    std::tm tm{};
    int ms = 0;
    // The broken-down time is read as local time by mktime; the milliseconds are added to its
    // result afterwards.
    ToTm(local, tm, ms);
    std::time_t t = mktime(&tm);
    return static_cast<double>(t) + ms / 1000.0;
}

// Rounds to whole milliseconds to drop the noise of the floating-point steps before the time zone
// is applied.
TDateTime UniversalToLocal(TDateTime utc) { return LocalFromUnixMs(std::llround(DateTimeToUnixUtc(utc) * 1000.0)); }

TDateTime LocalToUniversal(TDateTime local) { return UnixUtcToDateTime(LocalDateTimeToUnix(local)); }

TDateTime NowLocal() {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    return LocalFromUnixMs(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

// Milliseconds are dropped, not rounded: 12:00:00.999 shows as 12:00:00.
std::string FormatItemDateTime(TDateTime dt) {
    int y, mo, d, h, mi, s, ms;
    DecodeDateTime(dt, y, mo, d, h, mi, s, ms);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, mo, d, h, mi, s);
    return buf;
}

std::string FormatLogDateTime(TDateTime dt) { return FormatItemDateTime(dt); }

namespace {

// The six fixed fields of a 19-character date-time text; raises EConvertError.
TDateTime ParseFixedFields(std::string_view s) {
    // A field starting past the end reads as empty, which StrToInt rejects with EConvertError;
    // substr would raise a different exception there.
    auto field = [&](size_t pos, size_t len) {
        std::string_view f = pos < s.size() ? s.substr(pos, len) : std::string_view();
        return StrToInt(f);
    };
    // The characters between the fields are not looked at, so "2024-05-06 07:08:09" and
    // "2024:05:06 07:08:09" read the same. Anything after position 18 is ignored.
    int y = field(0, 4), mo = field(5, 2), d = field(8, 2);
    int h = field(11, 2), mi = field(14, 2), sec = field(17, 2);
    return EncodeDateTime(y, mo, d, h, mi, sec, 0);
}

}  // namespace

// A wrong length gives 0, but 19 characters with bad fields raise EConvertError. ParseMetaDateTime
// gives 0 in both cases.
TDateTime ParseLogDateTime(std::string_view text) {
    if (text.size() != 19) return 0;
    return ParseFixedFields(text);
}

TDateTime ParseMetaDateTime(std::string_view text) {
    // The six fields need 19 characters. The length is tested before a "utc" prefix comes off, so
    // ParseFixedFields may still get a shorter text.
    if (text.size() < 19) return 0;
    try {
        bool utc = false;
        // The prefix, in any case, marks a UTC time that is converted to local time below; without
        // it the fields are returned as they stand.
        if (SameTextAscii(text.substr(0, 3), "utc")) {
            text.remove_prefix(3);
            utc = true;
        }
        text = TrimControls(text);
        TDateTime dt = ParseFixedFields(text);
        if (!utc) return dt;
        dt = UniversalToLocal(dt);
        // The offset can carry a time at either end of the calendar out of it.
        int y, mo, d;
        DecodeDate(dt, y, mo, d);
        return y >= 1 && y <= 9999 ? dt : 0;
    } catch (...) {
        return 0;
    }
}

// ---- Sizes and durations --------------------------------------------------------------

namespace {
// Indexes match kSizeDivisors. Each text brings its own leading blank, so it can be appended
// directly.
const char* const kSizeUnits[5] = {" b", " kb", " mb", " gb", " tb"};
const double kSizeDivisors[5] = {1.0, 1024.0, 1048576.0, 1073741824.0, 1099511627776.0};
}  // namespace

double BytesToUnit(int64_t bytes, int unitIndex) {
    // An index outside 1 to 4 counts as plain bytes.
    double divisor = (unitIndex >= 1 && unitIndex <= 4) ? kSizeDivisors[unitIndex] : 1.0;
    return static_cast<double>(bytes) / divisor;
}

std::string FormatSizeInUnit(int64_t bytes, int unitIndex) { return FormatFloatFixed(BytesToUnit(bytes, unitIndex), 1); }

std::string FormatFileSize(int64_t bytes) {
    // Small counts, and negative ones, are shown whole and without a decimal.
    if (bytes < 1024) return std::to_string(bytes) + kSizeUnits[0];
    // Starts at kb and moves up while the next unit is reached, stopping at tb: 5242880 passes
    // 1048576 but not 1073741824, giving "5.0 mb".
    int unit = 1;
    while (unit < 4 && static_cast<double>(bytes) >= kSizeDivisors[unit + 1]) ++unit;
    return FormatSizeInUnit(bytes, unit) + kSizeUnits[unit];
}

// Each part is what the larger ones leave over, and fractions of a second are dropped: 3725000
// gives 1 hour, (3725 - 3600) / 60 = 2 minutes and 5 seconds.
void SplitMilliseconds(int64_t milliseconds, int64_t& hours, int64_t& minutes, int64_t& seconds) {
    hours = milliseconds / 3600000;
    minutes = (milliseconds / 1000 - hours * 3600) / 60;
    seconds = milliseconds / 1000 - minutes * 60 - hours * 3600;
}

// Leading zero parts are left out, and once a larger part is written the smaller ones follow in
// their short form: 1, 0, 0 gives "1hr, 0min, 0sec", while 0, 2, 5 gives "2mins, 5sec" and 0, 0, 5
// gives "5secs". All zeros give an empty text.
std::string FormatDuration(int64_t hours, int64_t minutes, int64_t seconds) {
    std::string r;
    if (hours == 1)
        r += "1hr, ";
    else if (hours > 1)
        r += std::to_string(hours) + "hrs, ";
    if (minutes == 1 || hours > 0)
        r += std::to_string(minutes) + "min, ";
    else if (minutes > 1)
        r += std::to_string(minutes) + "mins, ";
    if (seconds == 1 || minutes > 0 || hours > 0)
        r += std::to_string(seconds) + "sec";
    else if (seconds > 1)
        r += std::to_string(seconds) + "secs";
    return r;
}

// ---- GPS --------------------------------------------------------------------------------

void ParseGpsText(std::string_view text, double& degrees, double& minutes, double& seconds, std::string& direction) {
    // Cleared first, so a text in neither known form gives zeros and an empty direction.
    degrees = minutes = seconds = 0;
    direction.clear();
    if (AsciiLowerCase(text).find("deg") != std::string::npos) {
        std::string t(text);
        // Decimal commas become points, as StrToFloatDef reads only those: 52 deg 30' 15,5" N
        // gives 52, 30, 15.5 and "N".
        for (char& c : t)
            if (c == ',') c = '.';
        std::vector<TRegexGroup> g;
        if (RegexSearch("(\\d+) deg ([\\d|.]+)' ([\\d|.]+)\" (\\w)", t, true, g)) {
            auto grp = [&](size_t i) {
                return g[i].matched ? std::string_view(t).substr(g[i].offset, g[i].length) : std::string_view();
            };
            degrees = StrToFloatDef(grp(1), 0);
            minutes = StrToFloatDef(grp(2), 0);
            seconds = StrToFloatDef(grp(3), 0);
            direction = std::string(grp(4));
        }
        // A text with "deg" is never tried as the comma form below, even when the pattern did not
        // match.
        return;
    }
    // Second form, whole degrees and decimal minutes: "52,30.5N". Both a comma and a point must be
    // present.
    size_t comma = text.find(',');
    if (comma != std::string_view::npos && text.find('.') != std::string_view::npos) {
        int32_t deg = 0;
        degrees = TryStrToInt(text.substr(0, comma), deg) ? deg : 0;
        std::string_view rest = text.substr(comma + 1);
        // The last character is the hemisphere letter.
        size_t lastStart = rest.size();
        if (!rest.empty()) {
            // Steps back over UTF-8 continuation bytes (10xxxxxx), so a last character of several
            // bytes is not cut in two.
            lastStart = rest.size() - 1;
            while (lastStart > 0 && (static_cast<unsigned char>(rest[lastStart]) & 0xC0) == 0x80) --lastStart;
        }
        double decMinutes = StrToFloatDef(rest.substr(0, lastStart), 0);
        // The fraction of the minutes becomes seconds: 30.5 gives 30 minutes and 0.5 * 60 = 30
        // seconds.
        minutes = std::floor(decMinutes);
        seconds = (decMinutes - minutes) * 60.0;
        direction = std::string(rest.substr(lastStart));
    }
}

double ParseGpsAltitude(std::string_view text) {
    size_t blank = text.find(' ');
    // Cuts off the unit, since the number reader accepts no trailing text: "123.4 m" gives 123.4.
    if (blank != std::string_view::npos) text = text.substr(0, blank);
    return StrToFloatDef(text, 0);
}

double GpsToDecimal(double degrees, double minutes, double seconds, std::string_view direction) {
    // 10 degrees, 30 minutes, 36 seconds add up to 10 + 0.5 + 0.01 = 10.51, and direction "S"
    // makes it -10.51. Only the exact capitals S and W turn the sign.
    double r = degrees + minutes / 60.0 + seconds / 3600.0;
    if (direction == "S" || direction == "W") r = -r;
    return r;
}

// ---- Other conversions ---------------------------------------------------------------

std::string VersionToStr(int64_t version) {
    std::string v = std::to_string(version);
    // Padding to eight places puts the digit pairs at fixed positions: 1020300 becomes " 1020300",
    // with major 1, minor 02 and patch 03.
    if (v.size() < 8) v.insert(0, 8 - v.size(), ' ');
    // Blank digit places (versions below 1000000) read as zeros.
    auto digits = [&](size_t pos) {
        std::string f = v.substr(pos, 2);
        for (char& c : f)
            if (c == ' ') c = '0';
        return f;
    };
    std::string major = digits(0), minor = digits(2), patch = digits(4);
    // The minor part keeps its leading zero while major and patch lose theirs, so 1020300 reads
    // "1.02.3". A patch of 00 is left out, and the last pair is not shown.
    std::string r = std::to_string(StrToIntDef(major, 0)) + "." + minor;
    if (patch != "00") {
        r += '.';
        r += std::to_string(StrToIntDef(patch, 0));
    }
    return r;
}

// Counts like spreadsheet columns: 1 is A, 26 is Z, 27 is AA. Zero and negative numbers give an
// empty text.
std::string IntToAlpha(int64_t number, bool lowerCase) {
    std::string r;
    const char base = lowerCase ? 'a' : 'A';
    while (number > 0) {
        // There is no zero digit, so one is taken off before each division: 28 becomes 27, giving
        // B and leaving 1, which becomes 0 and gives A, so "AB".
        --number;
        r.insert(r.begin(), static_cast<char>(base + number % 26));
        number /= 26;
    }
    return r;
}

int64_t AlphaToInt(std::string_view text, bool lowerCase) {
    // Unsigned, so a very long text wraps around instead of overflowing a signed type. "AB" gives
    // 1 * 26 + 2 = 28; characters other than letters are skipped.
    uint64_t value = 0;
    const int base = lowerCase ? 'a' : 'A';
    for (char ch : text) {
        if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'))
            value = value * 26 + static_cast<uint64_t>(static_cast<int64_t>(ch - base) + 1);
    }
    return static_cast<int64_t>(value);
}

std::string TriStateToText(TTriState value) {
    switch (value) {
        case TTriState::tsFalse:
            return "false";
        case TTriState::tsTrue:
            return "true";
        default:
            return "unknown";
    }
}

// Anything but the two words, an empty text included, is unknown.
TTriState TextToTriState(std::string_view text) {
    if (SameTextAscii(text, "false")) return TTriState::tsFalse;
    if (SameTextAscii(text, "true")) return TTriState::tsTrue;
    return TTriState::tsUnknown;
}

// Form-style encoding: a blank becomes "+", and bytes outside the kept set become %XX. UTF-8 text
// is escaped byte by byte, so "é" gives %C3%A9.
std::string UrlEncodeValue(std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string r;
    r.reserve(text.size() * 3);
    for (char ch : text) {
        // Unsigned, because a negative char would give a negative index into kHex.
        auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
            c == '.' || c == '@' || c == '_') {
            r.push_back(ch);
        } else if (c == ' ') {
            r.push_back('+');
        } else {
            r.push_back('%');
            r.push_back(kHex[c >> 4]);
            r.push_back(kHex[c & 15]);
        }
    }
    return r;
}

// Differs from UrlEncodeValue in that a blank becomes %20, "*" and "@" are escaped and "~" is
// kept. The percent sign is escaped as well, so text already encoded gets encoded twice.
std::string UrlEncode(std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    static constexpr std::string_view kReserved = "!\"#$%&'()*+,/:;<=>?@[\\]^`{|}";
    std::string r;
    r.reserve(text.size() * 3);
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        if (c < 33 || c > 126 || kReserved.find(ch) != std::string_view::npos) {
            r.push_back('%');
            r.push_back(kHex[c >> 4]);
            r.push_back(kHex[c & 15]);
        } else {
            r.push_back(ch);
        }
    }
    return r;
}

std::string ChannelLayoutText(int channels) {
    switch (channels) {
        case 1:
            return "Mono";
        case 2:
            return "Stereo";
        case 3:
            return "2.1";
        case 4:
            return "Quad";
        case 5:
            return "4.1";
        case 6:
            return "5.1 Surround";
        case 7:
            return "6.1 Surround";
        case 8:
            return "7.1 Surround";
        default:
            // Zero and negative counts give an empty text.
            return channels > 8 ? std::to_string(channels) + " Channels" : std::string();
    }
}

std::string FormatFieldNotValid(std::string_view fieldLabel) {
    std::string label;
    for (char c : AsciiLowerCase(fieldLabel))
        if (c != ':') label.push_back(c);
    const std::string msg = FormatTexts(lang::msg_error_fieldnotvalid(), {label});
    // Length in bytes of the first character, so that one of several bytes is upper-cased whole.
    // This comes after the label is inserted, so the message also starts with a capital when the
    // label comes first.
    int len = Utf8CharLen(msg, 0);
    return Utf8UpperCase(std::string_view(msg).substr(0, static_cast<size_t>(len))) + msg.substr(static_cast<size_t>(len));
}

// The low byte is the key code and the high bits are the modifiers: 0x6070 is 0x4000 + 0x2000 +
// 0x70 and gives "Ctrl+Shift+F1".
std::string ShortCutToStr(uint16_t shortcut) {
    if (shortcut == 0) return {};
    const unsigned key = shortcut & 0xFF;
    std::string name;
    // For digits and capital letters the key code equals the character code.
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) {
        name = std::string(1, static_cast<char>(key));
    } else if (key >= 0x60 && key <= 0x69) {
        name = "Num ";
        name += std::to_string(key - 0x60);
    } else if (key >= 0x70 && key <= 0x87) {
        name = "F";
        // 0x70 gives F1 and 0x87 gives F24.
        name += std::to_string(key - 0x6F);
    } else {
        switch (key) {
            case 0x08: name = "Backspace"; break;
            case 0x09: name = "Tab"; break;
            case 0x0D: name = "Enter"; break;
            case 0x13: name = "Pause"; break;
            case 0x1B: name = "Esc"; break;
            case 0x20: name = "Space"; break;
            case 0x21: name = "PgUp"; break;
            case 0x22: name = "PgDown"; break;
            case 0x23: name = "End"; break;
            case 0x24: name = "Home"; break;
            case 0x25: name = "Left"; break;
            case 0x26: name = "Up"; break;
            case 0x27: name = "Right"; break;
            case 0x28: name = "Down"; break;
            case 0x2D: name = "Ins"; break;
            case 0x2E: name = "Del"; break;
            case 0x6A: name = "Num *"; break;
            case 0x6B: name = "Num +"; break;
            case 0x6D: name = "Num -"; break;
            case 0x6E: name = "Num ."; break;
            case 0x6F: name = "Num /"; break;
            case 0xBA: name = ";"; break;
            case 0xBB: name = "="; break;
            case 0xBC: name = ","; break;
            case 0xBD: name = "-"; break;
            case 0xBE: name = "."; break;
            case 0xBF: name = "/"; break;
            case 0xC0: name = "`"; break;
            case 0xDB: name = "["; break;
            case 0xDC: name = "\\"; break;
            case 0xDD: name = "]"; break;
            case 0xDE: name = "'"; break;
            default: {
                // A key without a name shows its code in decimal.
                char buf[16];
                std::snprintf(buf, sizeof buf, "Word(%u)", key);
                name = buf;
            }
        }
    }
    std::string r;
    // The order of the prefixes is fixed here and does not follow the bit values.
    if (shortcut & 0x4000) r += "Ctrl+";
    if (shortcut & 0x8000) r += "Alt+";
    if (shortcut & 0x2000) r += "Shift+";
    if (shortcut & 0x1000) r += "Meta+";
    return r + name;
}

namespace {

// Maps each accented letter to its base letter, with UTF-8 strings as keys because the letters
// take several bytes. The table lists capitals only; the lower-case pairs are derived from them.
std::unordered_map<std::string, std::string> BuildDiacriticsMap() {
    struct Row {
        const char* base;
        const char* variants;  // separated by blanks
    };
    // Latin, then Cyrillic, then the Vietnamese forms of A, E, I, O, U and Y.
    static const Row kRows[] = {
        {"A", "Á À Â Ã Ä Å Ą Ă Ǎ Ȁ Ȃ Ȧ Ⱥ"},
        {"C", "Ç Ć Ĉ Ċ Č"},
        {"D", "Ď Đ"},
        {"E", "É È Ê Ë Ę Ě Ė Ē Ȅ Ȇ"},
        {"G", "Ĝ Ğ Ġ Ģ"},
        {"H", "Ĥ Ħ"},
        {"I", "Í Ì Î Ï Ĩ Į İ Ĭ Ȉ Ȋ"},
        {"J", "Ĵ"},
        {"K", "Ķ"},
        {"L", "Ĺ Ļ Ľ Ŀ Ł"},
        {"N", "Ń Ņ Ň Ñ Ɲ"},
        {"O", "Ó Ò Ô Õ Ö Ø Ǫ Ő Ȍ Ȏ Ȫ Ȭ Ȱ"},
        {"R", "Ŕ Ř Ŗ"},
        {"S", "Ś Ŝ Ş Š"},
        {"T", "Ť Ţ Ŧ"},
        {"U", "Ú Ù Û Ü Ũ Ų Ŭ Ů Ű Ȕ Ȗ"},
        {"W", "Ŵ Ẁ Ẃ Ẅ"},
        {"Y", "Ý Ŷ Ÿ Ȳ"},
        {"Z", "Ź Ż Ž"},
        {"А", "Ӓ Ӑ"},
        {"Е", "Ё Є Ӗ"},
        {"И", "Ї Ӣ Ӥ"},
        {"О", "Ө Ӧ"},
        {"У", "Ү Ұ Ӯ"},
        {"Э", "Ӭ"},
        {"Ю", "Ҵ"},
        {"Я", "Ҍ"},
        {"A", "Ắ Ằ Ẳ Ẵ Ặ Ấ Ầ Ẩ Ẫ Ậ Ạ"},
        {"E", "Ế Ề Ể Ễ Ệ Ẹ"},
        {"I", "Ị"},
        {"O", "Ố Ồ Ổ Ỗ Ộ Ớ Ờ Ở Ỡ Ợ Ọ"},
        {"U", "Ứ Ừ Ử Ữ Ự Ụ"},
        {"Y", "Ỳ Ỵ Ỷ Ỹ"},
    };
    std::unordered_map<std::string, std::string> map;
    for (const Row& row : kRows) {
        std::string base = row.base;
        std::string lowBase = Utf8LowerCase(base);
        std::string_view vs = row.variants;
        while (!vs.empty()) {
            size_t blank = vs.find(' ');
            // Without a further blank the count is npos, which takes the rest of the row as the
            // last variant.
            std::string v(vs.substr(0, blank));
            vs = blank == std::string_view::npos ? std::string_view() : vs.substr(blank + 1);
            if (v.empty()) continue;
            map[v] = base;
            // Only one-character keys can ever be looked up ('İ' lower-cases to two).
            std::string lowV = Utf8LowerCase(v);
            if (Utf8Length(lowV) == 1) map[lowV] = lowBase;
        }
    }
    return map;
}

}  // namespace

const std::unordered_map<std::string, std::string>& DiacriticsMap() {
    // Built on the first call, which the language makes safe across threads. The reference stays
    // valid until the program ends.
    static const std::unordered_map<std::string, std::string> map = BuildDiacriticsMap();
    return map;
}

}  // namespace morv
