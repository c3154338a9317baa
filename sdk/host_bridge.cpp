#include "sdk/host_bridge.h"

#include <atomic>
#include <cstring>

namespace Edif {
namespace {

// Only ever increased. The runtime uses it, added to its own word, to tell one
// generated condition from the next.
std::atomic<std::uint32_t> generatedConditions{0};

}  // namespace

std::uint32_t GeneratedConditionCount() {
    return generatedConditions.load();
}

void HostBridge::GenerateEvent(std::int32_t conditionNumber) {
    const std::uint32_t count = ++generatedConditions;
    fusion::RunHeader* runHeader = objectRecord ? objectRecord->runHeader : nullptr;
    if (!runHeader || !runHeader->generateEvent)
        return;

    // The runtime's bookkeeping of the event it is running; a condition
    // generated from inside another condition's events must hand it back
    // unchanged to the outer one.
    const std::int32_t saved320 = runHeader->word320;
    const std::int32_t saved324 = runHeader->word324;
    const std::int32_t saved1328 = runHeader->word1328;
    fusion::EventProgram* const savedProgram = runHeader->eventProgram;

    runHeader->word320 = static_cast<std::int32_t>(static_cast<std::uint32_t>(saved320) + count);
    runHeader->word324 = 0;
    runHeader->generateEvent(objectRecord, conditionNumber, 0);

    runHeader->word320 = saved320;
    runHeader->word324 = saved324;
    runHeader->word1328 = saved1328;
    runHeader->eventProgram = savedProgram;
}

const WideChar* HostBridge::CopyString(WideStringView text) {
    static const WideChar kEmpty[1] = {};
    fusion::RunHeader* runHeader = objectRecord ? objectRecord->runHeader : nullptr;
    if (!runHeader || !runHeader->allocString)
        return kEmpty;
    const std::size_t bytes = (text.size() + 1) * sizeof(WideChar);
    auto* buffer = reinterpret_cast<WideChar*>(
        runHeader->allocString(objectRecord, 0, static_cast<std::intptr_t>(bytes)));
    if (!buffer)
        return kEmpty;
    if (!text.empty())
        std::memcpy(buffer, text.data(), text.size() * sizeof(WideChar));
    buffer[text.size()] = WideChar(0);
    return buffer;
}

}  // namespace Edif
