/*
 * Reads the shipped document and starts the fixture's chain: a runtime, a sandbox if documents are
 * given, then the module from the resulting path.
 */
#include "loaded_shipped_module.h"

#include <fstream>
#include <iterator>

namespace exports_test {

std::string ShippedDocument() {
    std::ifstream file(KESTROVE_DOCUMENT_PATH, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void ModuleFixture::Load(std::initializer_list<std::pair<std::string, std::string>> documents,
                         bool runtime25) {
    // Call TearDown before loading again: replacing the runtime would destroy the one a loaded
    // module was given by reference.
    runtime = std::make_unique<host::StandInRuntime>(runtime25);
    std::string path = KESTROVE_MODULE_PATH;
    if (documents.size() > 0) {
        sandbox = std::make_unique<host::ModuleSandbox>(path);
        for (const auto& [name, bytes] : documents) {
            sandbox->WriteFile(name, bytes);
        }
        path = sandbox->modulePath();
    }
    std::string error;
    module = host::LoadedModule::Load(path, *runtime, &error);
    ASSERT_NE(module, nullptr) << error;
}

}  // namespace exports_test
