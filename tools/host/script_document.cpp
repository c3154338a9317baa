/*
 * Finds the module's definition document, parses it and reduces one language of it to the lists a
 * script is checked against. A file on disk is preferred to the module's embedded resource, and
 * the search uses the language code that LanguageCode derives from the running application.
 * Entries keeps the document's order, because scripts name actions, conditions and expressions by
 * their position. Type names become ScriptParamType by one of two rules, one for actions and
 * conditions and one for expressions.
 */
#include "tools/host/script_document.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/file_failure.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/resources.h"
#include "platform/text_conversion.h"
#include "platform/utf8_path.h"
#include "sdk/application_path.h"
#include "sdk/ascii_case.h"
#include "sdk/document/document_file.h"
#include "sdk/document/document_search.h"
#include "sdk/document/json_document.h"

namespace host {
namespace {

// The runtime's rule for actions and conditions: every type that is neither a
// text nor a float reaches the object as a 32-bit integer value.
ScriptParamType ActionParamType(std::string_view name) {
    using Edif::EqualsIgnoringCase;
    if (EqualsIgnoringCase(name, "Text") || EqualsIgnoringCase(name, "String") ||
        EqualsIgnoringCase(name, "Filename") || EqualsIgnoringCase(name, "File")) {
        return ScriptParamType::Text;
    }
    // Integer is the fallback, so a misspelt or unknown type name also counts as an integer here,
    // unlike in the expression rule.
    return EqualsIgnoringCase(name, "Float") ? ScriptParamType::Float : ScriptParamType::Integer;
}

// Expressions take only texts, integers and floats; the module refuses the rest.
ScriptParamType ExpressionParamType(std::string_view name) {
    using Edif::EqualsIgnoringCase;
    if (EqualsIgnoringCase(name, "Text") || EqualsIgnoringCase(name, "String")) {
        return ScriptParamType::Text;
    }
    if (EqualsIgnoringCase(name, "Float")) {
        return ScriptParamType::Float;
    }
    if (EqualsIgnoringCase(name, "Integer") || EqualsIgnoringCase(name, "Unsigned Integer")) {
        return ScriptParamType::Integer;
    }
    // The entry is still kept in the list, so later expressions keep their numbers; a script's
    // argument for such a parameter is refused in ScriptArguments.
    return ScriptParamType::Unsupported;
}

// Adds exactly one entry for each list element, so index i here is number i in a script. typeNames
// and params grow together and share their indexes; the original name is kept for messages.
std::vector<ScriptEntry> Entries(const Edif::json::Value& list,
                                 ScriptParamType (*typeOf)(std::string_view)) {
    std::vector<ScriptEntry> entries;
    for (std::size_t i = 0; i < list.size(); ++i) {
        ScriptEntry entry;
        entry.description = list[i]["Description"].string();
        const Edif::json::Value& params = list[i]["Parameters"];
        for (std::size_t p = 0; p < params.size(); ++p) {
            // The type name is the first element of a parameter. The explicit size_t makes this an
            // index, since a bare 0 could also be read as a null pointer for a lookup by name.
            const std::string_view name = params[p][std::size_t{0}].string();
            entry.typeNames.emplace_back(name);
            entry.params.push_back(typeOf(name));
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

// The language the module chooses: string 720 of the running application
// (the game, or the program itself) names it. The module looks at the same
// process, so it comes to the same answer.
std::string LanguageCode() {
    const Edif::ApplicationPaths paths =
        Edif::ComputeApplicationPaths(platform::ExecutablePath(), platform::CommandLine());
    WideString text;
    if (!platform::LoadFileStringResource(WideString(Edif::SelectApplicationPath(paths, 0)), 720,
                                          20, &text)) {
        return "EN";
    }
    const std::string digits = platform::WideToUtf8(text);
    // Text without leading digits gives 0 and so ends as EN. For example, "1036" gives FR and
    // "1033" gives EN.
    const long id = std::strtol(digits.c_str(), nullptr, 10);
    return id == 1036 ? "FR" : id == 1041 ? "JP" : "EN";
}

}  // namespace

// On failure only the error text is meaningful: source may be set already while the lists still
// hold what they held before.
bool ReadModuleDocument(const std::string& modulePath, const platform::DynamicLibrary& library,
                        ScriptDocument* document, std::string* error) {
    std::error_code ignored;
    const std::string absolute =
        platform::PathUtf8(std::filesystem::absolute(platform::Utf8Path(modulePath), ignored));
    const WideString executable = platform::ExecutablePath();
    const std::optional<WideString> found =
        Edif::FindDocumentOnDisk(platform::Utf8ToWide(absolute), Edif::DirectoryPart(executable),
                                 LanguageCode(), &platform::IsExistingFile);
    std::string bytes;
    if (found) {
        document->source = platform::WideToUtf8(*found);
        // A document that was found but cannot be read is an error. The embedded resource is not
        // tried instead, so a broken file beside the module does not go unnoticed.
        if (const platform::Outcome<void> read = Edif::ReadDocumentFile(*found, &bytes); !read) {
            const std::string why = platform::WhyFileIsNotReadable(*found);
            *error = "the module's document " + document->source + " " + read.reason() +
                     (why.empty() ? "" : ": " + why);
            return false;
        }
    } else if (library.Resource("EDIF", 102, &bytes)) {
        document->source = "resource EDIF 102";
    } else {
        *error = "the module has no definition document beside it or in its resources";
        return false;
    }
    // Zero-filled, so it is a valid empty string even if the parser writes nothing into it.
    char message[Edif::json::kErrorBufferSize] = {};
    const std::unique_ptr<Edif::json::Value> root =
        Edif::json::ParseDocument(bytes.data(), bytes.size(), message);
    if (root == nullptr) {
        *error = "the module's document (" + document->source + ") does not parse: " + message;
        return false;
    }
    // The size check also protects the size() - 1 below, which would wrap around on an empty
    // object.
    if (!root->is(Edif::json::Kind::Object) || root->size() == 0) {
        *error = "the module's document (" + document->source + ") holds no language";
        return false;
    }
    // Takes the last language in the document: with three of them, name(2). This is a reference
    // into root, so root must stay alive until the lists are filled.
    const Edif::json::Value& language = (*root)[root->name(root->size() - 1)];
    document->actions = Entries(language["Actions"], &ActionParamType);
    document->conditions = Entries(language["Conditions"], &ActionParamType);
    document->expressions = Entries(language["Expressions"], &ExpressionParamType);
    // The other lists are replaced by assignment, but this one is appended to, so a reused
    // document has to be emptied first.
    document->properties.clear();
    const Edif::json::Value& properties = language["Properties"];
    for (std::size_t i = 0; i < properties.size(); ++i) {
        document->properties.push_back({std::string(properties[i]["Title"].string()),
                                        std::string(properties[i]["Type"].string())});
    }
    return true;
}

}  // namespace host
