/*
 * Starts a module just far enough to question it, collects its answers as JSON values and writes
 * them together at the end, so a failed load or start leaves no partial report. Both failures end
 * in Fail, which puts the message boxes held by the shared ObservationLog before the error.
 * ModuleBuildInfo needs only a loaded library, not a started module.
 */
#include "tools/host/module_info_report.h"

#include <cstdint>
#include <memory>

#include "platform/text_conversion.h"
#include "tools/host/loaded_module.h"
#include "tools/host/observation.h"
#include "tools/host/script_output.h"
#include "tools/host/stand_in_runtime.h"

namespace host {
namespace {

constexpr int kLastInfoQuery = 8;

int Fail(const std::string& message, std::FILE* out) {
    for (const auto& [caption, text] : ObservationLog::Boxes()) {
        WriteLine(out, {{"box", caption}, {"text", text}});
    }
    WriteLine(out, {{"error", message}});
    return 1;
}

}  // namespace

JsonValue ModuleBuildInfo(const platform::DynamicLibrary& library) {
    // The cast is unchecked, so the export must really have the BuildInfoFn signature.
    const auto buildInfo =
        reinterpret_cast<module_build::BuildInfoFn>(library.Symbol(module_build::kBuildInfoExport));
    if (buildInfo == nullptr) {
        return nullptr;
    }
    // The last argument turns exceptions off: malformed text gives a discarded value, which
    // becomes JSON null below.
    JsonValue info = JsonValue::parse(buildInfo(), nullptr, false);
    return info.is_discarded() ? JsonValue(nullptr) : info;
}

int ReportModuleInfo(const std::string& modulePath, std::FILE* out) {
    // Declared before the module, so it is destroyed after it.
    StandInRuntime runtime;
    std::string error;
    std::unique_ptr<LoadedModule> module = LoadedModule::Load(modulePath, runtime, &error);
    if (module == nullptr) {
        return Fail(error, out);
    }
    const int initialized = module->Start();
    if (initialized != 0) {
        // Destroying the module first lets Fail also report boxes recorded while it goes away.
        module.reset();
        return Fail("the module's Initialize returned " + std::to_string(initialized), out);
    }
    const fusion::RunObjectInfos& infos = module->infos();
    const JsonValue objectInfos = {
        {"conditions", infos.numConditions},
        {"actions", infos.numActions},
        {"expressions", infos.numExpressions},
        {"editDataSize", infos.editDataSize},
        // A copy: the packed record's 32-bit member may sit at an odd address.
        {"options", std::uint32_t{infos.options}},
        {"priority", infos.priority},
        {"editPreferences", infos.editPrefs},
        {"identifier", std::string(infos.identifier, sizeof infos.identifier)},
        {"version", infos.version}};
    JsonValue queries = JsonValue::object();
    for (int query = 0; query <= kLastInfoQuery; ++query) {
        queries[std::to_string(query)] = module->exports().GetInfos(query);
    }
    // Starts as an explicit array, so a module without dependencies reports [] and not null.
    JsonValue dependencies = JsonValue::array();
    for (const WideString& dependency : module->dependencies()) {
        dependencies.push_back(platform::WideToUtf8(dependency));
    }
    WriteLine(out, {{"build", ModuleBuildInfo(module->library())},
                    {"runObjectInfos", objectInfos},
                    {"infos", queries},
                    {"dependencies", dependencies}});
    return 0;
}

}  // namespace host
