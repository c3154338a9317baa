/*
 * Turns an expression's description into its result in two steps: Value finds one place in the
 * current answer's JSON, and Text or Integer converts what is there. Anything missing arrives as
 * JSON null, so the converters need no separate check for each way a lookup can fail.
 */
#include "services/answer_fields.h"

#include <nlohmann/json.hpp>

#include "extension/answer_reading.h"

namespace fields {

const nlohmann::json& Value(const Extension& ext, const ExpressionDescription& expression,
                            int index) {
    const nlohmann::json* root =
        expression.reads == Reads::Answer ? ext.ReadAnswer(expression.kind) : ext.ReadAnyAnswer();
    if (expression.list.empty()) {
        return answer::Member(root, {expression.key});
    }
    // With list "users", key "id" and index 2 this reads the id of users[2]. Without a key the
    // list itself is returned, which is what Count needs.
    const nlohmann::json& list = answer::Member(root, {expression.list});
    return expression.key.empty() ? list : answer::ElementMember(list, index, expression.key);
}

const WideChar* Text(Extension& ext, const ExpressionDescription& expression, int index) {
    const std::string* utf8 = answer::Utf8(Value(ext, expression, index));
    return utf8 ? ext.TextResult(std::string_view(*utf8)) : ext.EmptyText();
}

std::int32_t Integer(const Extension& ext, const ExpressionDescription& expression, int index) {
    const nlohmann::json& value = Value(ext, expression, index);
    switch (expression.conversion) {
        case Conversion::Count:
            return answer::Count(value);
        case Conversion::IntegerFromText:
            return answer::IntegerFromText(value);
        case Conversion::PrimaryFlag: {
            // Only the exact text "1" marks the primary table.
            const std::string* flag = answer::Utf8(value);
            // A JSON number 1 is not a string and gives 0, as does the text "01".
            return flag && *flag == "1" ? 1 : 0;
        }
        case Conversion::Integer:
            return answer::Integer(value);
        default:
            return 0;  // a text has no integer rule
    }
}

}  // namespace fields
