// A small object hosted by the framework in place of the Extension, whose
// members record exactly what the dispatcher hands them. It lets the rules of
// dispatch be checked with values no real member could show (results above
// 0xFF, raw pointers, every parameter slot).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/text.h"
#include "sdk/host_bridge.h"
#include "sdk/hosted_object.h"
#include "sdk/runtime.h"

namespace dispatch_test {

class Probe {
public:
    explicit Probe(fusion::ObjectRecord* objectRecord);

    // Framework part, in the Extension's order.
    fusion::RunHeader* runHeader;
    fusion::ObjectRecord* objectRecord;
    Edif::HostBridge bridge;

    // What the last member call received, slot by slot, and where the
    // object's current-parameter pointer stood when it ran.
    std::vector<std::intptr_t> received;
    std::vector<float> receivedFloats;
    std::vector<WideString> receivedTexts;
    fusion::ParamRecord* paramAtCall = nullptr;
    int calls = 0;
    // What condition and integer-expression members return.
    std::intptr_t result = 0;
    // Numbers passed to the fallbacks.
    std::vector<std::string> fallbacks;

    void RawFour(std::intptr_t a, std::intptr_t b, std::intptr_t c, std::intptr_t d);
    void FloatIntText(float a, int b, const WideChar* c);
    void Sixteen(int a0, int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8, int a9,
                 int a10, int a11, int a12, int a13, int a14, int a15);
    std::intptr_t ConditionRaw(std::intptr_t a, std::intptr_t b, std::intptr_t c);
    bool ConditionTruth();
    bool ConditionThrows();
    std::intptr_t ExpressionInts(int a, int b);
    const WideChar* ExpressionText(const WideChar* text, int skip);
    float ExpressionFloat(float value, int times);
    const WideChar* ExpressionThrows(int index);

private:
    void Record(std::initializer_list<std::intptr_t> slots);
};

// The framework's door for the probe, which a test installs in place of the
// module's object.
const Edif::HostedObject& ProbeObject();

}  // namespace dispatch_test
