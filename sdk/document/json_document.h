// The framework's own reader for the definition document: JSON (RFC 8259) with
// the runtime's marker line, positions in its messages, and lookups that never
// fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Edif::json {

enum class Kind : std::uint8_t { None, Object, Array, Integer, Float, String, Boolean, Null };

class Value {
public:
    virtual ~Value() = default;
    virtual Kind kind() const = 0;
    // Member by name (first whose name equals `key` byte for byte) or element by
    // index; anything missing, or asked of a value that is neither object nor
    // array, gives the shared empty value (Kind::None, size 0).
    virtual const Value& operator[](std::string_view key) const = 0;
    virtual const Value& operator[](std::size_t index) const = 0;
    // Elements of an array, members of an object, 0 otherwise.
    virtual std::size_t size() const = 0;
    // Name of member `index` of an object ("" otherwise).
    virtual std::string_view name(std::size_t index) const = 0;
    virtual std::string_view string() const = 0;  // UTF-8; "" unless a string
    virtual std::int64_t integer() const = 0;     // 0 unless an integer
    virtual double number() const = 0;            // integer or float, else 0
    virtual bool boolean() const = 0;             // false unless a boolean

    bool is(Kind k) const { return kind() == k; }
};

const Value& EmptyValue();

constexpr std::size_t kErrorBufferSize = 256;
// The largest document ParseDocument reads; a longer one is refused whole.
constexpr std::size_t kMaxDocumentBytes = 8u << 20;

// Parses a whole document: the marker line ("//" digits LF), then one JSON
// value. On failure returns null and writes the message (UTF-8) into `error`.
std::unique_ptr<Value> ParseDocument(const char* bytes, std::size_t count,
                                     char error[kErrorBufferSize]);

// One JSON value without the marker line, as the document's readable source is
// written, with the same limits and messages; lines count from the first.
std::unique_ptr<Value> ParseJson(const char* bytes, std::size_t count,
                                 char error[kErrorBufferSize]);

}  // namespace Edif::json
