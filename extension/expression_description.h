// One expression, described once: its number, its member, what it reads and
// by which rule it converts what it read. Registration, the reference (docs/)
// and the tests read the description, and the members of the request
// families' expressions read through it (services/answer_fields.h);
// services/expressions.h holds every one.
#pragma once

#include <cstdint>
#include <string_view>

#include "extension/answer_kinds.h"
#include "sdk/linked_member.h"

// Where an expression's value comes from.
enum class Reads : std::uint8_t {
    Stored,     // a text the object keeps, whatever the current answer is
    AnyAnswer,  // the current answer, of any kind
    Answer,     // the current answer when it is of the expression's kind; else no value
};

// How what was read becomes the result. Anything missing, of another JSON type
// or out of range gives the no-value result: the empty text or 0.
enum class Conversion : std::uint8_t {
    AsStored,         // a stored text as it is stored
    IndentedJson,     // the whole answer, written out with an indent of four blanks
    KindName,         // the name of the answer's kind ("Unknown" without an answer)
    Text,             // a JSON text, widened from UTF-8
    Integer,          // a JSON number cut toward zero to 32 bits
    IntegerFromText,  // a JSON text read as a signed decimal integer
    Count,            // the number of entries of the list
    PrimaryFlag,      // 1 for the exact text "1", else 0
    AvatarAddress,    // the text rebuilt into the avatar's address for a path number
};

struct ExpressionDescription {
    int number = -1;
    Reads reads = Reads::Answer;
    RequestType kind = RequestType::Auth;  // Reads::Answer only
    // Under the answer's "response": with a list, `key` is a member of the
    // list's element [index] (the expression's first parameter), and a count
    // has no key; without a list, `key` is a member of "response" itself.
    std::string_view list = {};
    std::string_view key = {};
    Conversion conversion = Conversion::AsStored;
    Edif::LinkedMember member = {};  // linked at `number`
};
