// Any bytes as the body of a service answer, of any kind: ParseResponse gives a
// value or nothing, and every expression of the object, read through the same
// links the runtime's calls reach, returns a value or its no-value result. The
// answer is delivered the way a request thread hands it over, so the
// expressions read it as the current answer.
//
// Input: byte 0 picks the answer's kind (0 and 21 are kinds no request has),
// byte 1 is an extra list index, byte 2 bit 0 makes an answer without an HTTP
// response; the rest is the body.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "extension/api_response.h"
#include "extension/extension.h"
#include "extension/parse_response.h"
#include "sdk/document/json_document.h"
#include "sdk/sdk.h"
#include "services/registration.h"
#include "tools/host/edit_data.h"
#include "tools/host/stand_in_runtime.h"

namespace {

void Require(bool holds) {
    if (!holds) {
        std::abort();
    }
}

// The object as CreateRunObject makes it, with a framework object whose
// document declares the two edit-time properties; built once per process.
struct HostedObject {
    HostedObject() {
        static const char kDocument[] =
            "//0\n{\"English\":{\"Actions\":[],\"Conditions\":[],\"Expressions\":[],"
            "\"Properties\":[{\"Type\":\"Editbox String\",\"Title\":\"Game ID\"},"
            "{\"Type\":\"Editbox String\",\"Title\":\"Private Key\"}]}}";
        char error[Edif::json::kErrorBufferSize] = {};
        framework = std::make_unique<Edif::SDK>(
            &moduleInterface, Edif::json::ParseDocument(kDocument, sizeof kDocument - 1, error));
        editData = host::BuildEditData("1", "fuzz-private-key");
        record = runtime.NewObjectRecord();
        ext = std::make_unique<Extension>(
            record, reinterpret_cast<fusion::EditData*>(editData.data()), nullptr);
        record->extension = ext.get();
    }

    fusion::ModuleInterface moduleInterface{};
    std::unique_ptr<Edif::SDK> framework;
    std::vector<std::uint8_t> editData;
    host::StandInRuntime runtime;
    fusion::ObjectRecord* record = nullptr;
    std::unique_ptr<Extension> ext;
};

HostedObject& Object() {
    static HostedObject* object = new HostedObject();  // lives as long as the process
    return *object;
}

std::unique_ptr<ApiResponse> Answer(RequestType type, std::string_view body, bool withResponse) {
    auto answer = std::make_unique<ApiResponse>(type);
    if (!withResponse) {
        answer->result = platform::Fail("Could not establish connection");
        return answer;
    }
    answer->result = HttpReply{200, {}, std::string(body)};
    return answer;
}

// A text result must be a terminated text the runtime can take: one it
// allocated, or a constant of the module (the kind names).
void CheckText(HostedObject& object, std::intptr_t raw) {
    const auto* text = reinterpret_cast<const WideChar*>(raw);
    Require(text != nullptr);
    std::size_t length = 0;
    while (text[length] != 0) {
        ++length;
    }
    const std::size_t allocated = object.runtime.StringAllocationSize(text);
    Require(allocated == 0 || allocated >= (length + 1) * sizeof(WideChar));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) {
        return 0;
    }
    // Every kind, no kind (0) and the first value past the kinds.
    const auto type = static_cast<RequestType>(data[0] % (std::size(kRequestTypes) + 2));
    const int extraIndex = data[1];
    const bool withResponse = (data[2] & 1) == 0;
    const std::string_view body(reinterpret_cast<const char*>(data + 3), size - 3);

    // The body is read up to its first NUL byte, so what follows one changes nothing.
    const std::unique_ptr<nlohmann::json> parsed = ParseResponse(body);
    const std::unique_ptr<nlohmann::json> again =
        ParseResponse(std::string(body) + std::string("\0}garbage", 9));
    Require((parsed == nullptr) == (again == nullptr));
    Require(parsed == nullptr || *parsed == *again);

    HostedObject& object = Object();
    object.ext->PostResponse(Answer(type, body, withResponse), 13);
    object.ext->DeliverResponses();

    static const int kIndexes[] = {0, 1, 2, -1, INT_MIN, INT_MAX};
    std::vector<int> indexes(std::begin(kIndexes), std::end(kIndexes));
    indexes.push_back(extraIndex);
    for (const Edif::Link& link : ExtensionLinks().expressions) {
        const Edif::LinkedMember& member = link.member;
        for (const int index : indexes) {
            std::intptr_t slots[Edif::kMaxParams] = {};
            for (int i = 0; i < member.paramCount; ++i) {
                Require(member.params[i] == Edif::ValueKind::Integer);
                // The second parameter (a size directory) stays small and positive.
                slots[i] = i == 0 ? index : 1 + (extraIndex & 3);
            }
            const std::intptr_t result = member.call(object.ext.get(), slots);
            if (member.result == Edif::ValueKind::Text) {
                CheckText(object, result);
            }
            if (member.paramCount == 0) {
                break;  // the other indexes would ask the same question
            }
        }
        object.runtime.ReleaseExpressionStrings();
    }
    return 0;
}
