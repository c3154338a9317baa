// kestrove-host: the stand-in runtime as a program. Each subcommand is one job.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "platform/platform.h"
#include "tools/host/check_document.h"
#include "tools/host/module_info_report.h"
#include "tools/host/script_output.h"
#include "tools/host/script_player.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: kestrove-host [--module PATH] [--trace] SCRIPT\n"
                 "       kestrove-host info [--module PATH] [ARGS...]\n"
                 "       kestrove-host check-document FILE\n"
                 "The module defaults to ../../module/KestroveGameAPI.mfx from this program's\n"
                 "directory (where the build puts it). ARGS after info are not read by the host;\n"
                 "the module sees them on the process's command line.\n");
    return 2;
}

// Where the build tree puts the module, seen from tools/host/ of the same tree.
std::string DefaultModulePath() {
    const std::filesystem::path program(platform::WideToUtf8(platform::ExecutablePath()));
    return (program.parent_path() / ".." / ".." / "module" / "KestroveGameAPI.mfx")
        .lexically_normal()
        .string();
}

int Play(int argc, char** argv) {
    host::PlayOptions options;
    options.modulePath = DefaultModulePath();
    const char* scriptPath = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--module") == 0 && i + 1 < argc) {
            options.modulePath = argv[++i];
        } else if (std::strcmp(argv[i], "--trace") == 0) {
            options.trace = true;
        } else if (scriptPath == nullptr && argv[i][0] != '-') {
            scriptPath = argv[i];
        } else {
            return Usage();
        }
    }
    if (scriptPath == nullptr) {
        return Usage();
    }
    std::ifstream file(scriptPath, std::ios::binary);
    if (!file) {
        host::JsonLine().Text("error", std::string("cannot read ") + scriptPath).WriteTo(stdout);
        return 1;
    }
    const std::string script((std::istreambuf_iterator<char>(file)),
                             std::istreambuf_iterator<char>());
    return host::PlayScript(script, options, stdout);
}

int Info(int argc, char** argv) {
    std::string modulePath = DefaultModulePath();
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--module") == 0 && i + 1 < argc) {
            modulePath = argv[++i];
        }
    }
    return host::ReportModuleInfo(modulePath, stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return Usage();
    }
    const std::string command = argv[1];
    if (command == "check-document") {
        return argc == 3 ? host::CheckDocument(argv[2], stdout) : Usage();
    }
    if (command == "info") {
        return Info(argc, argv);
    }
    return Play(argc, argv);
}
