#include "tools/host/check_document.h"

#include <memory>
#include <stdexcept>
#include <string_view>

#include "platform/file_failure.h"
#include "platform/files.h"
#include "platform/text_conversion.h"
#include "sdk/document/document_file.h"
#include "sdk/document/json_document.h"
#include "tools/host/loaded_module.h"
#include "tools/host/module_sandbox.h"
#include "tools/host/observation.h"
#include "tools/host/stand_in_runtime.h"

namespace host {
namespace {

constexpr std::string_view kMarkerFailure = "JSON was not minified; does not start with //.";
// The name the module looks for first beside itself (its language is EN in
// the host, which has no string 720).
constexpr char kDocumentBesideTheModule[] = "KestroveGameAPI.EN.json";

std::string Counted(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The module reads only the built form, which starts with the marker line; a
// document without one is taken for the readable source the build makes it from.
bool IsSourceForm(std::string_view bytes) {
    return bytes.substr(0, 2) != "//";
}

// What the parser says of the document as the module would see it, or of the
// source as JSON: the root's last member, the language, or null after the
// module's message.
std::unique_ptr<Edif::json::Value> Parse(std::string_view bytes, std::FILE* out) {
    char error[Edif::json::kErrorBufferSize] = {};
    std::unique_ptr<Edif::json::Value> root =
        IsSourceForm(bytes) ? Edif::json::ParseJson(bytes.data(), bytes.size(), error)
                            : Edif::json::ParseDocument(bytes.data(), bytes.size(), error);
    if (root == nullptr) {
        std::fprintf(out, "JSON file for KestroveGameAPI couldn't be parsed:\n%s\n", error);
        if (error == kMarkerFailure) {
            // The module's own words do not say what is wrong with a marker line.
            std::fprintf(out,
                         "The first line must be // and digits only, ended by a line feed "
                         "without a carriage return.\n");
        }
        return nullptr;
    }
    // The module reads everything from the root's last member.
    const Edif::json::Value& language =
        root->size() > 0 ? (*root)[root->size() - 1] : Edif::json::EmptyValue();
    if (!root->is(Edif::json::Kind::Object) || !language.is(Edif::json::Kind::Object)) {
        std::fprintf(out,
                     "The JSON parser could not find a JSON object to use for current language.\n");
        return nullptr;
    }
    return root;
}

// The error boxes the module shows when it starts with the document beside it:
// the module's own checks of every entry (parameter and return types) and of
// its members against the document. False with `error` when the module does
// not load.
bool ModuleBoxes(const std::string& modulePath, std::string_view bytes,
                 std::vector<std::pair<std::string, std::string>>* boxes, std::string* error) {
    try {
        const ModuleSandbox sandbox(modulePath);
        // The module's marker line; the source form has none (two slashes and a
        // line feed pass the marker rule).
        sandbox.WriteFile(kDocumentBesideTheModule,
                          (IsSourceForm(bytes) ? "//\n" : "") + std::string(bytes));
        ObservationLog::Clear();
        StandInRuntime runtime;
        std::unique_ptr<LoadedModule> module =
            LoadedModule::Load(sandbox.modulePath(), runtime, error);
        if (module == nullptr) {
            return false;
        }
        module->Start();
        module.reset();
    } catch (const std::runtime_error& failure) {
        *error = failure.what();
        return false;
    }
    *boxes = ObservationLog::Boxes();
    return true;
}

// Returns the exit status.
int Report(std::string_view bytes, const platform::Outcome<std::string>& modulePath,
           std::FILE* out) {
    const std::unique_ptr<Edif::json::Value> root = Parse(bytes, out);
    if (root == nullptr) {
        return 1;
    }
    std::vector<std::pair<std::string, std::string>> boxes;
    std::string error = modulePath.reason();
    if (!modulePath || !ModuleBoxes(modulePath.value(), bytes, &boxes, &error)) {
        std::fprintf(out, "The document parses, but the module's own checks could not run: %s\n",
                     error.c_str());
        return 1;
    }
    for (const auto& [caption, text] : boxes) {
        std::fprintf(out, "error box \"%s\": %s\n", caption.c_str(), text.c_str());
    }
    if (!boxes.empty()) {
        return 1;
    }
    const Edif::json::Value& language = (*root)[root->size() - 1];
    std::fprintf(out, "ok: %s, %s, %s, %s\n",
                 Counted(language["Actions"].size(), "action", "actions").c_str(),
                 Counted(language["Conditions"].size(), "condition", "conditions").c_str(),
                 Counted(language["Expressions"].size(), "expression", "expressions").c_str(),
                 Counted(language["Properties"].size(), "property", "properties").c_str());
    return 0;
}

}  // namespace

int CheckDocument(const std::string& path, const platform::Outcome<std::string>& modulePath,
                  std::FILE* out) {
    std::string bytes;
    const WideString widePath = platform::Utf8ToWide(path);
    const platform::Outcome<void> read = Edif::ReadDocumentFile(widePath, &bytes);
    if (!read && read.reason() == platform::kFileCannotBeOpened) {
        std::fprintf(out, "cannot read %s: %s\n", path.c_str(),
                     platform::WhyFileIsNotReadable(widePath).c_str());
        return 1;
    }
    if (!read) {
        // The module's search passes over such a file as if it were not there.
        std::fprintf(out, "%s %s\n", path.c_str(), read.reason().c_str());
        return 1;
    }
    const int status = Report(bytes, modulePath, out);
    if (IsSourceForm(bytes)) {
        std::fprintf(out,
                     "%s is the readable source form, without the marker line; the module reads "
                     "the built document, resources/KestroveGameAPI.json in the build tree, which "
                     "the build makes from it.\n",
                     path.c_str());
    }
    return status;
}

}  // namespace host
