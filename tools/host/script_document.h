// What a game script may ask of the module, read from the definition document
// the module itself uses: the same search on disk beside the module and the
// program, then the module's own resource "EDIF" 102.
#pragma once

#include <string>
#include <vector>

#include "platform/dynamic_library.h"

namespace host {

// How the runtime hands over one parameter, by the document's type name.
enum class ScriptParamType { Integer, Float, Text, Unsupported };

struct ScriptEntry {
    std::string description;  // UTF-8, "" when the document gives none
    std::vector<ScriptParamType> params;
    std::vector<std::string> typeNames;  // as written, for messages
};

struct ScriptProperty {
    std::string title;  // UTF-8
    std::string type;
};

struct ScriptDocument {
    std::vector<ScriptEntry> actions;
    std::vector<ScriptEntry> conditions;
    std::vector<ScriptEntry> expressions;
    std::vector<ScriptProperty> properties;  // in document order
    std::string source;                      // the file read, or "resource EDIF 102"
};

// `modulePath` is the path the module was loaded from (UTF-8), `library` the
// loaded module. The file found is read as the module reads it: a regular file
// only, and no more than a document may hold. False with a message in `error`
// when no document is found, the file found cannot be read, or it does not
// parse (the module then fails its Initialize as well).
bool ReadModuleDocument(const std::string& modulePath, const platform::DynamicLibrary& library,
                        ScriptDocument* document, std::string* error);

}  // namespace host
