// Captures the trace lines and message boxes the framework produces, through
// the platform's observer, for the lifetime of one object.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/text.h"

namespace testing_support {

struct ObservedBox {
    std::string caption, text;  // UTF-8
};

class ObservedOutput {
public:
    ObservedOutput();
    ~ObservedOutput();
    ObservedOutput(const ObservedOutput&) = delete;
    ObservedOutput& operator=(const ObservedOutput&) = delete;

    // Trace lines exactly as written, wide.
    std::vector<WideString> TraceLines() const;
    std::vector<ObservedBox> Boxes() const;
};

}  // namespace testing_support
