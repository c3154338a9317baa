// Expressions 0 to 6, 56 and 57, and the access to the current answer that
// every answer-reading expression shares. None of them changes the current
// answer; anything unreadable gives the empty text.
#include <nlohmann/json.hpp>

#include "extension/answer_reading.h"
#include "extension/extension.h"
#include "sdk/diagnostics.h"

const nlohmann::json* Extension::ReadAnswer(RequestType type) const {
    if (!currentResponse || currentResponse->type != type)
        return nullptr;
    return currentResponse->Parsed();
}

const nlohmann::json* Extension::ReadAnyAnswer() const {
    return currentResponse ? currentResponse->Parsed() : nullptr;
}

const WideChar* Extension::TextResult(const WideString& text) {
    return bridge.CopyString(text);
}

const WideChar* Extension::TextResult(std::string_view utf8) {
    return bridge.CopyUtf8String(utf8);
}

const WideChar* Extension::EmptyText() {
    return bridge.CopyString(WideStringView());
}

namespace {

const WideChar* AnswerText(Extension& ext, const nlohmann::json& value) {
    if (const std::string* utf8 = answer::Utf8(value))
        return ext.TextResult(std::string_view(*utf8));
    return ext.EmptyText();
}

}  // namespace

const WideChar* Extension::GetResponseJson() {
    const nlohmann::json* root = ReadAnyAnswer();
    if (!root)
        return EmptyText();
    // Depth is bounded when the body is parsed, so the recursive dump is safe.
    return TextResult(
        Edif::Utf8ToWide(root->dump(4, ' ', false, nlohmann::json::error_handler_t::replace)));
}

const WideChar* Extension::GetRequestTypeName() {
    return RequestTypeName(currentResponse ? currentResponse->type : RequestType{0});
}

const WideChar* Extension::GetSuccess() {
    return AnswerText(*this, answer::Member(ReadAnyAnswer(), {"success"}));
}

const WideChar* Extension::GetMessage() {
    return AnswerText(*this, answer::Member(ReadAnyAnswer(), {"message"}));
}

const WideChar* Extension::GetUsername() {
    return TextResult(ConfigValue(username));
}

const WideChar* Extension::GetUserToken() {
    return TextResult(ConfigValue(userToken));
}

const WideChar* Extension::GetGuestName() {
    return TextResult(ConfigValue(guestName));
}

const WideChar* Extension::GetGameId() {
    return TextResult(ConfigValue(gameId));
}

const WideChar* Extension::GetPrivateKey() {
    return TextResult(ConfigValue(privateKey));
}
