#pragma once
// Dates, sizes, durations and small conversions shared by items, journals, tags and services.
// Numbers are written and read with '.' as decimal separator and ':' as time separator,
// whatever the locale.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "Exception.h"
#include "Types.h"

namespace morv {

// A text that is no number, or field values that make no date or time.
MORV_DECLARE_EXCEPTION(EConvertError)

// ---- Strict conversions --------------------------------------------------------------
// Decimal integer: optional leading blanks, optional sign, digits, nothing after.
bool TryStrToInt(std::string_view s, int32_t& out);
bool TryStrToInt64(std::string_view s, int64_t& out);
// Raise EConvertError "\"<text>\" is an invalid integer".
int32_t StrToInt(std::string_view s);
int64_t StrToInt64(std::string_view s);
int32_t StrToIntDef(std::string_view s, int32_t def);
int64_t StrToInt64Def(std::string_view s, int64_t def);
// Decimal number with '.' (optional sign and exponent); no blanks around it.
bool TryStrToFloat(std::string_view s, double& out);
double StrToFloatDef(std::string_view s, double def);
// printf-style "%.<decimals>f" with '.' as decimal separator.
std::string FormatFloatFixed(double value, int decimals);

// ---- TDateTime ---------------------------------------------------------------------
// Fields are checked: year 1-9999, month 1-12, a day of that month, hour 0-23, minute and
// second 0-59, millisecond 0-999. Dates before 1899-12-30 are negative with the time of
// day as a positive fraction added away from zero (so -1.25 is 1899-12-29 06:00).
bool TryEncodeDate(int year, int month, int day, TDateTime& out);
bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& out);
bool TryEncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec, TDateTime& out);
// Raise EConvertError for invalid fields.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int msec);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec);
// Fields of a value; the time of day is rounded to whole milliseconds.
void DecodeDate(TDateTime dt, int& year, int& month, int& day);
void DecodeTime(TDateTime dt, int& hour, int& minute, int& second, int& msec);
void DecodeDateTime(TDateTime dt, int& year, int& month, int& day, int& hour, int& minute, int& second, int& msec);
// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime dt);

// Conversions with the system's time zone (TZ), using the offset in force at that time.
// Seconds since 1970-01-01 UTC <-> local date-time.
TDateTime UnixToLocalDateTime(int64_t unixSeconds, int32_t nanoseconds = 0);
// UnixToLocalDateTime for a pass over many instants, each whole second asked of the system
// once: threads that convert side by side then seldom wait on the C library's time-zone
// lock. One object per thread and pass (a time zone set meanwhile is not seen).
class TLocalTimeCache {
public:
    TDateTime Convert(int64_t unixSeconds, int32_t nanoseconds = 0);

private:
    struct TEntry {
        int64_t Seconds = 0;
        int64_t SerialDay = 0;
        int64_t MsOfDay = -1;  // of the whole second; -1 while the entry is unused
    };
    static constexpr size_t kEntries = 64;
    TEntry entries_[kEntries];
};
// The UTC instant of a local date-time, in seconds since 1970 (fraction kept). A local time
// that falls into a summer-time gap or overlap is taken as mktime does with unknown DST.
double LocalDateTimeToUnix(TDateTime local);
TDateTime UniversalToLocal(TDateTime utc);
TDateTime LocalToUniversal(TDateTime local);
// Seconds since 1970 when a date-time is taken as UTC, and back.
double DateTimeToUnixUtc(TDateTime dt);
TDateTime UnixUtcToDateTime(double unixSeconds);
// Current local date-time.
TDateTime NowLocal();

// "yyyy-mm-dd hh:nn:ss".
std::string FormatItemDateTime(TDateTime dt);
std::string FormatLogDateTime(TDateTime dt);
// Exactly 19 characters, fields at fixed positions (year 1-4, month 6-7, day 9-10, hour
// 12-13, minute 15-16, second 18-19); 0 for another length. Raises EConvertError for a
// field that is no number or values that make no date-time.
TDateTime ParseLogDateTime(std::string_view text);
// A metadata date text: 0 when shorter than 19 characters; an optional "utc" prefix (any
// case) marks a UTC time; blanks and control characters around the text are removed; then
// the fixed positions of ParseLogDateTime. A UTC time is converted to local time with the
// offset in force at that date, not today's, so a summer photo read in winter keeps its
// hour. Never raises: any failure gives 0.
TDateTime ParseMetaDateTime(std::string_view text);

// ---- Sizes and durations --------------------------------------------------------------
// Unit index: 0 " b", 1 " kb", 2 " mb", 3 " gb", 4 " tb" (powers of 1024).
double BytesToUnit(int64_t bytes, int unitIndex);
std::string FormatSizeInUnit(int64_t bytes, int unitIndex);
// "1023 b", "1.5 kb", "1.0 gb".
std::string FormatFileSize(int64_t bytes);
void SplitMilliseconds(int64_t milliseconds, int64_t& hours, int64_t& minutes, int64_t& seconds);
// "2hrs, 5min, 9sec", "42secs", "1hr, 0min, 0sec", "" for all zero.
std::string FormatDuration(int64_t hours, int64_t minutes, int64_t seconds);

// ---- GPS --------------------------------------------------------------------------------
// Reads "52 deg 22' 12.6\" N" (any case, ',' taken as '.') or "52,22.21N"; zeros and an
// empty direction otherwise.
void ParseGpsText(std::string_view text, double& degrees, double& minutes, double& seconds, std::string& direction);
// The text up to its first blank as a number; 0 when it is none.
double ParseGpsAltitude(std::string_view text);
// Negated for the direction "S" or "W" exactly.
double GpsToDecimal(double degrees, double minutes, double seconds, std::string_view direction);

// ---- Other conversions ---------------------------------------------------------------
// 4250000 -> "4.25"; patch digits other than "00" add ".<patch>".
std::string VersionToStr(int64_t version);
// Bijective base 26: 1 A, 26 Z, 27 AA, 703 AAA; 0 and below give "".
std::string IntToAlpha(int64_t number, bool lowerCase);
// Letters A-Z / a-z count (relative to 'a' with the flag, to 'A' without); others skipped.
int64_t AlphaToInt(std::string_view text, bool lowerCase);
std::string TriStateToText(TTriState value);
// "false" 0, "true" 1 (ASCII case ignored), anything else unknown.
TTriState TextToTriState(std::string_view text);
// Form encoding: letters, digits and "*-.@_" stay, blank becomes '+', other bytes %XX.
std::string UrlEncodeValue(std::string_view text);
// Percent-encoding for a URL part: bytes below 33 or above 126, '%' and the reserved and
// unsafe characters !"#$&'()*+,/:;<=>?@[\]^`{|} become %XX; the rest stays.
std::string UrlEncode(std::string_view text);
// 1 "Mono", 2 "Stereo", ... 8 "7.1 Surround", more "<n> Channels", 0 or less "".
std::string ChannelLayoutText(int channels);
// "<label lower-cased, ':' removed> is not valid" with the first character upper-cased.
std::string FormatFieldNotValid(std::string_view fieldLabel);
// Text of a 16-bit keyboard shortcut: low byte the virtual key code, 0x2000 Shift,
// 0x4000 Ctrl, 0x8000 Alt, 0x1000 Meta ("Ctrl+Shift+P"); "" for 0.
std::string ShortCutToStr(uint16_t shortcut);

// Accented letter -> base letter (one character each), upper and lower case; built once.
const std::unordered_map<std::string, std::string>& DiacriticsMap();

}  // namespace morv
