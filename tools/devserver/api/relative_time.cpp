/*
 * Words the time between two moments in the largest unit that fits at least once, rounded down.
 */
#include "tools/devserver/api/relative_time.h"

namespace kestrove::devserver {

std::string RelativeTime(std::int64_t then, std::int64_t now) {
    const std::int64_t elapsed = now - then;
    // Also covers a negative span, which the division below is not meant for.
    if (elapsed <= 0) {
        return "just now";
    }
    struct Unit {
        std::int64_t seconds;
        const char* name;
    };
    // Largest unit first; months and years are counted as 30 and 365 days.
    static constexpr Unit kUnits[] = {
        {365 * 86400, "year"}, {30 * 86400, "month"}, {7 * 86400, "week"}, {86400, "day"},
        {3600, "hour"},        {60, "minute"},        {1, "second"},
    };
    // The order of the table decides the unit: 90 seconds give "1 minute ago", 13 days "1 week
    // ago" and 360 days "12 months ago".
    for (const Unit& unit : kUnits) {
        if (elapsed >= unit.seconds) {
            const std::int64_t count = elapsed / unit.seconds;
            return std::to_string(count) + " " + unit.name + (count == 1 ? "" : "s") + " ago";
        }
    }
    return "just now";
}

}  // namespace kestrove::devserver
