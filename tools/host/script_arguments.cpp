#include "tools/host/script_arguments.h"

namespace host {
namespace {

const char* TypeWord(ScriptParamType type) {
    switch (type) {
        case ScriptParamType::Integer:
            return "an integer";
        case ScriptParamType::Float:
            return "a float";
        case ScriptParamType::Text:
            return "a text";
        case ScriptParamType::Unsupported:
            break;
    }
    return "of a type the host cannot pass";
}

const char* ValueWord(const ScriptValue& value) {
    if (std::holds_alternative<std::int32_t>(value)) {
        return "an integer";
    }
    return std::holds_alternative<float>(value) ? "a float" : "a text";
}

// The argument in the form the runtime hands over for a parameter of `type`:
// an integer where the document says integer, a float where it says float (an
// integer written in the script is widened), a text where it says text. Since
// the values then carry the document's types, the stand-in's choice between
// call arguments and the parameter routine is the runtime's choice by the
// descriptor: at most two parameters, neither a float.
bool Convert(const ScriptValue& value, ScriptParamType type, ParamValue* param) {
    switch (type) {
        case ScriptParamType::Integer:
            if (const auto* integer = std::get_if<std::int32_t>(&value)) {
                *param = *integer;
                return true;
            }
            return false;
        case ScriptParamType::Float:
            if (const auto* integer = std::get_if<std::int32_t>(&value)) {
                *param = static_cast<float>(*integer);
                return true;
            }
            if (const auto* real = std::get_if<float>(&value)) {
                *param = *real;
                return true;
            }
            return false;
        case ScriptParamType::Text:
            if (const auto* text = std::get_if<WideString>(&value)) {
                *param = *text;
                return true;
            }
            return false;
        case ScriptParamType::Unsupported:
            break;
    }
    return false;
}

}  // namespace

std::string AtLine(const ScriptStatement& statement, const std::string& message) {
    return "line " + std::to_string(statement.line) + ": " + message;
}

std::string ScriptArguments(const ScriptStatement& statement, const ScriptDocument& document,
                            std::vector<ParamValue>* params) {
    const bool isAction = statement.kind == ScriptStatement::Kind::Action;
    const std::vector<ScriptEntry>& entries = isAction ? document.actions : document.expressions;
    const char* what = isAction ? "action" : "expression";
    if (statement.number < 0 || static_cast<std::size_t>(statement.number) >= entries.size()) {
        return AtLine(statement, std::string(what) + " " + std::to_string(statement.number) +
                                     " is not in the module's document, which has " +
                                     std::to_string(entries.size()) + " " + what + "s");
    }
    const ScriptEntry& entry = entries[static_cast<std::size_t>(statement.number)];
    if (statement.args.size() != entry.params.size()) {
        return AtLine(statement, std::string(what) + " " + std::to_string(statement.number) +
                                     " takes " + std::to_string(entry.params.size()) +
                                     (entry.params.size() == 1 ? " parameter" : " parameters") +
                                     ", the script gives " + std::to_string(statement.args.size()));
    }
    params->clear();
    for (std::size_t i = 0; i < entry.params.size(); ++i) {
        ParamValue param;
        if (!Convert(statement.args[i], entry.params[i], &param)) {
            return AtLine(statement, "parameter " + std::to_string(i + 1) + " of " + what + " " +
                                         std::to_string(statement.number) + " is " +
                                         TypeWord(entry.params[i]) + " (\"" + entry.typeNames[i] +
                                         "\"), the script gives " + ValueWord(statement.args[i]));
        }
        params->push_back(std::move(param));
    }
    return {};
}

}  // namespace host
