/*
 * Makes a fresh temporary directory, copies the module into it and deletes the whole directory
 * when the object goes. Paths are held as UTF-8 strings and turned back into filesystem paths for
 * each operation.
 */
#include "tools/host/module_sandbox.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <system_error>

#include "platform/utf8_path.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// Unique among the processes of a parallel test run as well as within one.
fs::path NewDirectory() {
    static std::atomic<unsigned> counter{0};
    std::random_device entropy;
    const fs::path base = fs::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate = base / ("kestrove-sandbox-" + std::to_string(entropy()) + "-" +
                                           std::to_string(counter.fetch_add(1)));
        std::error_code error;
        // Creation itself is the test for a free name: it returns false if the directory exists,
        // so another process's directory is not taken over.
        if (fs::create_directory(candidate, error)) {
            return candidate;
        }
    }
    throw std::runtime_error("cannot make a sandbox directory in " + platform::PathUtf8(base));
}

}  // namespace

ModuleSandbox::ModuleSandbox(const std::string& modulePath) {
    const fs::path directory = NewDirectory();
    directory_ = platform::PathUtf8(directory);
    const fs::path copy = directory / "KestroveGameAPI.mfx";
    std::error_code error;
    fs::copy_file(platform::Utf8Path(modulePath), copy, error);
    // A constructor that throws gets no destructor call, so the new directory must be removed
    // here.
    if (error) {
        fs::remove_all(directory, error);
        throw std::runtime_error("cannot copy " + modulePath +
                                 " into the sandbox: " + error.message());
    }
    modulePath_ = platform::PathUtf8(copy);
}

ModuleSandbox::~ModuleSandbox() {
    std::error_code error;
    // The error_code form keeps a failed removal from throwing out of the destructor; files that
    // cannot be deleted stay behind.
    fs::remove_all(platform::Utf8Path(directory_), error);
}

void ModuleSandbox::WriteFile(const std::string& name, const std::string& bytes) const {
    // An absolute name would replace the sandbox directory in this join.
    const fs::path path = platform::Utf8Path(directory_) / platform::Utf8Path(name);
    fs::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file) {
        throw std::runtime_error("cannot write " + platform::PathUtf8(path));
    }
}

}  // namespace host
