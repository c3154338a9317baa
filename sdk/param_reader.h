// Reading the parameters of one action or condition call, either from the
// runtime's two call arguments (direct parameters) or through its parameter
// routine.
#pragma once

#include <cstdint>

#include "sdk/host_bridge.h"
#include "sdk/runtime.h"

namespace Edif {

class ACEParamReader {
public:
    virtual ~ACEParamReader() = default;
    virtual float GetFloat(int index) = 0;
    // A text pointer, a parameter-record pointer or a plain 32-bit value.
    virtual std::intptr_t GetRaw(int index) = 0;
    virtual std::intptr_t GetInteger(int index, int code) = 0;
    // An object parameter as the member expects it (see the implementation).
    virtual std::intptr_t GetObject(int index) = 0;
};

class ConditionOrActionManager_Windows final : public ACEParamReader {
public:
    // `bridge` holds the call arguments and the current-parameter pointer saved
    // at the start of the call.
    ConditionOrActionManager_Windows(bool isCondition, fusion::ObjectRecord* object,
                                     void* extension, HostBridge& bridge, bool isTwoOrLess);

    float GetFloat(int index) override;
    std::intptr_t GetRaw(int index) override;
    std::intptr_t GetInteger(int index, int code) override;
    std::intptr_t GetObject(int index) override;

    // True when the runtime passes the first two parameters as call arguments:
    // at most two parameters, neither of the first two a float.
    static bool UsesDirectParams(std::uint16_t paramCount, std::uint16_t floatBits);

private:
    std::intptr_t ReadThroughRuntime(fusion::ParamKind kind);

    fusion::ObjectRecord* object;
    [[maybe_unused]] void* extension;  // the object being called, for readers that need it
    HostBridge& bridge;
    bool isTwoOrLess;
    bool isCondition;
};

// The object-list index of object parameter `index`, found by stepping over
// the parameter records from the pointer saved at the start of the call.
std::int16_t GetOIFromExtParam(const HostBridge& bridge, int index);

}  // namespace Edif
