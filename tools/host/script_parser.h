// A game script: plain text, one statement a line, "#" starts a comment.
// The parser checks only the script's own grammar; whether the numbers and
// arguments fit the module is checked against its document before play.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/text.h"

namespace host {

// An argument as written: an integer, a float (a number with a point or an
// exponent) or a quoted text (UTF-16, escapes resolved).
using ScriptValue = std::variant<std::int32_t, float, WideString>;

struct ScriptStatement {
    enum class Kind {
        Property,
        EditData,
        Create,
        Destroy,
        On,
        Action,
        Expression,
        Frame,
        Wait,
        Sleep
    };
    Kind kind = Kind::Create;
    int line = 0;
    // On, Action, Expression, Wait: the condition, action or expression number.
    int number = 0;
    std::vector<ScriptValue> args;      // Action, Expression
    std::string title;                  // Property (UTF-8)
    std::string value;                  // Property (UTF-8); EditData: the file, as written
    int frames = 1;                     // Frame
    int timeoutMs = 10000;              // Wait
    int count = 1;                      // Wait
    int sleepMs = 0;                    // Sleep
    std::vector<ScriptStatement> body;  // On: the event's actions, expressions and destroy
};

struct ParsedScript {
    std::vector<ScriptStatement> statements;
    std::string error;  // "line N: ..." when the script does not parse
};

ParsedScript ParseScript(const std::string& text);

}  // namespace host
