/*
 * Builds keys and values from a request's number, and counts the keys back out of the service's
 * request log.
 */
#include "tests/load/stored_keys.h"

#include <nlohmann/json.hpp>

namespace reliability {

std::string Key(int i) {
    return "load-" + std::to_string(i);
}

std::string Value(int i) {
    return "value-of-request-" + std::to_string(i);
}

WideString Wide(const std::string& ascii) {
    return WideString(ascii.begin(), ascii.end());
}

std::map<std::string, int> KeysSeen(LocalService& service, const std::string& path) {
    std::map<std::string, int> seen;
    const nlohmann::json requests = service.Requests();
    for (const auto& request : requests["requests"]) {
        const std::string target = request["target"].get<std::string>();
        if (target.rfind(path + "?", 0) != 0) {
            continue;
        }
        // In "?a=1&key=load-7&b=2" the five characters of "&key=" are skipped and the next '&'
        // ends "load-7". With the key last, end is npos and substr runs to the end of the target.
        const std::size_t at = target.find("&key=");
        const std::size_t end = target.find('&', at + 1);
        seen[target.substr(at + 5, end - at - 5)] += 1;
    }
    return seen;
}

}  // namespace reliability
