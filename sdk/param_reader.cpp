/*
 * Fetches the parameters of one action or condition call from one of two sources, chosen by
 * isTwoOrLess. Direct parameters come from the two call arguments saved in the HostBridge; others
 * come from the runtime's getParam, which moves on with each call. In that second mode the index
 * selects nothing, so parameters must be read once each and in order. Conditions also turn an
 * object parameter into its object-list index.
 */
#include "sdk/param_reader.h"

#include <bit>

#include "sdk/diagnostics.h"
#include "sdk/sdk.h"

namespace Edif {
namespace {

constexpr int kDirectionCount = 32;

}  // namespace

ConditionOrActionManager_Windows::ConditionOrActionManager_Windows(bool isCondition,
                                                                   fusion::ObjectRecord* object,
                                                                   void* extension,
                                                                   HostBridge& bridge,
                                                                   bool isTwoOrLess)
    : object(object),
      extension(extension),
      bridge(bridge),
      isTwoOrLess(isTwoOrLess),
      isCondition(isCondition) {}

// Only bits 0 and 1 matter, one for each call argument. Two parameters with floatBits 2 (the
// second a float) give false, and so do three integers.
bool ConditionOrActionManager_Windows::UsesDirectParams(std::uint16_t paramCount,
                                                        std::uint16_t floatBits) {
    return paramCount <= 2 && (floatBits & 0x3) == 0;
}

std::intptr_t ConditionOrActionManager_Windows::ReadThroughRuntime(fusion::ParamKind kind) {
    fusion::RunHeader* header = object->runHeader;
    if (header == nullptr || header->getParam == nullptr) {
        return 0;
    }
    return header->getParam(object, kind, 0);
}

float ConditionOrActionManager_Windows::GetFloat(int) {
    // The runtime never passes a float as a call argument.
    return std::bit_cast<float>(
        static_cast<std::uint32_t>(ReadThroughRuntime(fusion::kParamFloat)));
}

std::intptr_t ConditionOrActionManager_Windows::GetRaw(int index) {
    if (isTwoOrLess) {
        return index == 0 ? bridge.firstCallArgument : bridge.secondCallArgument;
    }
    return ReadThroughRuntime(fusion::kParamRaw);
}

std::intptr_t ConditionOrActionManager_Windows::GetInteger(int index, int code) {
    if (isTwoOrLess) {
        return GetRaw(index);
    }
    if (code == Params::NewDirection) {
        // A direction chosen in the editor is stored in the record as a mask;
        // a value from an expression is a single direction to turn into one.
        const fusion::ParamRecord* current = object->currentParam;
        // The stored mask is returned as it is; shifting it again would turn mask 4 (direction 2)
        // into 16.
        if (current != nullptr && current->code == Params::NewDirection) {
            return current->value;
        }
        const std::int32_t direction =
            static_cast<std::int32_t>(ReadThroughRuntime(fusion::kParamInteger));
        if (direction == -1) {
            return 0;
        }
        // The check keeps the shift within 32 bits, and the unsigned 1 lets direction 31 reach the
        // top bit. Direction 5 gives 32; direction 32 is logged and gives 0.
        if (direction >= 0 && direction < kDirectionCount) {
            return static_cast<std::intptr_t>(std::uint32_t{1} << direction);
        }
        DebugLog(kLogTrace, "Invalid New Direction value %d passed by user, going with none.\n",
                 direction);
        return 0;
    }
    return static_cast<std::int32_t>(ReadThroughRuntime(fusion::kParamInteger));
}

std::intptr_t ConditionOrActionManager_Windows::GetObject(int index) {
    const std::intptr_t raw = GetRaw(index);
    if (!isCondition) {
        return raw;
    }
    if (isTwoOrLess) {
        return GetOIFromExtParam(bridge, index);
    }
    const auto* record = reinterpret_cast<const fusion::ParamRecord*>(raw);
    if (record == nullptr) {
        return 0;
    }
    // A record of another kind is only reported; its oiList field is still returned.
    if (record->code != Params::Object) {
        DebugLog(kLogTrace, "GetOIFromExtParam: Returning a OI for a non-Object parameter.\n");
    }
    return record->object.oiList;
}

std::int16_t GetOIFromExtParam(const HostBridge& bridge, int index) {
    const auto* record = reinterpret_cast<const std::uint8_t*>(bridge.savedParam);
    if (record == nullptr) {
        return 0;
    }
    // Records vary in length, so the walk adds sizes in bytes: after a first record of 12 bytes,
    // index 1 starts at byte 12. The index must be below the number of records, as nothing here
    // marks their end.
    for (int i = 0; i < index; ++i) {
        record += reinterpret_cast<const fusion::ParamRecord*>(record)->size;
    }
    const auto* param = reinterpret_cast<const fusion::ParamRecord*>(record);
    if (param->code != Params::Object) {
        DebugLog(kLogTrace, "GetOIFromExtParam: Returning a OI for a non-Object parameter.\n");
    }
    DebugLog(kLogTrace, "GetOIFromExtParam: Returning OiList %hi, oi is %hi.\n",
             param->object.oiList, param->object.oi);
    return param->object.oiList;
}

}  // namespace Edif
