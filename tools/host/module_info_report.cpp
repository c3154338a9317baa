#include "tools/host/module_info_report.h"

#include <memory>

#include "platform/platform.h"
#include "tools/host/loaded_module.h"
#include "tools/host/observation.h"
#include "tools/host/script_output.h"
#include "tools/host/stand_in_runtime.h"

namespace host {
namespace {

constexpr int kLastInfoQuery = 8;

int Fail(const std::string& message, std::FILE* out) {
    for (const auto& [caption, text] : ObservationLog::Boxes()) {
        JsonLine().Text("box", caption).Text("text", text).WriteTo(out);
    }
    JsonLine().Text("error", message).WriteTo(out);
    return 1;
}

}  // namespace

int ReportModuleInfo(const std::string& modulePath, std::FILE* out) {
    StandInRuntime runtime;
    std::string error;
    std::unique_ptr<LoadedModule> module = LoadedModule::Load(modulePath, runtime, &error);
    if (module == nullptr) {
        return Fail(error, out);
    }
    const int initialized = module->Start();
    if (initialized != 0) {
        module.reset();
        return Fail("the module's Initialize returned " + std::to_string(initialized), out);
    }
    const fusion::RunObjectInfos& infos = module->infos();
    const std::string objectInfos =
        JsonLine()
            .Integer("conditions", infos.numConditions)
            .Integer("actions", infos.numActions)
            .Integer("expressions", infos.numExpressions)
            .Integer("editDataSize", infos.editDataSize)
            .Integer("options", infos.options)
            .Integer("priority", infos.priority)
            .Integer("editPreferences", infos.editPrefs)
            .Text("identifier", std::string(infos.identifier, sizeof infos.identifier))
            .Integer("version", infos.version)
            .str();
    JsonLine queries;
    for (int query = 0; query <= kLastInfoQuery; ++query) {
        queries.Integer(std::to_string(query), module->exports().GetInfos(query));
    }
    std::string dependencies = "[";
    for (const WideString& dependency : module->dependencies()) {
        dependencies += dependencies.size() > 1 ? ", " : "";
        dependencies += JsonString(platform::WideToUtf8(dependency));
    }
    dependencies += "]";
    JsonLine()
        .Raw("runObjectInfos", objectInfos)
        .Raw("infos", queries.str())
        .Raw("dependencies", dependencies)
        .WriteTo(out);
    return 0;
}

}  // namespace host
