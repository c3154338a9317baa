// `kestrove-host info`: what the module tells the runtime about itself, and
// which build it is.
#pragma once

#include <cstdio>
#include <string>

namespace host {

// Loads and starts the module and writes one JSON object: the module's build
// (its version and the service's address it talks to), GetRunObjectInfos,
// GetInfos for queries 0 to 8 and GetDependencies. Returns 0, or 1 after an
// {"error": ...} line (with the module's boxes before it).
int ReportModuleInfo(const std::string& modulePath, std::FILE* out);

}  // namespace host
