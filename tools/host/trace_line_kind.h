// The module's trace lines by what a reader looks for in them. Every call the
// runtime makes writes a start and an end line, and the framework object
// writes one as it goes with the module; among them, the few lines that say
// why a request got no answer or what a call could not do are easily missed.
// The texts are the module's and never change, so they are told apart here.
#pragma once

#include <string_view>

namespace host {

enum class TraceLineKind {
    Routine,  // a call's start or end, the framework object going
    Warning,  // anything else the module writes
};

// `line` as the module wrote it, with its line ending.
TraceLineKind KindOfTraceLine(std::string_view line);

}  // namespace host
