// What the module shows and writes while the host runs it: its trace lines
// and its message boxes, collected in order. A module loaded by the host finds
// the executable's exported KestroveHostObserve; code linked into the same
// program reaches the log once ObservationLog::InstallInProcess() has run.
#pragma once

#include <string>
#include <vector>

#include "platform/text.h"

namespace host {

struct Observation {
    enum class Kind { TraceLine = 0, MessageBox = 1 };
    Kind kind;
    std::string first;   // the trace line, or the box's caption (UTF-8)
    std::string second;  // the box's text; empty for a trace line
};

class ObservationLog {
public:
    // Routes observations of code linked into this program to the log.
    static void InstallInProcess();
    static void Clear();
    static std::vector<Observation> All();
    // What was recorded since the last Take or Clear, in order; the log keeps
    // none of it, so a reader that takes after every step handles each
    // observation once however long the run.
    static std::vector<Observation> Take();
    static std::vector<std::string> TraceLines();
    // Each box as caption and text.
    static std::vector<std::pair<std::string, std::string>> Boxes();
    // Also print every observation to standard error as it arrives.
    static void SetEcho(bool echo);

    static void Record(int kind, const WideChar* first, const WideChar* second);
};

}  // namespace host

#ifdef _WIN32
#define KESTROVE_HOST_EXPORT extern "C" __declspec(dllexport)
#else
#define KESTROVE_HOST_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// Found by the module at its first trace line or box; see platform/observation.h.
KESTROVE_HOST_EXPORT void KestroveHostObserve(int kind, const WideChar* first,
                                              const WideChar* second);
