// A statement's arguments as the runtime hands them over for the parameters
// that the module's document declares: what the check before play proves
// possible and what the player passes.
#pragma once

#include <string>
#include <vector>

#include "tools/host/script_document.h"
#include "tools/host/script_parser.h"
#include "tools/host/stand_in_runtime.h"

namespace host {

// "line N: message", the form of every refusal of a script.
std::string AtLine(const ScriptStatement& statement, const std::string& message);

// The arguments of an action or expression statement, or a message (AtLine)
// saying why its number or arguments do not fit the document.
std::string ScriptArguments(const ScriptStatement& statement, const ScriptDocument& document,
                            std::vector<ParamValue>* params);

}  // namespace host
