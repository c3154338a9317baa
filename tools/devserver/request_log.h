// The record of the requests the service received, for GET /_dev/requests:
// what arrived (method and raw target) and how it was answered.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace kestrove::devserver {

struct LoggedRequest {
    std::string method;
    std::string target;                   // as it arrived on the request line
    std::string signature = "unchecked";  // "valid", "invalid", "missing" or "unchecked"
    int status = 0;                       // HTTP status sent; 0 when the connection was closed
    std::optional<bool> success;          // the answer's "success", when it was the service's own
    nlohmann::json fault = nullptr;       // the fault applied, as it was queued
};

class RequestLog {
public:
    // Numbers the entry (from 1) and keeps it; the oldest entries go once the
    // kept targets exceed a bound, since a target may be megabytes long.
    void Add(LoggedRequest entry);
    // {"requests": [...]} with the entries numbered above `since`.
    nlohmann::json ToJson(std::uint64_t since) const;
    void Clear();

private:
    struct Entry {
        std::uint64_t number;
        LoggedRequest request;
    };
    mutable std::mutex mutex_;  // guards everything below
    std::deque<Entry> entries_;
    std::uint64_t lastNumber_ = 0;
    std::uint64_t keptBytes_ = 0;
};

}  // namespace kestrove::devserver
