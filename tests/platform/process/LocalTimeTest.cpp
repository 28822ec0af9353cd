// The local clock of --local-time: parsing its start and moving it on
// across a day, a month end, a leap day and a year.
#include "platform/process/LocalTime.h"

#include <gtest/gtest.h>

namespace tsukimi::platform {
namespace {

// Each row parses a start, adds milliseconds and compares all seven fields. The rows cover a
// second past midnight, 28 February in the leap year 2024 and in the common year 2026, and the
// last hour of a year.
TEST(LocalTime, ParsesAStartAndMovesItOn)
{
    struct Row
    {
        const char* start;
        uint64_t ms;
        LocalDateTime expected;
    };
    const Row rows[] = {
        {"2026-09-17T21:30:05", 0, {2026, 9, 17, 21, 30, 5, 0}},
        {"2026-09-17T21:30:05", 700, {2026, 9, 17, 21, 30, 5, 700}},
        {"2026-09-17T23:59:59", 1500, {2026, 9, 18, 0, 0, 0, 500}},
        {"2024-02-28T12:00:00", 86400000, {2024, 2, 29, 12, 0, 0, 0}},
        {"2026-02-28T12:00:00", 86400000, {2026, 3, 1, 12, 0, 0, 0}},
        {"2026-12-31T23:00:00", 3600000, {2027, 1, 1, 0, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        const std::optional<LocalDateTime> start = ParseLocalDateTime(row.start);
        // Asserting here stops the test on a failed parse, so *start is never read from an empty
        // optional.
        ASSERT_TRUE(start) << row.start;
        // Row three carries twice: 23:59:59 plus 1000 ms gives 00:00:00 on the 18th, and the other
        // 500 ms stay in the millisecond field.
        const LocalDateTime t = AddMilliseconds(*start, row.ms);
        const LocalDateTime& e = row.expected;
        EXPECT_EQ(std::tie(t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond),
                  std::tie(e.year, e.month, e.day, e.hour, e.minute, e.second, e.millisecond))
            << row.start << " + " << row.ms;
    }
    // Rejected: month 13, 29 February in a common year, minute 60, no seconds field, a non-digit
    // in the seconds, and year 1600.
    for (const char* bad : {"2026-13-01T00:00:00", "2025-02-29T00:00:00", "2026-09-17T21:60:00",
                            "2026-09-17T21:30", "2026-09-17T21:30:0x", "1600-01-01T00:00:00"})
        EXPECT_FALSE(ParseLocalDateTime(bad)) << bad;
}

} // namespace
} // namespace tsukimi::platform
