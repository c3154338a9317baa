// The module's exported entry points: what the runtime calls to set the module
// up, learn what the object offers and create, run and destroy its instances.
// Each one catches everything: nothing may unwind into the runtime.
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/process.h"
#include "sdk/dependencies.h"
#include "sdk/diagnostics.h"
#include "sdk/document_loader.h"
#include "sdk/exports.h"
#include "sdk/extension_pointer.h"
#include "sdk/hosted_object.h"
#include "sdk/module_state.h"
#include "sdk/properties.h"
#include "sdk/sdk.h"

#ifdef _WIN32
#include <stdlib.h>  // _set_invalid_parameter_handler
#endif

namespace {

constexpr std::uint32_t kProcessAttach = 1;
constexpr std::uint8_t kHandlerPriority = 100;
constexpr std::uint16_t kObjectVersion = 1;

// The SDK object lives until the module unloads; destroying it here, rather
// than in a destructor function, keeps it ahead of the texts it may still use.
struct SdkAtUnload {
    ~SdkAtUnload() {
        delete Edif::sdk;
        Edif::sdk = nullptr;
    }
} sdkAtUnload;

std::uint32_t InfoFor(int which) {
    switch (which) {
        case 0:  // interface version
            return 0x0300;
        case 2:  // plug-in version
            return 0x0100;
        case 6:  // product
            return 2;
        case 7:  // build
            return 254;
        case 8:  // wide text
            return 1;
        default:
            return 0;
    }
}

void InstallInvalidParameterHandler() {
#ifdef _WIN32
    if (_get_invalid_parameter_handler() == nullptr) {
        _set_invalid_parameter_handler(&DarkEdif_Invalid_Parameter);
    }
#endif
}

}  // namespace

KESTROVE_EXPORT int FUSION_API DllMain(void* module, std::uint32_t reason, void*) {
    if (reason == kProcessAttach && Edif::moduleHandle == nullptr) {
        Edif::moduleHandle = module;
    }
    return 1;
}

KESTROVE_EXPORT int FUSION_API Initialize(fusion::ModuleInterface* moduleInterface, int) {
    try {
        std::memcpy(Edif::languageCode, "EN", sizeof Edif::languageCode);
        Edif::mainThreadId = platform::CurrentThreadId();
        if (moduleInterface != nullptr) {
            if (moduleInterface->version != nullptr) {
                Edif::runtimeIs25 = (moduleInterface->version() >> 16) == fusion::kVersion25;
            }
            Edif::ownerWindow = moduleInterface->mainWindow;
        }
        Edif::ChooseLanguage();
        InstallInvalidParameterHandler();
        return Edif::LoadDefinitionDocument(moduleInterface);
    } catch (...) {
        return -1;
    }
}

KESTROVE_EXPORT int FUSION_API Free(fusion::ModuleInterface*) {
    return 0;
}

KESTROVE_EXPORT int FUSION_API LoadObject(fusion::ModuleInterface* moduleInterface, const WideChar*,
                                          fusion::EditData*, int) {
    if (Edif::sdk != nullptr && moduleInterface != nullptr) {
        Edif::sdk->moduleInterface = moduleInterface;
        Edif::ownerWindow = moduleInterface->mainWindow;
    }
    return 0;
}

KESTROVE_EXPORT void FUSION_API UnloadObject(fusion::ModuleInterface*, fusion::EditData*, int) {}

KESTROVE_EXPORT std::uint32_t FUSION_API GetInfos(int which) {
    return InfoFor(which);
}

KESTROVE_EXPORT std::int16_t FUSION_API GetRunObjectInfos(fusion::ModuleInterface*,
                                                          fusion::RunObjectInfos* infos) {
    try {
        if (Edif::sdk == nullptr || infos == nullptr) {
            return 0;
        }
        const Edif::json::Value& language = Edif::sdk->CurrentLanguage();
        infos->conditions = Edif::sdk->conditionRoutines.data();
        infos->actions = Edif::sdk->actionRoutines.data();
        infos->expressions = Edif::sdk->expressionRoutines.data();
        infos->numConditions = static_cast<std::uint16_t>(language["Conditions"].size());
        infos->numActions = static_cast<std::uint16_t>(language["Actions"].size());
        infos->numExpressions = static_cast<std::uint16_t>(language["Expressions"].size());
        infos->editDataSize = Edif::GetEDITDATASizeFromJSON();
        infos->options = 0;
        infos->priority = kHandlerPriority;
        infos->editPrefs = 0;
        // A shorter identifier is padded with zero bytes rather than read past. A
        // missing one (or one that is not a text) is empty, with no bytes at all to
        // copy from: copy() takes nothing from it, where memcpy would be handed null.
        const std::string_view identifier = Edif::sdk->Root()["Identifier"].string();
        std::memset(infos->identifier, 0, sizeof infos->identifier);
        identifier.copy(infos->identifier, sizeof infos->identifier);
        infos->version = kObjectVersion;
        return 1;
    } catch (...) {
        return 0;
    }
}

KESTROVE_EXPORT const WideChar** FUSION_API GetDependencies() {
    try {
        return const_cast<const WideChar**>(Edif::DependencyList());
    } catch (...) {
        static const WideChar* none[] = {nullptr};
        return none;
    }
}

KESTROVE_EXPORT std::uint16_t FUSION_API GetRunObjectDataSize(fusion::RunHeader*,
                                                              fusion::EditData*) {
    return fusion::kObjectRecordSize;
}

KESTROVE_EXPORT std::int16_t FUSION_API CreateRunObject(fusion::ObjectRecord* object,
                                                        fusion::EditData* editData,
                                                        void* createData) {
    try {
        // Construction reads the properties the SDK describes, and calls reach
        // the members through its link tables; without it there is nothing to build.
        const Edif::HostedObject* hosted = Edif::InstalledObject();
        if (Edif::sdk == nullptr || hosted == nullptr || object == nullptr) {
            return 0;
        }
        object->extension = hosted->create(object, editData, createData);
    } catch (...) {
    }
    return 0;
}

KESTROVE_EXPORT std::int16_t FUSION_API DestroyRunObject(fusion::ObjectRecord* object,
                                                         std::int32_t) {
    try {
        if (object == nullptr) {
            return 0;
        }
        const Edif::HostedObject* hosted = Edif::InstalledObject();
        if (void* extension = Edif::ExtensionOf(object);
            extension != nullptr && hosted != nullptr) {
            hosted->destroy(extension);
        }
        object->extension = nullptr;
    } catch (...) {
    }
    return 0;
}

KESTROVE_EXPORT std::int16_t FUSION_API HandleRunObject(fusion::ObjectRecord* object) {
    try {
        const Edif::HostedObject* hosted = Edif::InstalledObject();
        if (void* extension = Edif::ExtensionOf(object);
            extension != nullptr && hosted != nullptr) {
            return hosted->handleFrame(extension);
        }
    } catch (...) {
    }
    return 0;
}

// Serves both PauseRunObject and ContinueRunObject: the object keeps running
// its requests across a pause, so there is nothing to do beyond finding it.
KESTROVE_EXPORT std::int16_t FUSION_API PauseRunObject(fusion::ObjectRecord* object) {
    [[maybe_unused]] void* extension = Edif::ExtensionOf(object);
    return 0;
}

#ifndef _WIN32
// On Windows the module-definition file exports this name for the same routine.
KESTROVE_EXPORT std::int16_t FUSION_API ContinueRunObject(fusion::ObjectRecord* object)
    __attribute__((alias("PauseRunObject")));
#endif
