/*
 * Builds what an Extension needs to run inside a test, then drives it by hand. TestDocument
 * publishes its framework through the global Edif::sdk, and HostedExtension joins a runtime record
 * to an Extension whose responses RunFramesUntil delivers. ObservedBoxes records through one
 * process-wide observer and one shared list, so two of them cannot be used side by side.
 */
#include "tests/extension/hosted_extension.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include "platform/observation.h"
#include "platform/text_conversion.h"
#include "sdk/document/json_document.h"
#include "tools/host/edit_data.h"

namespace core_test {

std::string Utf8(const WideChar* text) {
    return text ? platform::WideToUtf8(WideStringView(text)) : std::string("<null>");
}

std::string Utf8(WideStringView text) {
    return platform::WideToUtf8(text);
}

WideString Wide(std::string_view utf8) {
    return platform::Utf8ToWide(utf8);
}

std::unique_ptr<ApiResponse> AnswerWithBody(RequestType type, std::string body) {
    auto answer = std::make_unique<ApiResponse>(type);
    answer->result = HttpReply{200, {}, std::move(body)};
    return answer;
}

std::unique_ptr<ApiResponse> AnswerWithoutResponse(RequestType type) {
    auto answer = std::make_unique<ApiResponse>(type);
    answer->result = platform::Fail("Could not establish connection");
    return answer;
}

TestDocument::TestDocument(const std::vector<std::string>& expressionReturns) {
    std::string expressions;
    for (const std::string& returns : expressionReturns) {
        if (!expressions.empty())
            expressions += ",";
        // The return type goes in unescaped, so it must hold no quote or backslash.
        expressions += R"({"Title":"E","Returns":")" + returns + R"(","Parameters":[]})";
    }
    const std::string document =
        "//0\n{\"English\":{\"Actions\":[],\"Conditions\":[],\"Expressions\":[" + expressions +
        "],\"Properties\":[{\"Type\":\"Editbox String\",\"Title\":\"Game ID\"},"
        "{\"Type\":\"Editbox String\",\"Title\":\"Private Key\"}]}}";
    char error[Edif::json::kErrorBufferSize] = {};
    auto root = Edif::json::ParseDocument(document.data(), document.size(), error);
    if (!root)
        throw std::runtime_error(std::string("test document: ") + error);
    // The framework is given the address of moduleInterface, which is declared before it and
    // therefore outlives it.
    framework = std::make_unique<Edif::SDK>(&moduleInterface, std::move(root));
    Edif::sdk = framework.get();
}

TestDocument::~TestDocument() {
    // A TestDocument made later has taken over the global, and destroying the earlier one must not
    // clear it.
    if (Edif::sdk == framework.get())
        Edif::sdk = nullptr;
}

std::vector<std::uint8_t> EditDataWith(std::string_view gameId, std::string_view privateKey) {
    return host::BuildEditData(std::string(gameId), std::string(privateKey));
}

HostedExtension::HostedExtension(std::vector<std::uint8_t>* editData)
    : record(runtime.NewObjectRecord()) {
    // The Extension gets a pointer into the caller's vector, not a copy of the block.
    ext = std::make_unique<Extension>(
        record, editData ? reinterpret_cast<fusion::EditData*>(editData->data()) : nullptr,
        nullptr);
    record->extension = ext.get();
    // The evaluator captures this, so the object must stay where it was built. Any number other
    // than AnyRequestFinished is answered by RequestFinished.
    runtime.SetConditionEvaluator([this](fusion::ObjectRecord*, int condition) -> std::intptr_t {
        return condition == ConditionNumber(Condition::AnyRequestFinished)
                   ? ext->AnyRequestFinished()
                   : ext->RequestFinished();
    });
}

HostedExtension::~HostedExtension() {
    // The Extension ends while the runtime and its record still exist.
    ext.reset();
}

bool HostedExtension::RunFramesUntil(const std::function<bool()>& done,
                                     std::chrono::milliseconds guard) {
    const auto deadline = std::chrono::steady_clock::now() + guard;
    for (;;) {
        // A frame runs before the first check, so even a condition that already holds costs one
        // frame. The deadline is read only after done() has failed, so a late frame that succeeds
        // still counts.
        Frame();
        if (done())
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

int HostedExtension::GeneratedCount(int condition) const {
    const std::vector<int>& generated = runtime.generated();
    return static_cast<int>(std::count(generated.begin(), generated.end(), condition));
}

namespace {

std::mutex boxesMutex;
std::vector<std::string> boxes;

void ObserveBox(int kind, const WideChar* first, const WideChar* second) {
    if (kind != static_cast<int>(platform::Observed::MessageBox))
        return;
    std::lock_guard lock(boxesMutex);
    boxes.push_back(Utf8(first) + "|" + Utf8(second));
}

}  // namespace

ObservedBoxes::ObservedBoxes() {
    {
        // Emptying the list before the observer is set keeps boxes from an earlier test out of
        // this one.
        std::lock_guard lock(boxesMutex);
        boxes.clear();
    }
    platform::SetObserver(&ObserveBox);
}

ObservedBoxes::~ObservedBoxes() {
    platform::SetObserver(nullptr);
}

std::vector<std::string> ObservedBoxes::Boxes() const {
    std::lock_guard lock(boxesMutex);
    // The copy is made while the lock is still held.
    return boxes;
}

}  // namespace core_test
