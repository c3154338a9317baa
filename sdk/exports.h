// Signatures of the module's exported entry points, shared by the module and the
// stand-in runtime that loads it. On 32-bit Windows every export but DllMain and
// DarkEdif_Invalid_Parameter uses the runtime's stdcall convention; the module
// definition file exports them undecorated.
#pragma once

#include <cstdint>

#include "sdk/runtime.h"

#ifdef _WIN32
// The module-definition file exports the plain names; dllexport would add the
// decorated stdcall names ("Initialize@8") to the export table as well.
#define KESTROVE_EXPORT extern "C"
#else
#define KESTROVE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace fusion {
using DllMainFn = int(FUSION_API*)(void* module, std::uint32_t reason, void* reserved);
using InitializeFn = int(FUSION_API*)(ModuleInterface*, int quiet);
using FreeFn = int(FUSION_API*)(ModuleInterface*);
using LoadObjectFn = int(FUSION_API*)(ModuleInterface*, const WideChar* fileName, EditData*,
                                      int reserved);
using UnloadObjectFn = void(FUSION_API*)(ModuleInterface*, EditData*, int reserved);
using GetInfosFn = std::uint32_t(FUSION_API*)(int which);
using GetRunObjectInfosFn = std::int16_t(FUSION_API*)(ModuleInterface*, RunObjectInfos*);
using GetDependenciesFn = const WideChar**(FUSION_API*)();
using GetRunObjectDataSizeFn = std::uint16_t(FUSION_API*)(RunHeader*, EditData*);
using CreateRunObjectFn = std::int16_t(FUSION_API*)(ObjectRecord*, EditData*, void* createData);
using DestroyRunObjectFn = std::int16_t(FUSION_API*)(ObjectRecord*, std::int32_t fast);
using HandleRunObjectFn = std::int16_t(FUSION_API*)(ObjectRecord*);
using PauseRunObjectFn = std::int16_t(FUSION_API*)(ObjectRecord*);
using ContinueRunObjectFn = std::int16_t(FUSION_API*)(ObjectRecord*);
using InvalidParameterFn = void (*)(const wchar_t*, const wchar_t*, const wchar_t*, unsigned,
                                    std::uintptr_t);
}  // namespace fusion

// Beside the runtime's entry points, one for programs that load the module to
// inspect it (kestrove-host's info); the runtime never looks it up. It returns
// the module's build as a JSON object in static UTF-8 text:
// {"version": "1.0.0", "baseUrl": "http://api.kestrove.com", "local": false}, where
// "local" tells a build for another address than the public service's.
namespace module_build {
constexpr const char* kBuildInfoExport = "KestroveBuildInfo";
using BuildInfoFn = const char* (*)();
}  // namespace module_build
