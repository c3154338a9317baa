#include "sdk/host_bridge.h"

#include <atomic>
#include <cstring>
#include <optional>

#include "platform/text_conversion.h"

namespace Edif {
namespace {

// Only ever increased. The runtime uses it, added to its own word, to tell one
// generated condition from the next.
std::atomic<std::uint32_t> generatedConditions{0};

// Expression results are mostly short texts (names, scores, dates).
constexpr std::size_t kShortText = 256;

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

const WideChar* HostBridge::CopyUtf8String(std::string_view utf8) {
    WideChar wide[kShortText];
    if (const std::optional<std::size_t> units = platform::Utf8ToWideInto(utf8, wide, kShortText)) {
        return CopyString(WideStringView(wide, *units));
    }
    return CopyString(platform::Utf8ToWide(utf8));
}

}  // namespace Edif
