/*
 * Inspects the two places where a Fusion folder keeps the module, prints a line for each, and then
 * draws one verdict and exit status from both. ReadInstalled turns a missing file, a failed load
 * or absent build information into Build::Unknown with the reason as its description, so one bad
 * copy does not stop the report on the other. CheckInstall decides by the build values alone; the
 * descriptions are only printed.
 */
#include "tools/host/check_install.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/dynamic_library.h"
#include "platform/utf8_path.h"
#include "tools/host/module_info_report.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// Unknown covers every case in which the build could not be established, a missing file included.
enum class Build { Release, Local, Unknown };

// The build starts as Unknown, so the early returns of ReadInstalled need to set only the
// description.
struct Installed {
    std::string name;  // relative to the Fusion folder
    Build build = Build::Unknown;
    std::string description;
};

// The build of the module at `relative` under `folder`, from its
// KestroveBuildInfo. Loading runs only what the system runs when it loads a
// library (the module's start-up); no export of the runtime's is called.
Installed ReadInstalled(const fs::path& folder, const fs::path& relative) {
    Installed installed;
    installed.name = platform::PathUtf8(relative);
    const fs::path path = folder / relative;
    // With an error code the file queries report failure as false instead of throwing, so a path
    // that cannot be examined ends up as an unknown build.
    std::error_code error;
    if (!fs::is_regular_file(path, error)) {
        installed.description = fs::exists(path, error) ? "not a file" : "not there";
        return installed;
    }
    std::string loadError;
    const std::unique_ptr<platform::DynamicLibrary> library =
        platform::DynamicLibrary::Open(platform::PathUtf8(path), &loadError);
    if (library == nullptr) {
        installed.description = loadError;
        return installed;
    }
    const JsonValue info = ModuleBuildInfo(*library);
    // Gives null for an absent member and also when the information is no object at all, so the
    // one type test below catches both.
    const auto member = [&info](const char* key) {
        return info.is_object() ? info.value(key, JsonValue()) : JsonValue();
    };
    const JsonValue version = member("version");
    const JsonValue address = member("baseUrl");
    const JsonValue local = member("local");
    // All three types are checked before any get, which would throw on a value of another type.
    if (!version.is_string() || !address.is_string() || !local.is_boolean()) {
        installed.description =
            "a module that does not say which build it is (no build information of this kind)";
        return installed;
    }
    installed.build = local.get<bool>() ? Build::Local : Build::Release;
    installed.description =
        std::string(local.get<bool>() ? "a LOCAL build " : "the release build ") +
        version.get<std::string>() + ", for " + address.get<std::string>();
    return installed;
}

}  // namespace

int CheckInstall(const std::string& fusionFolder, std::FILE* out) {
    const fs::path folder = platform::Utf8Path(fusionFolder);
    const fs::path module = "KestroveGameAPI.mfx";
    // Both copies are read before anything is printed. The names shown are these relative paths,
    // and the folder itself appears in the closing message.
    const Installed copies[] = {ReadInstalled(folder, fs::path("Extensions") / module),
                                ReadInstalled(folder, fs::path("Data") / "Runtime" / module)};
    bool local = false;
    bool unknown = false;
    for (const Installed& copy : copies) {
        std::fprintf(out, "%s: %s\n", copy.name.c_str(), copy.description.c_str());
        local = local || copy.build == Build::Local;
        unknown = unknown || copy.build == Build::Unknown;
    }
    // Tested before unknown because it is the more specific finding: with one local copy and one
    // missing, only the warning about the local build is printed. The status is 1 either way.
    if (local) {
        std::fprintf(out,
                     "warning: a build for a local service is installed in %s; a game built "
                     "now would not talk to the public Kestrove service. Copy the release "
                     "archive's Extensions and Data folders into it before you build the game "
                     "for players.\n",
                     fusionFolder.c_str());
        return 1;
    }
    if (unknown) {
        std::fprintf(out,
                     "warning: the release build is not installed in both places of %s; unpack "
                     "the release archive into it.\n",
                     fusionFolder.c_str());
        return 1;
    }
    // Reached only when both copies are Build::Release, as the other two values have returned
    // above.
    std::fprintf(out, "ok: the release build is installed in both places of %s.\n",
                 fusionFolder.c_str());
    return 0;
}

}  // namespace host
