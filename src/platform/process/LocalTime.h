#pragma once
// The wall clock in local time (save headers carry the local time of saving).
#include <cstdint>
#include <optional>
#include <string_view>

namespace tsukimi::platform {

struct LocalDateTime
{
    int year = 1970, month = 1, day = 1; // month 1-12
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};

LocalDateTime LocalTimeNow();

// "YYYY-MM-DDTHH:MM:SS" (years 1601..9999); nullopt when malformed or not
// a date of the calendar.
std::optional<LocalDateTime> ParseLocalDateTime(std::string_view text);

// The calendar time `ms` milliseconds after `start`.
LocalDateTime AddMilliseconds(const LocalDateTime& start, uint64_t ms);

} // namespace tsukimi::platform
