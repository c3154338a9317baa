// Wide text: UTF-16 code units on every platform. On Windows this is the
// system's own wchar_t/std::wstring; elsewhere char16_t, so that every rule
// "per UTF-16 code unit" holds the same on both.
#pragma once

#include <string>
#include <string_view>

#ifdef _WIN32
using WideChar = wchar_t;
#define WIDE(literal) L##literal
#else
using WideChar = char16_t;
#define WIDE(literal) u##literal
#endif

using WideString = std::basic_string<WideChar>;
using WideStringView = std::basic_string_view<WideChar>;

static_assert(sizeof(WideChar) == 2, "wide text must be UTF-16");
