/*
 * Records trace lines through the process-wide observer into one static list. The constructor
 * empties the list and registers a callback that appends to it; the destructor unregisters it. One
 * mutex guards clearing, appending and copying, so a test can read while other threads write.
 */
#include "tests/extension/trace_lines.h"

#include <mutex>

#include "platform/observation.h"
#include "tests/extension/hosted_extension.h"

namespace core_test {
namespace {

// The observer is a plain function: what it records lives here.
std::mutex& LinesMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
}

}  // namespace

TraceLines::TraceLines() {
    {
        // Emptied before the observer is set, so a line written straight after registration is
        // kept.
        std::lock_guard lock(LinesMutex());
        Lines().clear();
    }
    platform::SetObserver([](int kind, const WideChar* first, const WideChar*) {
        if (kind == static_cast<int>(platform::Observed::TraceLine)) {
            std::lock_guard lock(LinesMutex());
            Lines().push_back(Utf8(first));
        }
    });
}

TraceLines::~TraceLines() {
    platform::SetObserver(nullptr);
}

std::vector<std::string> TraceLines::Written() const {
    std::lock_guard lock(LinesMutex());
    return Lines();
}

std::vector<std::string> TraceLines::Containing(const std::string& part) const {
    std::vector<std::string> found;
    // Searches a copy, so the lock is not held meanwhile.
    for (const std::string& line : Written()) {
        if (line.find(part) != std::string::npos)
            found.push_back(line);
    }
    return found;
}

}  // namespace core_test
