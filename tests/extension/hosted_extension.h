// What the client-core tests share: an Extension hosted by the stand-in
// runtime the way CreateRunObject hosts it, frames run by hand, answers built
// from a body, a small definition document with the two edit-time properties,
// and the message boxes the object shows.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "extension/api_response.h"
#include "extension/extension.h"
#include "platform/text.h"
#include "sdk/sdk.h"
#include "tools/host/stand_in_runtime.h"

namespace core_test {

// UTF-8 of a zero-terminated wide text (an expression's result).
std::string Utf8(const WideChar* text);
std::string Utf8(WideStringView text);
WideString Wide(std::string_view utf8);

// An answer of `type` whose HTTP response (status 200) carries `body`.
std::unique_ptr<ApiResponse> AnswerWithBody(RequestType type, std::string body);
// An answer of `type` without an HTTP response, as after a network failure.
std::unique_ptr<ApiResponse> AnswerWithoutResponse(RequestType type);

// The module's framework object built from a document whose current language
// declares the two "Editbox String" properties and, when given, expressions
// with the given return types ("String" or "Integer"). Edif::sdk points at it
// while it lives.
class TestDocument {
public:
    explicit TestDocument(const std::vector<std::string>& expressionReturns = {});
    ~TestDocument();
    Edif::SDK& sdk() { return *framework; }

private:
    fusion::ModuleInterface moduleInterface{};
    std::unique_ptr<Edif::SDK> framework;
};

// An edit-time block holding "Game ID" and "Private Key" with these values.
std::vector<std::uint8_t> EditDataWith(std::string_view gameId, std::string_view privateKey);

class HostedExtension {
public:
    explicit HostedExtension(std::vector<std::uint8_t>* editData = nullptr);
    ~HostedExtension();

    // One frame: the runtime's call of the object's handler.
    void Frame() { ext->DeliverResponses(); }
    // Frames until `done` holds; false when the guard ran out first (a hung
    // test, not a measure of speed).
    bool RunFramesUntil(const std::function<bool()>& done,
                        std::chrono::milliseconds guard = std::chrono::seconds(120));
    // How often `condition` has been generated so far.
    int GeneratedCount(int condition) const;

    host::StandInRuntime runtime;
    fusion::ObjectRecord* record;
    std::unique_ptr<Extension> ext;
};

// The message boxes shown while this lives, as "caption|text" in UTF-8.
class ObservedBoxes {
public:
    ObservedBoxes();
    ~ObservedBoxes();
    std::vector<std::string> Boxes() const;
};

}  // namespace core_test
