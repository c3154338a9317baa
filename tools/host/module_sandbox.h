// A private copy of the module in a fresh directory, with whatever documents
// a run needs beside it. The module looks for its definition document next
// to itself first, so one build meets any document this way.
#pragma once

#include <string>

namespace host {

class ModuleSandbox {
public:
    // Copies the module at `modulePath` into a new directory as
    // KestroveGameAPI.mfx. Throws std::runtime_error when it cannot.
    explicit ModuleSandbox(const std::string& modulePath);
    // Removes the directory and everything in it.
    ~ModuleSandbox();
    ModuleSandbox(const ModuleSandbox&) = delete;
    ModuleSandbox& operator=(const ModuleSandbox&) = delete;

    // Writes `bytes` to `name` inside the directory (a relative path; its
    // directories are made).
    void WriteFile(const std::string& name, const std::string& bytes) const;
    const std::string& directory() const { return directory_; }
    const std::string& modulePath() const { return modulePath_; }

private:
    std::string directory_;
    std::string modulePath_;
};

}  // namespace host
