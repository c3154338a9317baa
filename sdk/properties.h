// The edit-time block (EDITDATA): its size from the definition document's
// properties, and reading a text property for the object's constructor.
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace Edif {

// Size of the edit-time block, computed once from the document's "Properties".
std::uint16_t GetEDITDATASizeFromJSON();
// Property record `index` of the property block (EDITDATA + 20), or null.
const std::uint8_t* Internal_DataAt(const std::uint8_t* propertyBlock, unsigned index);
// The text value of property `index`; an empty text after an error box.
// `propertyBlock` may be null (no edit-time block): empty text after the box.
WideString GetPropertyStr(const std::uint8_t* propertyBlock, int index);

// Forgets the cached size, so a test can compute it again for another document.
void ResetEDITDATASizeForTest();

}  // namespace Edif
