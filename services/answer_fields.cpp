#include "services/answer_fields.h"

#include <nlohmann/json.hpp>

#include "extension/answer_reading.h"

namespace fields {

namespace {

const nlohmann::json& Element(const Extension& ext, RequestType kind, const char* list, int index,
                              const char* key) {
    return answer::ElementMember(answer::Member(ext.ReadAnswer(kind), {list}), index, key);
}

const WideChar* TextOrEmpty(Extension& ext, const nlohmann::json& value) {
    const std::string* utf8 = answer::Utf8(value);
    return utf8 ? ext.TextResult(std::string_view(*utf8)) : ext.EmptyText();
}

}  // namespace

std::int32_t Count(const Extension& ext, RequestType kind, const char* list) {
    return answer::Count(answer::Member(ext.ReadAnswer(kind), {list}));
}

const WideChar* ElementText(Extension& ext, RequestType kind, const char* list, int index,
                            const char* key) {
    return TextOrEmpty(ext, Element(ext, kind, list, index, key));
}

std::int32_t ElementInteger(const Extension& ext, RequestType kind, const char* list, int index,
                            const char* key) {
    return answer::Integer(Element(ext, kind, list, index, key));
}

std::int32_t ElementIntegerFromText(const Extension& ext, RequestType kind, const char* list,
                                    int index, const char* key) {
    return answer::IntegerFromText(Element(ext, kind, list, index, key));
}

const WideChar* MemberText(Extension& ext, RequestType kind, const char* key) {
    return TextOrEmpty(ext, answer::Member(ext.ReadAnswer(kind), {key}));
}

std::int32_t MemberInteger(const Extension& ext, RequestType kind, const char* key) {
    return answer::Integer(answer::Member(ext.ReadAnswer(kind), {key}));
}

std::int32_t MemberIntegerFromText(const Extension& ext, RequestType kind, const char* key) {
    return answer::IntegerFromText(answer::Member(ext.ReadAnswer(kind), {key}));
}

}  // namespace fields
