#include "tools/host/check_document.h"

#include <memory>
#include <string_view>

#include "platform/files.h"
#include "platform/text_conversion.h"
#include "sdk/document/document_file.h"
#include "sdk/document/json_document.h"

namespace host {
namespace {

constexpr std::string_view kMarkerFailure = "JSON was not minified; does not start with //.";

std::string Counted(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The module reads only the built form, which starts with the marker line; a
// document without one is taken for the readable source the build makes it from.
bool IsSourceForm(std::string_view bytes) {
    return bytes.substr(0, 2) != "//";
}

// What the check says of a document as the module would see it, or of the
// source as JSON. Returns the exit status.
int Report(std::string_view bytes, std::FILE* out) {
    char error[Edif::json::kErrorBufferSize] = {};
    const std::unique_ptr<Edif::json::Value> root =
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
        return 1;
    }
    // The module reads everything from the root's last member.
    const Edif::json::Value& language =
        root->size() > 0 ? (*root)[root->size() - 1] : Edif::json::EmptyValue();
    if (!root->is(Edif::json::Kind::Object) || !language.is(Edif::json::Kind::Object)) {
        std::fprintf(out,
                     "The JSON parser could not find a JSON object to use for current language.\n");
        return 1;
    }
    std::fprintf(out, "ok: %s, %s, %s, %s\n",
                 Counted(language["Actions"].size(), "action", "actions").c_str(),
                 Counted(language["Conditions"].size(), "condition", "conditions").c_str(),
                 Counted(language["Expressions"].size(), "expression", "expressions").c_str(),
                 Counted(language["Properties"].size(), "property", "properties").c_str());
    return 0;
}

}  // namespace

int CheckDocument(const std::string& path, std::FILE* out) {
    std::string bytes;
    const platform::Outcome<void> read = Edif::ReadDocumentFile(platform::Utf8ToWide(path), &bytes);
    if (!read && read.reason() == platform::kFileCannotBeOpened) {
        std::fprintf(out, "JSON file for KestroveGameAPI not found on disk or in MFX resources\n");
        return 1;
    }
    if (!read) {
        // The module's search passes over such a file as if it were not there.
        std::fprintf(out, "%s %s\n", path.c_str(), read.reason().c_str());
        return 1;
    }
    const int status = Report(bytes, out);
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
