/*
 * Collects trace lines and boxes in file-wide lists while an ObservedOutput exists. The observer
 * is a plain function without an object, so the lists are shared, and a second object alive at the
 * same time would clear the first one's captures.
 */
#include "observed_output.h"

#include "platform/observation.h"
#include "platform/text_conversion.h"

namespace testing_support {
namespace {

std::mutex observedMutex;
std::vector<WideString> traceLines;
std::vector<ObservedBox> boxes;

void Observe(int kind, const WideChar* first, const WideChar* second) {
    // Threads may log at once, so each append takes the lock that the readers take too.
    std::lock_guard<std::mutex> lock(observedMutex);
    if (kind == static_cast<int>(platform::Observed::TraceLine)) {
        traceLines.emplace_back(first);
    } else {
        boxes.push_back({platform::WideToUtf8(first), platform::WideToUtf8(second)});
    }
}

}  // namespace

ObservedOutput::ObservedOutput() {
    {
        std::lock_guard<std::mutex> lock(observedMutex);
        traceLines.clear();
        boxes.clear();
    }
    platform::SetObserver(&Observe);
}

ObservedOutput::~ObservedOutput() {
    platform::SetObserver(nullptr);
}

std::vector<WideString> ObservedOutput::TraceLines() const {
    std::lock_guard<std::mutex> lock(observedMutex);
    return traceLines;
}

std::vector<ObservedBox> ObservedOutput::Boxes() const {
    std::lock_guard<std::mutex> lock(observedMutex);
    return boxes;
}

}  // namespace testing_support
