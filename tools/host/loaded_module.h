// The module loaded the way the runtime loads it: opened by path, its fifteen
// exports resolved by name and driven in the runtime's order, with actions,
// conditions and expressions called through the routine lists it hands over.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "platform/dynamic_library.h"
#include "platform/text.h"
#include "sdk/exports.h"
#include "tools/host/edit_data.h"
#include "tools/host/stand_in_runtime.h"

namespace host {

struct ModuleExports {
    fusion::DllMainFn DllMain = nullptr;
    fusion::InitializeFn Initialize = nullptr;
    fusion::FreeFn Free = nullptr;
    fusion::LoadObjectFn LoadObject = nullptr;
    fusion::UnloadObjectFn UnloadObject = nullptr;
    fusion::GetInfosFn GetInfos = nullptr;
    fusion::GetRunObjectInfosFn GetRunObjectInfos = nullptr;
    fusion::GetDependenciesFn GetDependencies = nullptr;
    fusion::GetRunObjectDataSizeFn GetRunObjectDataSize = nullptr;
    fusion::CreateRunObjectFn CreateRunObject = nullptr;
    fusion::DestroyRunObjectFn DestroyRunObject = nullptr;
    fusion::HandleRunObjectFn HandleRunObject = nullptr;
    fusion::PauseRunObjectFn PauseRunObject = nullptr;
    fusion::ContinueRunObjectFn ContinueRunObject = nullptr;
    fusion::InvalidParameterFn DarkEdif_Invalid_Parameter = nullptr;
};

// An expression's result with the result flags the module set.
struct ExpressionResult {
    std::intptr_t raw = 0;
    std::uint16_t flags = 0;
    WideString text;  // a copy of the string result, taken before the runtime frees it

    bool isText() const { return (flags & fusion::kResultString) != 0; }
    bool isFloat() const { return (flags & fusion::kResultFloat) != 0; }
    std::int32_t integer() const { return static_cast<std::int32_t>(raw); }
    float real() const;
    std::string utf8() const;  // the text as UTF-8
};

class LoadedModule {
public:
    // Opens the module at `path` (UTF-8) and resolves every export; null with
    // a message in `error` when the file does not load or an export is
    // missing. `runtime` must outlive the module.
    static std::unique_ptr<LoadedModule> Load(const std::string& path, StandInRuntime& runtime,
                                              std::string* error);
    // Destroys the remaining instances, tells the module the frame is over
    // (UnloadObject, Free) and unloads it.
    ~LoadedModule();
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    const ModuleExports& exports() const { return exports_; }
    StandInRuntime& runtime() { return runtime_; }
    const std::string& path() const { return path_; }
    const platform::DynamicLibrary& library() const { return *library_; }

    // DllMain (process attach), Initialize, then, when it succeeded,
    // GetInfos, GetRunObjectInfos, GetDependencies and LoadObject. Returns
    // Initialize's result.
    int Start();
    bool started() const { return started_; }
    const fusion::RunObjectInfos& infos() const { return infos_; }
    const std::vector<WideString>& dependencies() const { return dependencies_; }

    // A new instance: GetRunObjectDataSize, a fresh object record and
    // CreateRunObject with `editData` (kept alive as long as the module).
    fusion::ObjectRecord* CreateInstance(const std::vector<std::uint8_t>& editData);
    // The shipped object's properties.
    fusion::ObjectRecord* CreateInstance(const std::string& gameId, const std::string& privateKey);
    std::int16_t HandleFrame(fusion::ObjectRecord* object);
    // DestroyRunObject, after which the runtime counts the object as destroyed.
    void DestroyInstance(fusion::ObjectRecord* object);

    // Calls through the routine lists, with the parameters in the runtime's
    // form: at most two parameters, neither a float, go as the two call
    // arguments; every parameter is also readable through the parameter
    // routine. A number outside a list uses the list's first routine, which is
    // the same routine.
    void Action(fusion::ObjectRecord* object, int number,
                const std::vector<ParamValue>& params = {});
    std::intptr_t Condition(fusion::ObjectRecord* object, int number,
                            const std::vector<ParamValue>& params = {});
    ExpressionResult Expression(fusion::ObjectRecord* object, int number,
                                const std::vector<ParamValue>& params = {});

private:
    LoadedModule(std::unique_ptr<platform::DynamicLibrary> library, StandInRuntime& runtime,
                 std::string path);
    std::intptr_t CallActionOrCondition(fusion::ActionRoutine* routines, std::uint16_t count,
                                        fusion::ObjectRecord* object, int number,
                                        const std::vector<ParamValue>& params);

    std::unique_ptr<platform::DynamicLibrary> library_;
    StandInRuntime& runtime_;
    std::string path_;
    ModuleExports exports_;
    bool started_ = false;
    fusion::RunObjectInfos infos_{};
    std::vector<WideString> dependencies_;
    std::list<std::vector<std::uint8_t>> editData_;  // stable addresses
    std::vector<fusion::ObjectRecord*> instances_;
};

}  // namespace host
