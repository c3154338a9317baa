// The shapes in which the request families read the current answer: a count
// of a list under "response", a member of one element of such a list, and a
// member of "response" itself. Each tests the answer's kind first and gives
// the no-value result (empty text or 0) for anything missing, of another JSON
// type or out of range. What they cannot help (running out of memory) the
// dispatcher catches.
#pragma once

#include <cstdint>

#include "extension/extension.h"
#include "extension/request_type.h"
#include "platform/text.h"

namespace fields {

// "response" → list: 0 when null, elements, members, or 1 for a single value.
std::int32_t Count(const Extension& ext, RequestType kind, const char* list);

// "response" → list → [index] → key.
const WideChar* ElementText(Extension& ext, RequestType kind, const char* list, int index,
                            const char* key);
std::int32_t ElementInteger(const Extension& ext, RequestType kind, const char* list, int index,
                            const char* key);
std::int32_t ElementIntegerFromText(const Extension& ext, RequestType kind, const char* list,
                                    int index, const char* key);

// "response" → key.
const WideChar* MemberText(Extension& ext, RequestType kind, const char* key);
std::int32_t MemberInteger(const Extension& ext, RequestType kind, const char* key);
std::int32_t MemberIntegerFromText(const Extension& ext, RequestType kind, const char* key);

}  // namespace fields
