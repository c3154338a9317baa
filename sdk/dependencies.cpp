/*
 * Turns the document's dependency names into an array of wide string pointers. Build collects the
 * texts and then points at them, and DependencyList keeps the one result for later calls.
 */
#include "sdk/dependencies.h"

#include <string>
#include <vector>

#include "platform/process.h"
#include "sdk/diagnostics.h"
#include "sdk/module_state.h"
#include "sdk/sdk.h"

namespace Edif {
namespace {

// `pointers` refers to the characters held in `texts`, so the texts must not change once the
// pointers are taken.
struct Dependencies {
    std::vector<WideString> texts;
    std::vector<const WideChar*> pointers;
};

// The document's file name as the runtime must ship it beside the module:
// the module's own name with the text after its last "." replaced by "json".
WideString DocumentFileName() {
    WideString name = platform::ModulePath();
    // The folders go first, so that a dot in a folder's name is not taken for the extension's.
    const std::size_t slash = name.find_last_of(WIDE("\\/"));
    if (slash != WideString::npos) {
        name.erase(0, slash + 1);
    }
    const std::size_t dot = name.find_last_of(WIDE('.'));
    if (dot == WideString::npos) {
        name += WIDE('.');
    } else {
        name.erase(dot + 1);
    }
    return name + WIDE("json");
}

Dependencies Build() {
    Dependencies built;
    if (documentFromDisk) {
        built.texts.push_back(DocumentFileName());
    }
    const json::Value& listed = sdk->Root()["Dependencies"];
    if (listed.is(json::Kind::Array)) {
        for (std::size_t i = 0; i < listed.size(); ++i) {
            built.texts.push_back(Utf8ToWide(listed[i].string()));
        }
    }
    // A separate pass, after the last text is added: a growing vector moves its strings, and a
    // short string may hold its characters inside itself, so earlier pointers would dangle.
    for (const WideString& text : built.texts) {
        built.pointers.push_back(text.c_str());
    }
    built.pointers.push_back(nullptr);
    return built;
}

}  // namespace

const WideChar* const* DependencyList() {
    static const WideChar* const kNone[] = {nullptr};
    // Tested before the static below is initialised, so a call without a document does not fix an
    // empty list for good.
    if (sdk == nullptr) {
        return kNone;
    }
    static const Dependencies list = Build();
    return list.pointers.data();
}

}  // namespace Edif
