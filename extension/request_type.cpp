/*
 * Turns a request type into its name, with the enumerator's number less one as the table position.
 */
#include "extension/request_type.h"

#include <iterator>

namespace {

// Position = value - 1.
constexpr const WideChar* kNames[] = {
    WIDE("Auth"),         WIDE("FetchUsers"),   WIDE("OpenSession"),   WIDE("PingSession"),
    WIDE("CheckSession"), WIDE("CloseSession"), WIDE("FetchScores"),   WIDE("ScoreTables"),
    WIDE("AddScore"),     WIDE("GetRank"),      WIDE("FetchTrophies"), WIDE("AchieveTrophy"),
    WIDE("RevokeTrophy"), WIDE("SetData"),      WIDE("UpdateData"),    WIDE("RemoveData"),
    WIDE("FetchData"),    WIDE("GetDataKeys"),  WIDE("Friends"),       WIDE("Time"),
};

}  // namespace

const WideChar* RequestTypeName(RequestType type) {
    const auto value = static_cast<std::int32_t>(type);
    // An enum class can hold numbers without an enumerator, so the range is checked first: 0 and
    // 21 stop here, 20 reads kNames[19], "Time".
    if (value < 1 || value > static_cast<std::int32_t>(std::size(kNames))) {
        return WIDE("Unknown");
    }
    return kNames[value - 1];
}
