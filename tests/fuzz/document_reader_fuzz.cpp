// Any bytes as a definition document: the reader gives either a tree or a
// message, never both and never neither, and whatever tree it gives can be
// walked, turned into the framework's descriptors and sized as an edit-time
// block without a crash, a hang or a leak. A document on disk beside the
// module is the one input of the framework that anyone with write access to
// the game's folder can replace.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "sdk/document/json_document.h"
#include "sdk/properties.h"
#include "sdk/runtime.h"
#include "sdk/sdk.h"

namespace {

using Edif::json::Kind;
using Edif::json::Value;

// Lookups by name are linear; checking every member of a huge object would
// only make the run slow.
constexpr std::size_t kLookedUpMembers = 64;

void Require(bool holds) {
    if (!holds) {
        std::abort();
    }
}

// Reads every accessor of every value, so that each kind's answers to the
// questions meant for the others are exercised too.
std::size_t Walk(const Value& value) {
    std::size_t seen = 1;
    const std::size_t size = value.size();
    Require(value.is(Kind::Object) || value.is(Kind::Array) || size == 0);
    volatile std::size_t sink = value.string().size() + static_cast<std::size_t>(value.integer()) +
                                static_cast<std::size_t>(value.boolean());
    (void)sink;
    (void)value.number();
    for (std::size_t i = 0; i < size; ++i) {
        seen += Walk(value[i]);
        if (value.is(Kind::Object) && i < kLookedUpMembers) {
            // The first member of a name is the one a lookup finds.
            const Value& byName = value[value.name(i)];
            Require(byName.kind() != Kind::None);
        }
    }
    Require(value[size].kind() == Kind::None);
    Require(value["\x01 no such member"].kind() == Kind::None || value.is(Kind::Object));
    return seen;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    char error[Edif::json::kErrorBufferSize];
    std::memset(error, 0x55, sizeof error);
    std::unique_ptr<Value> root =
        Edif::json::ParseDocument(reinterpret_cast<const char*>(data), size, error);

    const std::size_t messageLength = strnlen(error, sizeof error);
    Require(messageLength < sizeof error);
    if (root == nullptr) {
        Require(messageLength > 0);
        return 0;
    }
    Require(messageLength == 0);
    Walk(*root);

    // What Initialize builds from the tree; the framework object owns it.
    fusion::ModuleInterface moduleInterface{};
    Edif::SDK* previous = Edif::sdk;
    Edif::sdk = nullptr;
    {
        Edif::SDK framework(&moduleInterface, std::move(root));
        Require(framework.actionRoutines.size() == framework.actionLinks.size() + 1 ||
                framework.actionLinks.empty());
        Edif::ResetEDITDATASizeForTest();
        (void)Edif::GetEDITDATASizeFromJSON();
        Edif::ResetEDITDATASizeForTest();
    }
    Edif::sdk = previous;
    return 0;
}
