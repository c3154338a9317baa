// Any bytes as an instance's edit-time block (EDITDATA), as a game file saved
// with an older document or damaged on disk would hold it: every property of
// the document reads as a value, as its default, or as an empty text after a
// box, and nothing outside the block is read. The block is a buffer of exactly
// its own length, so AddressSanitizer sees any read past it.
//
// Input: the block itself; its first four bytes, the size the runtime's header
// records, are cut to the input's length (a runtime never records more than
// it holds). An input shorter than the runtime's header is padded with zeros.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "sdk/document/json_document.h"
#include "sdk/properties.h"
#include "sdk/sdk.h"

namespace {

void Require(bool holds) {
    if (!holds) {
        std::abort();
    }
}

// Every kind of record the walk steps over: texts with and without a default,
// a checkbox, a number, a group, a size, and a text after them.
const char kDocument[] =
    "//0\n{\"English\":{\"Actions\":[],\"Conditions\":[],\"Expressions\":[],\"Properties\":["
    "{\"Type\":\"Editbox String\",\"Title\":\"Game ID\"},"
    "{\"Type\":\"Editbox String\",\"Title\":\"Private Key\",\"DefaultState\":\"key\"},"
    "{\"Type\":\"Checkbox\",\"Title\":\"On\"},"
    "{\"Type\":\"Editbox Number\",\"Title\":\"Count\"},"
    "{\"Type\":\"Group\",\"Title\":\"G\"},"
    "{\"Type\":\"Size\",\"Title\":\"Size\"},"
    "{\"Type\":\"Combo Box\",\"Title\":\"Pick\",\"DefaultState\":\"first\"},"
    "{\"Type\":\"Editbox String\",\"Title\":\"Last\"}]}}";
constexpr int kDocumentProperties = 8;
constexpr std::size_t kRuntimeHeaderBytes = 20;

// The module's framework object, built once per process. Its error boxes go
// to standard error, which scripts/fuzz.sh closes.
Edif::SDK& Framework() {
    static fusion::ModuleInterface moduleInterface{};
    static Edif::SDK* framework = [] {
        char error[Edif::json::kErrorBufferSize] = {};
        auto* made = new Edif::SDK(
            &moduleInterface, Edif::json::ParseDocument(kDocument, sizeof kDocument - 1, error));
        Edif::sdk = made;
        return made;
    }();
    return *framework;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Framework();
    std::vector<std::uint8_t> input(data, data + size);
    if (input.size() < kRuntimeHeaderBytes) {
        input.resize(kRuntimeHeaderBytes, 0);
    }
    const std::uint32_t given =
        static_cast<std::uint32_t>(input[0]) | static_cast<std::uint32_t>(input[1]) << 8 |
        static_cast<std::uint32_t>(input[2]) << 16 | static_cast<std::uint32_t>(input[3]) << 24;
    const auto recorded = static_cast<std::uint32_t>(given % (input.size() + 1));
    for (int i = 0; i < 4; ++i) {
        input[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(recorded >> (8 * i));
    }
    // Exactly the recorded length, on the heap.
    const std::size_t length = recorded < kRuntimeHeaderBytes ? kRuntimeHeaderBytes : recorded;
    const std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[length]);
    std::copy(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(length), block.get());

    const Edif::PropertyBlock properties = Edif::PropertyBlockOf(block.get());
    Require(properties.bytes == block.get() + kRuntimeHeaderBytes);
    Require(properties.size + kRuntimeHeaderBytes <= length);
    for (int index = -1; index <= kDocumentProperties; ++index) {
        const std::uint8_t* record =
            Edif::Internal_DataAt(properties.bytes, properties.size, static_cast<unsigned>(index));
        Require(record == nullptr ||
                (record >= properties.bytes && record + 7 <= properties.bytes + properties.size));
        const WideString value = Edif::GetPropertyStr(properties.bytes, properties.size, index);
        // A value comes from the block or the document: never longer than both.
        Require(value.size() <= properties.size + 5);
    }
    return 0;
}
