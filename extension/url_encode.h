// The percent-encoder applied to every text that enters a request's query.
//
// Codes up to 0x7F: a blank becomes a plus sign; the reserved characters
// ":/?#[]@!$&'()*+,;=%", the controls and 0x7F become %XX (uppercase); every
// other printable ASCII character stays as it is. Above 0x7F the text form
// writes each character as the %XX escapes of its UTF-8 bytes, so the service
// decodes the character that was meant; the byte form writes each byte as its
// own escape, so bytes read from a file reach the service unchanged.
#pragma once

#include <string_view>

#include "platform/text.h"

// Reads `text` up to its first NUL. A surrogate pair is one character; a lone
// surrogate is encoded as U+FFFD.
WideString UrlEncode(WideStringView text);

// Reads `bytes` up to its first NUL.
WideString UrlEncodeBytes(std::string_view bytes);
