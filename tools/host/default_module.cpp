/*
 * Finds the module to load when none was named, trying three places relative to the program's own
 * path: beside it, in a kit folder, then in the build tree. The first place that has the file
 * wins, and a failure names the places tried. More than one kit module is an error instead of a
 * choice, and the build tree is then not tried.
 */
#include "tools/host/default_module.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/utf8_path.h"

namespace host {
namespace {

namespace fs = std::filesystem;

constexpr char kModuleName[] = "KestroveGameAPI.mfx";
constexpr char kKitFolderPrefix[] = "local-module";

// A path that cannot be examined counts as no file, so the search goes on to the next place.
bool IsFile(const fs::path& path) {
    std::error_code ignored;
    return fs::is_regular_file(path, ignored);
}

// The module of each kit folder beside the program, in name order.
std::vector<fs::path> KitModules(const fs::path& folder) {
    std::vector<fs::path> modules;
    std::error_code error;
    // A folder that cannot be opened gives an empty list, and an error on the way ends the loop
    // with the modules found so far.
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = platform::PathUtf8(entry->path().filename());
        const fs::path module = entry->path() / "Data" / "Runtime" / kModuleName;
        if (name.starts_with(kKitFolderPrefix) && IsFile(module)) {
            modules.push_back(module);
        }
    }
    // Directory order is unspecified; sorting keeps the list in the error message the same from
    // run to run.
    std::sort(modules.begin(), modules.end());
    return modules;
}

}  // namespace

// Tells the user the search order of DefaultModulePath, so the two must change together.
const char* const kDefaultModuleRule =
    "Without --module, the module is KestroveGameAPI.mfx beside this program; else, in the "
    "developer kit, Data/Runtime/KestroveGameAPI.mfx of the local-module folder beside it; "
    "else, in a build tree, ../../module/KestroveGameAPI.mfx from this program's folder.";

platform::Outcome<std::string> DefaultModulePath(const std::string& programPath) {
    const fs::path folder = platform::Utf8Path(programPath).parent_path();
    const fs::path beside = folder / kModuleName;
    if (IsFile(beside)) {
        return platform::PathUtf8(beside);
    }
    const std::vector<fs::path> kit = KitModules(folder);
    if (kit.size() == 1) {
        return platform::PathUtf8(kit.front());
    }
    if (kit.size() > 1) {
        std::string names;
        for (const fs::path& module : kit) {
            names += (names.empty() ? "" : ", ") + platform::PathUtf8(module);
        }
        return platform::Fail("more than one module of the kit beside this program (" + names +
                              "): name the one to load with --module");
    }
    // Resolves the dots in the text alone, for readable messages: from /b/tools/host it gives
    // /b/module/KestroveGameAPI.mfx.
    const fs::path built = (folder / ".." / ".." / "module" / kModuleName).lexically_normal();
    if (IsFile(built)) {
        return platform::PathUtf8(built);
    }
    return platform::Fail("no module named with --module, and none found: not " +
                          platform::PathUtf8(beside) + ", nor Data/Runtime/" + kModuleName +
                          " in a " + kKitFolderPrefix + " folder beside it, nor " +
                          platform::PathUtf8(built));
}

}  // namespace host
