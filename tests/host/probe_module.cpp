// A module of the runtime's shape that does only what the stand-in runtime's
// own tests need to see: it counts the frames it is given, generates an
// answer's condition at the frame after action 0 asked for one (and, like the
// real object, a second condition while the runtime evaluates the first), and
// lets nothing of an instance be touched once an event has destroyed it.
// Unlike the real module it survives destruction from inside its own events,
// so scripts can play that against it.
#include <cstring>
#include <string_view>

#include "platform/resources.h"
#include "sdk/exports.h"

namespace {

// The definition document, as the module's resource "EDIF" 102.
constexpr std::string_view kDocument =
    "//1\n"
    R"({"Identifier":"PRBE","UK English":{)"
    R"("Conditions":[{"Description":"Answer came","Parameters":[]},)"
    R"({"Description":"Any answer","Parameters":[]}],)"
    R"("Actions":[{"Description":"Answer at the next frame","Parameters":[]}],)"
    R"("Expressions":[{"Description":"Frames run","Parameters":[]}],)"
    R"("Properties":[]}})";

constexpr int kAnswer = 0;
constexpr int kAnyAnswer = 1;

struct Instance {
    int frames = 0;
    bool answerAsked = false;
};

Instance* InstanceOf(fusion::ObjectRecord* object) {
    return static_cast<Instance*>(object->extension);
}

std::intptr_t FUSION_API AskForAnswer(fusion::ObjectRecord* object, std::intptr_t, std::intptr_t) {
    InstanceOf(object)->answerAsked = true;
    return 0;
}

// As the real object does with its "any request finished" condition.
std::intptr_t FUSION_API AnswerCame(fusion::ObjectRecord* object, std::intptr_t, std::intptr_t) {
    object->runHeader->generateEvent(object, kAnyAnswer, 0);
    return 1;
}

std::intptr_t FUSION_API AnyAnswer(fusion::ObjectRecord*, std::intptr_t, std::intptr_t) {
    return 1;
}

std::intptr_t FUSION_API FramesRun(fusion::ObjectRecord* object, std::intptr_t) {
    object->resultFlags = 0;
    return InstanceOf(object)->frames;
}

fusion::ActionRoutine actions[] = {&AskForAnswer};
fusion::ConditionRoutine conditions[] = {&AnswerCame, &AnyAnswer};
fusion::ExpressionRoutine expressions[] = {&FramesRun};
const WideChar* dependencies[] = {nullptr};

}  // namespace

extern "C" const EmbeddedResource kestroveEmbeddedResources[] = {
    {"EDIF", 102, reinterpret_cast<const unsigned char*>(kDocument.data()), kDocument.size()}};
extern "C" const std::size_t kestroveEmbeddedResourceCount = 1;

KESTROVE_EXPORT int FUSION_API DllMain(void*, std::uint32_t, void*) {
    return 1;
}
KESTROVE_EXPORT int FUSION_API Initialize(fusion::ModuleInterface*, int) {
    return 0;
}
KESTROVE_EXPORT int FUSION_API Free(fusion::ModuleInterface*) {
    return 0;
}
KESTROVE_EXPORT int FUSION_API LoadObject(fusion::ModuleInterface*, const WideChar*,
                                          fusion::EditData*, int) {
    return 0;
}
KESTROVE_EXPORT void FUSION_API UnloadObject(fusion::ModuleInterface*, fusion::EditData*, int) {}
KESTROVE_EXPORT std::uint32_t FUSION_API GetInfos(int) {
    return 0;
}
KESTROVE_EXPORT std::int16_t FUSION_API GetRunObjectInfos(fusion::ModuleInterface*,
                                                          fusion::RunObjectInfos* infos) {
    infos->conditions = conditions;
    infos->actions = actions;
    infos->expressions = expressions;
    infos->numConditions = 2;
    infos->numActions = 1;
    infos->numExpressions = 1;
    std::memcpy(infos->identifier, "PRBE", 4);
    return 1;
}
KESTROVE_EXPORT const WideChar** FUSION_API GetDependencies() {
    return dependencies;
}
KESTROVE_EXPORT std::uint16_t FUSION_API GetRunObjectDataSize(fusion::RunHeader*,
                                                              fusion::EditData*) {
    return sizeof(fusion::ObjectRecord);
}
KESTROVE_EXPORT std::int16_t FUSION_API CreateRunObject(fusion::ObjectRecord* object,
                                                        fusion::EditData*, void*) {
    object->extension = new Instance;
    return 0;
}
KESTROVE_EXPORT std::int16_t FUSION_API DestroyRunObject(fusion::ObjectRecord* object,
                                                         std::int32_t) {
    delete InstanceOf(object);
    object->extension = nullptr;
    return 0;
}
KESTROVE_EXPORT std::int16_t FUSION_API HandleRunObject(fusion::ObjectRecord* object) {
    Instance* self = InstanceOf(object);
    if (self == nullptr) {
        return 0;
    }
    ++self->frames;
    if (self->answerAsked) {
        self->answerAsked = false;
        // The events may destroy the instance: nothing of it is used afterwards.
        object->runHeader->generateEvent(object, kAnswer, 0);
    }
    return 0;
}
KESTROVE_EXPORT std::int16_t FUSION_API PauseRunObject(fusion::ObjectRecord*) {
    return 0;
}
KESTROVE_EXPORT std::int16_t FUSION_API ContinueRunObject(fusion::ObjectRecord*) {
    return 0;
}
KESTROVE_EXPORT void DarkEdif_Invalid_Parameter(const wchar_t*, const wchar_t*, const wchar_t*,
                                                unsigned, std::uintptr_t) {}
