// `kestrove-host info`: what the module tells the runtime about itself, and
// which build it is.
#pragma once

#include <cstdio>
#include <string>

#include "platform/dynamic_library.h"
#include "tools/host/script_output.h"

namespace host {

// The module's own account of its build (KestroveBuildInfo), or null from a
// module without one (an older build, or a test's probe module).
JsonValue ModuleBuildInfo(const platform::DynamicLibrary& library);

// Loads and starts the module and writes one JSON object: the module's build
// (its version and the service's address it talks to), GetRunObjectInfos,
// GetInfos for queries 0 to 8 and GetDependencies. Returns 0, or 1 after an
// {"error": ...} line (with the module's boxes before it).
int ReportModuleInfo(const std::string& modulePath, std::FILE* out);

}  // namespace host
