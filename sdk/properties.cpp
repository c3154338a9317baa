#include "sdk/properties.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "sdk/ascii_case.h"
#include "sdk/diagnostics.h"
#include "sdk/document/json_document.h"
#include "sdk/sdk.h"

namespace Edif {
namespace {

// The runtime's own header in front of the property block, and the property
// block's header, which holds the property count at bytes 12 to 13.
constexpr std::size_t kRuntimeHeaderBytes = 20;
constexpr std::size_t kPropertyHeaderBytes = 20;
constexpr std::size_t kCountOffset = 12;
// A record: uint32 size, uint16 kind code, uint8 title length, title, value.
constexpr std::size_t kRecordHeaderBytes = 7;
constexpr std::size_t kLongestStoredTitle = 254;
constexpr std::size_t kEditDataLimit = 65535;

// How a property of a type stores itself in its record.
enum class Storage { Unknown, NoTitle, DefaultText, FourBytes, EightBytes, TitleOnly };

Storage StorageOf(std::string_view type) {
    if (EqualsIgnoringCase(type, "Text") || StartsWithIgnoringCase(type, "Folder") ||
        EqualsIgnoringCase(type, "Edit button") || EqualsIgnoringCase(type, "Group")) {
        return Storage::NoTitle;
    }
    if (StartsWithIgnoringCase(type, "Editbox String") ||
        StartsWithIgnoringCase(type, "Combo Box") || EqualsIgnoringCase(type, "Editbox File") ||
        EqualsIgnoringCase(type, "Editbox Image File") || EqualsIgnoringCase(type, "URL button") ||
        EqualsIgnoringCase(type, "Editbox Folder")) {
        return Storage::DefaultText;
    }
    for (std::string_view fourBytes : {"Editbox Number", "Edit spin", "Edit slider", "Color",
                                       "Edit direction", "Editbox Float", "Edit spin float"}) {
        if (EqualsIgnoringCase(type, fourBytes)) {
            return Storage::FourBytes;
        }
    }
    if (EqualsIgnoringCase(type, "Size")) {
        return Storage::EightBytes;
    }
    if (EqualsIgnoringCase(type, "Checkbox")) {
        return Storage::TitleOnly;
    }
    return Storage::Unknown;
}

// Types whose records hold no value that could be read back.
bool HasNoReadableRecord(std::string_view type) {
    return EqualsIgnoringCase(type, "Checkbox") || StorageOf(type) == Storage::NoTitle;
}

bool IsTextKind(std::uint16_t kind) {
    switch (kind) {
        case 5:
        case 7:
        case 16:
        case 19:
        case 20:
        case 22:
        case 24:
        case 26:
            return true;
        default:
            return false;
    }
}

const json::Value& Properties() {
    return sdk != nullptr ? sdk->CurrentLanguage()["Properties"] : json::EmptyValue();
}

// The current language's name, for the messages that name it.
std::string LanguageName() {
    if (sdk == nullptr || sdk->root == nullptr || sdk->root->size() == 0) {
        return {};
    }
    return std::string(sdk->root->name(sdk->root->size() - 1));
}

template <typename T>
T ReadLittleEndian(const std::uint8_t* at) {
    T value;
    std::memcpy(&value, at, sizeof value);  // records are not aligned
    return value;
}

std::uint16_t cachedEditDataSize = 0;

std::uint16_t ComputeEditDataSize() {
    const json::Value& properties = Properties();
    const std::size_t count = properties.is(json::Kind::Array) ? properties.size() : 0;
    std::size_t size = kRuntimeHeaderBytes + kPropertyHeaderBytes + (count + 7) / 8;
    for (std::size_t i = 0; i < count; ++i) {
        const json::Value& property = properties[i];
        const std::string_view type = property["Type"].string();
        const Storage storage = StorageOf(type);
        if (storage == Storage::Unknown) {
            ErrorBox("GetEDITDATASizeFromJSON failed",
                     "Calculation of edittime property size can't understand property type "
                     "\"%s\". (%s)",
                     std::string(type).c_str(), LanguageName().c_str());
            continue;
        }
        size += kRecordHeaderBytes;
        if (storage != Storage::NoTitle) {
            size += std::min(property["Title"].string().size(), kLongestStoredTitle);
        }
        switch (storage) {
            case Storage::DefaultText:
                size += property["DefaultState"].string().size();
                break;
            case Storage::FourBytes:
                size += 4;
                break;
            case Storage::EightBytes:
                size += 8;
                break;
            default:
                break;
        }
    }
    if (size >= kEditDataLimit) {
        ErrorBox("EDITDATA too large!",
                 "The JSON extension properties use more than %u bytes to store, and are too large "
                 "for Fusion. (%s)",
                 static_cast<unsigned>(kEditDataLimit), LanguageName().c_str());
        // The largest size the runtime can be told; it will refuse the object
        // rather than run it with a block cut short.
        return static_cast<std::uint16_t>(kEditDataLimit);
    }
    return static_cast<std::uint16_t>(size);
}

}  // namespace

std::uint16_t GetEDITDATASizeFromJSON() {
    if (sdk == nullptr) {
        // Without a document there is nothing to cache; a later successful
        // Initialize must still get its own size.
        return ComputeEditDataSize();
    }
    if (cachedEditDataSize == 0) {
        cachedEditDataSize = ComputeEditDataSize();
    }
    return cachedEditDataSize;
}

void ResetEDITDATASizeForTest() {
    cachedEditDataSize = 0;
}

namespace {

// Record `index` of a property block of `blockBytes` bytes, walked by the
// block's own count and record sizes; null when the block does not hold it
// whole (saved with a document of fewer properties, or damaged). Nothing
// outside the block is read.
const std::uint8_t* RecordInBlock(const std::uint8_t* propertyBlock, std::size_t blockBytes,
                                  unsigned index) {
    if (blockBytes < kPropertyHeaderBytes) {
        return nullptr;
    }
    const std::uint16_t count = ReadLittleEndian<std::uint16_t>(propertyBlock + kCountOffset);
    if (index >= count) {
        return nullptr;
    }
    std::size_t offset = kPropertyHeaderBytes + (count + 7u) / 8u;
    for (unsigned i = 0;; ++i) {
        if (offset > blockBytes || blockBytes - offset < kRecordHeaderBytes) {
            return nullptr;
        }
        const std::uint32_t size = ReadLittleEndian<std::uint32_t>(propertyBlock + offset);
        if (size < kRecordHeaderBytes || size > blockBytes - offset) {
            return nullptr;
        }
        if (i == index) {
            return propertyBlock + offset;
        }
        offset += size;
    }
}

}  // namespace

PropertyBlock PropertyBlockOf(const void* editData) {
    if (editData == nullptr) {
        return {};
    }
    const auto* block = static_cast<const std::uint8_t*>(editData);
    const std::uint32_t size = ReadLittleEndian<std::uint32_t>(block);
    return {block + kRuntimeHeaderBytes,
            size > kRuntimeHeaderBytes ? size - kRuntimeHeaderBytes : 0};
}

const std::uint8_t* Internal_DataAt(const std::uint8_t* propertyBlock, std::size_t blockBytes,
                                    unsigned index) {
    const json::Value& properties = Properties();
    if (!properties.is(json::Kind::Array)) {
        ErrorBox("Premature function call",
                 "Internal_DataAt() const called for prop ID %u without JSON properties being "
                 "valid.",
                 index);
        return nullptr;
    }
    if (propertyBlock == nullptr || index >= properties.size() ||
        HasNoReadableRecord(properties[index]["Type"].string())) {
        return nullptr;
    }
    return RecordInBlock(propertyBlock, blockBytes, index);
}

WideString GetPropertyStr(const std::uint8_t* propertyBlock, std::size_t blockBytes, int index) {
    // A negative index becomes a huge one, which no document reaches.
    const auto number = static_cast<unsigned>(index);
    const std::uint8_t* record = Internal_DataAt(propertyBlock, blockBytes, number);
    if (record == nullptr) {
        const json::Value& properties = Properties();
        const bool described = propertyBlock != nullptr && properties.is(json::Kind::Array) &&
                               number < properties.size() &&
                               !HasNoReadableRecord(properties[number]["Type"].string());
        if (!described) {
            ErrorBox("DarkEdif property error",
                     "GetPropertyStr() error; property ID %d does not exist.", index);
            return {};
        }
        // Not in the block: the game was saved before the document had it, or
        // the block is damaged. It reads as the document's default.
        const json::Value& property = properties[number];
        if (StorageOf(property["Type"].string()) != Storage::DefaultText) {
            ErrorBox("DarkEdif property error", "GetPropertyStr(ID = %d) is not a string property.",
                     index);
            return {};
        }
        return Utf8ToWide(property["DefaultState"].string());
    }
    const std::uint16_t kind = ReadLittleEndian<std::uint16_t>(record + 4);
    if (!IsTextKind(kind)) {
        ErrorBox("DarkEdif property error", "GetPropertyStr(ID = %d) is not a string property.",
                 index);
        return {};
    }
    const std::uint32_t size = ReadLittleEndian<std::uint32_t>(record);
    const std::size_t titleLength = record[6];
    if (size < kRecordHeaderBytes + titleLength) {
        return {};  // a record too short to hold its own title holds no value
    }
    const char* value = reinterpret_cast<const char*>(record + kRecordHeaderBytes + titleLength);
    return Utf8ToWide(std::string_view(value, size - kRecordHeaderBytes - titleLength));
}

}  // namespace Edif
