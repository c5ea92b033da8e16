#pragma once
// Calendar arithmetic on TDateTime values (days since 1899-12-30, the
// fraction being the time of day) for the date tags.
#include <cmath>
#include <cstdint>

#include "Calendar.h"
#include "Types.h"

namespace morv::tagdate {

struct TDateParts {
    int Year = 1899, Month = 12, Day = 30;
    int Hour = 0, Minute = 0, Second = 0, MSec = 0;
    int DayOfWeekIso = 6;  // Monday 1 .. Sunday 7
};

constexpr int64_t kUnixEpochDays = 25569;  // 1970-01-01 as a TDateTime
constexpr int64_t kMSecsPerDay = 86400000;


// Milliseconds since 1899-12-30 00:00 on a linear time line. In the date type
// a negative value keeps its fraction as a positive time of day (-1.25 is
// 1899-12-29 06:00), so the time is added to the day in both directions.
inline int64_t ToMSecs(TDateTime t) {
    const double whole = std::trunc(t);
    const int64_t ms = static_cast<int64_t>(std::llround(std::fabs(t - whole) * kMSecsPerDay));
    return static_cast<int64_t>(whole) * kMSecsPerDay + ms;
}

inline TDateTime FromMSecs(int64_t ms) {
    int64_t days = ms / kMSecsPerDay;
    int64_t rest = ms % kMSecsPerDay;
    if (rest < 0) {
        rest += kMSecsPerDay;
        --days;
    }
    const double time = static_cast<double>(rest) / kMSecsPerDay;
    return days >= 0 ? static_cast<double>(days) + time : static_cast<double>(days) - time;
}

inline TDateParts Decode(TDateTime t) {
    TDateParts p;
    double whole = std::trunc(t);
    int64_t ms = static_cast<int64_t>(std::llround(std::fabs(t - whole) * kMSecsPerDay));
    int64_t days = static_cast<int64_t>(whole);
    if (ms >= kMSecsPerDay) {  // rounding reached midnight
        ms -= kMSecsPerDay;
        days += 1;
    }
    const int64_t unixDays = days - kUnixEpochDays;
    CivilFromDays(unixDays, p.Year, p.Month, p.Day);
    // 1970-01-01 was a Thursday (ISO 4).
    int64_t wd = (unixDays + 3) % 7;
    if (wd < 0) wd += 7;
    p.DayOfWeekIso = static_cast<int>(wd) + 1;
    p.Hour = static_cast<int>(ms / 3600000);
    p.Minute = static_cast<int>(ms / 60000 % 60);
    p.Second = static_cast<int>(ms / 1000 % 60);
    p.MSec = static_cast<int>(ms % 1000);
    return p;
}

inline TDateTime EncodeDate(int y, int m, int d) {
    return static_cast<double>(DaysFromCivil(y, m, d) +
                               kUnixEpochDays);
}

inline TDateTime Encode(int y, int m, int d, int h, int n, int s, int ms = 0) {
    const double day = EncodeDate(y, m, d);
    const double time = (h * 3600000.0 + n * 60000.0 + s * 1000.0 + ms) / kMSecsPerDay;
    return day >= 0 ? day + time : day - time;
}

// Moves a date by whole calendar months; the day is kept or becomes the last
// day of a shorter month; the time of day is kept.
inline TDateTime IncMonth(TDateTime t, int64_t months) {
    TDateParts p = Decode(t);
    int64_t total = static_cast<int64_t>(p.Year) * 12 + (p.Month - 1) + months;
    int y = static_cast<int>(total >= 0 ? total / 12 : (total - 11) / 12);
    int m = static_cast<int>(total - static_cast<int64_t>(y) * 12) + 1;
    int d = p.Day;
    if (d > DaysInMonth(y, m)) d = DaysInMonth(y, m);
    return Encode(y, m, d, p.Hour, p.Minute, p.Second, p.MSec);
}

// Moves a date by an exact number of milliseconds.
inline TDateTime IncMSecs(TDateTime t, int64_t ms) { return FromMSecs(ToMSecs(t) + ms); }

}  // namespace morv::tagdate
