/*
 * Collects what a module traces and shows in one process-wide log. Both routes in, the exported
 * function and the in-process observer, go through KestroveHostObserve to Record, which converts
 * the text to UTF-8 and appends it. Readers get copies, or with Take the entries themselves, so
 * they can work on them without holding the lock.
 */
#include "tools/host/observation.h"

#include <atomic>
#include <cstdio>
#include <mutex>

#include "platform/observation.h"
#include "platform/text_conversion.h"

namespace host {
namespace {

// Request threads of the module write trace lines while the main thread reads.
// Never destroyed: a module unloaded at exit still writes its last lines.
struct Log {
    // Guards observations only; echo is atomic and is read without it.
    std::mutex mutex;
    std::vector<Observation> observations;
    std::atomic<bool> echo{false};
};
Log& TheLog() {
    static Log* log = new Log;
    return *log;
}

}  // namespace

void ObservationLog::Record(int kind, const WideChar* first, const WideChar* second) {
    // A null text is recorded as an empty one. Conversion and echo both come before the lock, so a
    // slow standard error does not hold up other threads' appends.
    Observation observation{static_cast<Observation::Kind>(kind),
                            platform::WideToUtf8(first != nullptr ? first : WIDE("")),
                            platform::WideToUtf8(second != nullptr ? second : WIDE(""))};
    Log& log = TheLog();
    if (log.echo.load()) {
        if (observation.kind == Observation::Kind::MessageBox) {
            std::fprintf(stderr, "box: %s: %s\n", observation.first.c_str(),
                         observation.second.c_str());
        } else {
            std::fprintf(stderr, "%s", observation.first.c_str());
        }
    }
    std::lock_guard<std::mutex> lock(log.mutex);
    log.observations.push_back(std::move(observation));
}

void ObservationLog::InstallInProcess() {
    platform::SetObserver(&KestroveHostObserve);
}

void ObservationLog::Clear() {
    Log& log = TheLog();
    std::lock_guard<std::mutex> lock(log.mutex);
    log.observations.clear();
}

std::vector<Observation> ObservationLog::All() {
    Log& log = TheLog();
    std::lock_guard<std::mutex> lock(log.mutex);
    // The copy is complete before the lock is released.
    return log.observations;
}

std::vector<Observation> ObservationLog::Take() {
    Log& log = TheLog();
    std::vector<Observation> taken;
    std::lock_guard<std::mutex> lock(log.mutex);
    // The swap hands over the whole list without copying and leaves the log empty under the same
    // lock, so no entry can slip in between reading and clearing.
    taken.swap(log.observations);
    return taken;
}

std::vector<std::string> ObservationLog::TraceLines() {
    std::vector<std::string> lines;
    // Loops over a snapshot, so entries recorded meanwhile are not in the result.
    for (const Observation& observation : All()) {
        if (observation.kind == Observation::Kind::TraceLine) {
            lines.push_back(observation.first);
        }
    }
    return lines;
}

std::vector<std::pair<std::string, std::string>> ObservationLog::Boxes() {
    std::vector<std::pair<std::string, std::string>> boxes;
    for (const Observation& observation : All()) {
        if (observation.kind == Observation::Kind::MessageBox) {
            boxes.emplace_back(observation.first, observation.second);
        }
    }
    return boxes;
}

void ObservationLog::SetEcho(bool on) {
    TheLog().echo.store(on);
}

}  // namespace host

void KestroveHostObserve(int kind, const WideChar* first, const WideChar* second) {
    try {
        host::ObservationLog::Record(kind, first, second);
    } catch (...) {
        // The module calls this from its own code; nothing may unwind into it.
    }
}
