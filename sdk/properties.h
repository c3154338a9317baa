// The edit-time block (EDITDATA): its size from the definition document's
// properties, and reading a text property for the object's constructor.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/text.h"

namespace Edif {

// Size of the edit-time block, computed once from the document's "Properties".
std::uint16_t GetEDITDATASizeFromJSON();
// The property block (EDITDATA + 20) and its length: the runtime's header of
// the edit-time block begins with the whole block's size (32 bits), and the
// block is all that may be read. Null without an edit-time block; empty when
// the size leaves no room after the runtime's header.
struct PropertyBlock {
    const std::uint8_t* bytes = nullptr;
    std::size_t size = 0;
};
PropertyBlock PropertyBlockOf(const void* editData);

// Property record `index` of a property block of `blockBytes` bytes, or null,
// also when the block does not hold the whole record.
const std::uint8_t* Internal_DataAt(const std::uint8_t* propertyBlock, std::size_t blockBytes,
                                    unsigned index);
// The text value of property `index`; an empty text after an error box. A
// property of the document that the block does not hold (saved with an older
// document, or damaged) reads as the document's "DefaultState". A null
// `propertyBlock` (no edit-time block): empty text after the box.
WideString GetPropertyStr(const std::uint8_t* propertyBlock, std::size_t blockBytes, int index);

// Forgets the cached size, so a test can compute it again for another document.
void ResetEDITDATASizeForTest();

}  // namespace Edif
