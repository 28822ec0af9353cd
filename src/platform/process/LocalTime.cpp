/*
 * Reads the wall clock as local calendar fields. Parses the fixed "YYYY-MM-DDTHH:MM:SS" form into
 * the same fields. Adds milliseconds to such a value by counting std::chrono calendar days.
 * AddMilliseconds treats the fields as having no time zone, so no daylight-saving shift enters the
 * sum.
 */
#include "platform/process/LocalTime.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace tsukimi::platform {

LocalDateTime LocalTimeNow()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // The sub-second part comes from the epoch milliseconds, since time_t drops it.
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm parts{};
    LocalDateTime out;
    // If localtime_r fails, the default midnight of 1970-01-01 is returned.
    if (!localtime_r(&seconds, &parts)) return out;
    out.year = parts.tm_year + 1900;
    out.month = parts.tm_mon + 1;
    out.day = parts.tm_mday;
    out.hour = parts.tm_hour;
    out.minute = parts.tm_min;
    // A leap second reported as 60 is clamped to 59.
    out.second = std::min(parts.tm_sec, 59);
    // Before the epoch, % keeps the negative sign, so such a remainder is clamped to 0.
    out.millisecond = static_cast<int>(ms < 0 ? 0 : ms);
    return out;
}

} // namespace tsukimi::platform

namespace tsukimi::platform {

namespace {

// The caller guarantees that `at + digits` lies within `text`; ParseLocalDateTime checks for a
// length of 19 first.
bool ReadNumber(std::string_view text, size_t at, size_t digits, int& out)
{
    out = 0;
    for (size_t i = at; i < at + digits; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        out = out * 10 + (text[i] - '0');
    }
    return true;
}

} // namespace

std::optional<LocalDateTime> ParseLocalDateTime(std::string_view text)
{
    // Separators sit at fixed offsets, so any other length or layout is rejected before digits are
    // read.
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':')
        return std::nullopt;
    LocalDateTime t;
    if (!ReadNumber(text, 0, 4, t.year) || !ReadNumber(text, 5, 2, t.month) ||
        !ReadNumber(text, 8, 2, t.day) || !ReadNumber(text, 11, 2, t.hour) ||
        !ReadNumber(text, 14, 2, t.minute) || !ReadNumber(text, 17, 2, t.second))
        return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year(t.year),
                                           std::chrono::month(static_cast<unsigned>(t.month)),
                                           std::chrono::day(static_cast<unsigned>(t.day))};
    // date.ok() rejects month 0 or 13 and days past the month's end, such as February 30. The four
    // digits cap the year at 9999.
    if (t.year < 1601 || !date.ok() || t.hour > 23 || t.minute > 59 || t.second > 59)
        return std::nullopt;
    return t;
}

LocalDateTime AddMilliseconds(const LocalDateTime& start, uint64_t ms)
{
    using namespace std::chrono;
    const sys_days startDay =
        year_month_day{year(start.year), month(static_cast<unsigned>(start.month)),
                       day(static_cast<unsigned>(start.day))};
    // Sums everything as milliseconds since the epoch of std::chrono's proleptic Gregorian
    // calendar.
    const milliseconds at = startDay.time_since_epoch() + hours(start.hour) +
                            minutes(start.minute) + seconds(start.second) +
                            milliseconds(start.millisecond) + milliseconds(ms);
    // Flooring to whole days splits the sum into a date and the milliseconds into that day. For
    // example, midnight plus 90,061,001 ms gives the next day at 01:01:01.001.
    const sys_days day = floor<days>(sys_time<milliseconds>(at));
    const year_month_day date{day};
    const milliseconds rest = at - day.time_since_epoch();
    LocalDateTime out;
    out.year = static_cast<int>(date.year());
    out.month = static_cast<int>(static_cast<unsigned>(date.month()));
    out.day = static_cast<int>(static_cast<unsigned>(date.day()));
    // `rest` lies in [0, 86,400,000), so the hour is always 0 to 23.
    out.hour = static_cast<int>(rest.count() / 3600000);
    out.minute = static_cast<int>(rest.count() / 60000 % 60);
    out.second = static_cast<int>(rest.count() / 1000 % 60);
    out.millisecond = static_cast<int>(rest.count() % 1000);
    return out;
}

} // namespace tsukimi::platform
