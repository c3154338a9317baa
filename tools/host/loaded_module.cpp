#include "tools/host/loaded_module.h"

#include <algorithm>
#include <bit>
#include <type_traits>

#include "platform/text_conversion.h"

namespace host {
namespace {

constexpr std::uint32_t kProcessAttach = 1;
constexpr int kInfoInterfaceVersion = 0;

// CallActionOrCondition takes both lists as ActionRoutine pointers, which holds only while the two
// types are the same.
static_assert(std::is_same_v<fusion::ActionRoutine, fusion::ConditionRoutine>,
              "actions and conditions are called alike");

// Adds a name that is not found to `missing` instead of stopping, so one message can list them
// all, as in "Free, GetInfos".
template <typename Function>
bool Resolve(const platform::DynamicLibrary& library, const char* name, Function* function,
             std::string* missing) {
    *function = reinterpret_cast<Function>(library.Symbol(name));
    if (*function == nullptr) {
        if (!missing->empty()) {
            *missing += ", ";
        }
        *missing += name;
    }
    return *function != nullptr;
}

// Whether the runtime passes the values as call arguments: its rule looks at
// the parameters' types, which the values carry here.
bool PassesDirectly(const std::vector<ParamValue>& params) {
    // Two integers go directly; three integers, or an integer and a float, do not.
    return params.size() <= 2 &&
           std::none_of(params.begin(), params.end(),
                        [](const ParamValue& v) { return std::holds_alternative<float>(v); });
}

}  // namespace

// The float travels as its bit pattern in the low 32 bits of raw, so it is reinterpreted, not
// converted: 0x3F800000 is 1.0.
float ExpressionResult::real() const {
    return std::bit_cast<float>(static_cast<std::uint32_t>(raw));
}

std::string ExpressionResult::utf8() const {
    return platform::WideToUtf8(text);
}

std::unique_ptr<LoadedModule> LoadedModule::Load(const std::string& path, StandInRuntime& runtime,
                                                 std::string* error) {
    std::unique_ptr<platform::DynamicLibrary> library = platform::DynamicLibrary::Open(path, error);
    if (library == nullptr) {
        return nullptr;
    }
    ModuleExports exports;
    std::string missing;
    const platform::DynamicLibrary& lib = *library;
    Resolve(lib, "DllMain", &exports.DllMain, &missing);
    Resolve(lib, "Initialize", &exports.Initialize, &missing);
    Resolve(lib, "Free", &exports.Free, &missing);
    Resolve(lib, "LoadObject", &exports.LoadObject, &missing);
    Resolve(lib, "UnloadObject", &exports.UnloadObject, &missing);
    Resolve(lib, "GetInfos", &exports.GetInfos, &missing);
    Resolve(lib, "GetRunObjectInfos", &exports.GetRunObjectInfos, &missing);
    Resolve(lib, "GetDependencies", &exports.GetDependencies, &missing);
    Resolve(lib, "GetRunObjectDataSize", &exports.GetRunObjectDataSize, &missing);
    Resolve(lib, "CreateRunObject", &exports.CreateRunObject, &missing);
    Resolve(lib, "DestroyRunObject", &exports.DestroyRunObject, &missing);
    Resolve(lib, "HandleRunObject", &exports.HandleRunObject, &missing);
    Resolve(lib, "PauseRunObject", &exports.PauseRunObject, &missing);
    Resolve(lib, "ContinueRunObject", &exports.ContinueRunObject, &missing);
    Resolve(lib, "DarkEdif_Invalid_Parameter", &exports.DarkEdif_Invalid_Parameter, &missing);
    // Returning here lets the unique_ptr close the library again; no function of the module's
    // exports has been called yet.
    if (!missing.empty()) {
        if (error != nullptr) {
            *error = path + " does not export " + missing;
        }
        return nullptr;
    }
    // The constructor is private, so make_unique cannot reach it. Moving the pointer leaves the
    // library itself in place.
    std::unique_ptr<LoadedModule> module(new LoadedModule(std::move(library), runtime, path));
    module->exports_ = exports;
    LoadedModule* self = module.get();
    // The runtime keeps a bare pointer to this module, valid because the object stays at its
    // address and the destructor takes the evaluator away.
    runtime.SetConditionEvaluator([self](fusion::ObjectRecord* object, int condition) {
        return self->Condition(object, condition);
    });
    return module;
}

LoadedModule::LoadedModule(std::unique_ptr<platform::DynamicLibrary> library,
                           StandInRuntime& runtime, std::string path)
    : library_(std::move(library)), runtime_(runtime), path_(std::move(path)) {}

// Instances go first, while the module is still initialised, and library_ is closed only after
// this body, so the exports can be called throughout. The evaluator is removed last, which leaves
// conditions answerable while instances are being destroyed.
LoadedModule::~LoadedModule() {
    for (fusion::ObjectRecord* object : instances_) {
        exports_.DestroyRunObject(object, 0);
        runtime_.ObjectDestroyed(object);
    }
    // False when Start was not called or Initialize failed; UnloadObject and Free are then left
    // out, as there is nothing to pair them with.
    if (started_) {
        exports_.UnloadObject(runtime_.moduleInterface(), nullptr, 0);
        exports_.Free(runtime_.moduleInterface());
    }
    runtime_.SetConditionEvaluator(nullptr);
}

int LoadedModule::Start() {
    exports_.DllMain(library_->handle(), kProcessAttach, nullptr);
    const int result = exports_.Initialize(runtime_.moduleInterface(), 0);
    // Anything but zero is a failure. infos_ then stays zeroed, so the routine lists are null and
    // calls through them return an empty result.
    if (result != 0) {
        return result;
    }
    exports_.GetInfos(kInfoInterfaceVersion);
    // Fills the routine lists and their counts, which every later action, condition and expression
    // call depends on.
    exports_.GetRunObjectInfos(runtime_.moduleInterface(), &infos_);
    // Keeps a repeated Start from listing the dependencies twice.
    dependencies_.clear();
    // The list ends at a null entry, and a null list means no dependencies. The names are copied,
    // so they do not depend on the module's memory.
    if (const WideChar** list = exports_.GetDependencies()) {
        for (; *list != nullptr; ++list) {
            dependencies_.emplace_back(*list);
        }
    }
    const WideString fileName = platform::Utf8ToWide(path_);
    exports_.LoadObject(runtime_.moduleInterface(), fileName.c_str(), nullptr, 0);
    // Set only after LoadObject, so that the destructor's UnloadObject and Free answer calls that
    // were really made.
    started_ = true;
    return result;
}

fusion::ObjectRecord* LoadedModule::CreateInstance(const std::vector<std::uint8_t>& editData) {
    exports_.GetRunObjectDataSize(runtime_.runHeader(), nullptr);
    // The module is given a pointer into this copy, not into the caller's vector. A std::list does
    // not move its elements when more are added, so earlier instances' blocks stay where they are.
    std::vector<std::uint8_t>& kept = editData_.emplace_back(editData);
    fusion::ObjectRecord* object = runtime_.NewObjectRecord();
    exports_.CreateRunObject(object, reinterpret_cast<fusion::EditData*>(kept.data()), nullptr);
    instances_.push_back(object);
    return object;
}

fusion::ObjectRecord* LoadedModule::CreateInstance(const std::string& gameId,
                                                   const std::string& privateKey) {
    return CreateInstance(BuildEditData(gameId, privateKey));
}

std::int16_t LoadedModule::HandleFrame(fusion::ObjectRecord* object) {
    return exports_.HandleRunObject(object);
}

void LoadedModule::DestroyInstance(fusion::ObjectRecord* object) {
    exports_.DestroyRunObject(object, 0);
    runtime_.ObjectDestroyed(object);
    // Without this the destructor would pass the same object to DestroyRunObject again.
    instances_.erase(std::remove(instances_.begin(), instances_.end(), object), instances_.end());
}

std::intptr_t LoadedModule::CallActionOrCondition(fusion::ActionRoutine* routines,
                                                  std::uint16_t count, fusion::ObjectRecord* object,
                                                  int number,
                                                  const std::vector<ParamValue>& params) {
    // No list, as before a successful Start: nothing is prepared and the call counts as 0.
    if (routines == nullptr) {
        return 0;
    }
    // Must precede PreparedRaw, which reads back what is laid out here for this object.
    runtime_.PrepareParams(object, params);
    std::intptr_t first = 0;
    std::intptr_t second = 0;
    // Otherwise both arguments stay 0 and the routine has to fetch its values through the
    // parameter routine.
    if (PassesDirectly(params)) {
        first = runtime_.PreparedRaw(object, 0);
        second = runtime_.PreparedRaw(object, 1);
    }
    // Keeps the number asked for even when the first routine stands in. With a count of 3, number
    // 7 calls routines[0] with calledNumber 7, so a shared routine can still tell which one is
    // meant.
    object->calledNumber = number;
    const fusion::ActionRoutine routine =
        number >= 0 && number < count ? routines[number] : routines[0];
    return routine != nullptr ? routine(object, first, second) : 0;
}

// The routine's return value is dropped, since an action has no result.
void LoadedModule::Action(fusion::ObjectRecord* object, int number,
                          const std::vector<ParamValue>& params) {
    CallActionOrCondition(infos_.actions, infos_.numActions, object, number, params);
}

// Also reached from the runtime's evaluator, which passes no parameters.
std::intptr_t LoadedModule::Condition(fusion::ObjectRecord* object, int number,
                                      const std::vector<ParamValue>& params) {
    return CallActionOrCondition(infos_.conditions, infos_.numConditions, object, number, params);
}

ExpressionResult LoadedModule::Expression(fusion::ObjectRecord* object, int number,
                                          const std::vector<ParamValue>& params) {
    ExpressionResult result;
    if (infos_.expressions == nullptr) {
        return result;
    }
    // The runtime is done with the previous expression's text once it
    // evaluates the next one.
    runtime_.ReleaseExpressionStrings();
    runtime_.PrepareExpressionParams(params);
    object->calledNumber = number;
    // Cleared before the call, so flags left by an earlier expression cannot mislabel this result.
    object->resultFlags = 0;
    const fusion::ExpressionRoutine routine = number >= 0 && number < infos_.numExpressions
                                                  ? infos_.expressions[number]
                                                  : infos_.expressions[0];
    if (routine == nullptr) {
        return result;
    }
    // The second argument is 0 here; unlike actions and conditions, expressions get none of their
    // values as call arguments.
    result.raw = routine(object, 0);
    result.flags = object->resultFlags;
    // For text, raw is a pointer to the string. It is copied now because the next Expression call
    // releases it; afterwards use `text`, not raw. A null pointer leaves the text empty.
    if (result.isText() && result.raw != 0) {
        result.text = reinterpret_cast<const WideChar*>(result.raw);
    }
    return result;
}

}  // namespace host
