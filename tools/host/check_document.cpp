#include "tools/host/check_document.h"

#include <memory>

#include "platform/platform.h"
#include "sdk/document/document_file.h"
#include "sdk/document/json_document.h"

namespace host {

int CheckDocument(const std::string& path, std::FILE* out) {
    std::string bytes;
    const platform::FileRead read = Edif::ReadDocumentFile(platform::Utf8ToWide(path), &bytes);
    if (read == platform::FileRead::CannotOpen) {
        std::fprintf(out, "JSON file for KestroveGameAPI not found on disk or in MFX resources\n");
        return 1;
    }
    if (read != platform::FileRead::Done) {
        // The module's search passes over such a file as if it were not there.
        std::fprintf(out, "%s %s\n", path.c_str(), Edif::DocumentFileFailure(read));
        return 1;
    }
    char error[Edif::json::kErrorBufferSize] = {};
    const std::unique_ptr<Edif::json::Value> root =
        Edif::json::ParseDocument(bytes.c_str(), bytes.size(), error);
    if (root == nullptr) {
        std::fprintf(out, "JSON file for KestroveGameAPI couldn't be parsed:\n%s\n", error);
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
    std::fprintf(out, "ok %zu %zu %zu %zu\n", language["Actions"].size(),
                 language["Conditions"].size(), language["Expressions"].size(),
                 language["Properties"].size());
    return 0;
}

}  // namespace host
