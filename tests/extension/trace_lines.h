// The trace lines the object writes while one of these lives, in UTF-8, for
// tests that check what the game's author is told. One at a time: it is the
// process's observer while it lives.
#pragma once

#include <string>
#include <vector>

namespace core_test {

class TraceLines {
public:
    TraceLines();
    ~TraceLines();
    TraceLines(const TraceLines&) = delete;
    TraceLines& operator=(const TraceLines&) = delete;

    // Every line so far, in the order written.
    std::vector<std::string> Written() const;
    // Those that contain `part`.
    std::vector<std::string> Containing(const std::string& part) const;
};

}  // namespace core_test
