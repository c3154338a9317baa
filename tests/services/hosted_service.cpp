/*
 * Hosts one Extension in a fake runtime against a local test server. Tests start requests on the
 * object, then an Await call runs frames that deliver responses until enough conditions were
 * generated or the guard time is over. The server's recorded targets show what was sent.
 */
#include "tests/services/hosted_service.h"

#include <algorithm>
#include <thread>

#include "extension/base_url.h"
#include "platform/text_conversion.h"

namespace services_test {

std::string Utf8(const WideChar* text) {
    return text ? platform::WideToUtf8(WideStringView(text)) : std::string("<null>");
}

HostedService::HostedService() {
    // The object copies the base URL when it is made.
    SetServiceBaseUrl(server.WideBaseUrl());
    record = runtime.NewObjectRecord();
    ext = std::make_unique<Extension>(record, nullptr, nullptr);
    record->extension = ext.get();
    // Looks ext up at each call, so conditions may be evaluated only while the object exists.
    runtime.SetConditionEvaluator([this](fusion::ObjectRecord*, int condition) -> std::intptr_t {
        return condition == ConditionNumber(Condition::AnyRequestFinished)
                   ? ext->AnyRequestFinished()
                   : ext->RequestFinished();
    });
    ext->SetGameId(WIDE("g1"));
}

HostedService::~HostedService() {
    DestroyObject();
}

// May be called more than once: the destructor calls it again after a test has done so. The
// record's pointer is cleared first, so it never refers to a destroyed object.
void HostedService::DestroyObject() {
    if (record) {
        record->extension = nullptr;
    }
    ext.reset();
}

bool HostedService::RunFramesUntil(const std::function<bool()>& done,
                                   std::chrono::milliseconds guard) {
    const auto deadline = std::chrono::steady_clock::now() + guard;
    for (;;) {
        // Delivery comes before both checks, so even a zero guard gets one frame.
        ext->DeliverResponses();
        if (done()) {
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The count runs from the start of the service, so waiting for a second sign-in takes 2, not 1.
bool HostedService::AwaitCondition(int condition, int count, std::chrono::milliseconds guard) {
    return RunFramesUntil([&] { return GeneratedCount(condition) >= count; }, guard);
}

int HostedService::AwaitFirstCondition(std::chrono::milliseconds guard) {
    return RunFramesUntil([&] { return GeneratedTotal() > 0; }, guard) ? runtime.generated().front()
                                                                       : -1;
}

int HostedService::GeneratedCount(int condition) const {
    const auto& generated = runtime.generated();
    return static_cast<int>(std::count(generated.begin(), generated.end(), condition));
}

int HostedService::GeneratedTotal() const {
    return static_cast<int>(runtime.generated().size());
}

std::string HostedService::UnsignedTarget(std::size_t n) const {
    const auto targets = server.Targets();
    if (n >= targets.size()) {
        return "<no request " + std::to_string(n) + ">";
    }
    const std::string& target = targets[n];
    // Without a signature rfind gives npos, and the whole target is returned.
    return target.substr(0, target.rfind("&signature="));
}

}  // namespace services_test
