/*
 * Implements an object whose members note the arguments they were called with, and the table of
 * plain functions through which the framework creates, drives and destroys it. Linked members hand
 * their integer slots to Record before doing anything else, while the fallbacks add only to a
 * separate list of strings. A test can therefore tell from the probe's fields which route a call
 * took.
 */
#include "probe_object.h"

#include <stdexcept>

namespace dispatch_test {

// The parameter hides the member of the same name, so runHeader is read from the argument even
// though it is initialized before the objectRecord member.
Probe::Probe(fusion::ObjectRecord* objectRecord)
    : runHeader(objectRecord->runHeader), objectRecord(objectRecord), bridge(objectRecord) {}

// Replaces the slots of the previous call, while calls keeps adding up. The float and text lists
// are not cleared here, so they may still hold values from an earlier member.
void Probe::Record(std::initializer_list<std::intptr_t> slots) {
    ++calls;
    received.assign(slots);
    paramAtCall = objectRecord->currentParam;
}

void Probe::RawFour(std::intptr_t a, std::intptr_t b, std::intptr_t c, std::intptr_t d) {
    Record({a, b, c, d});
}

void Probe::FloatIntText(float a, int b, const WideChar* c) {
    Record({b});
    receivedFloats = {a};
    receivedTexts = {c != nullptr ? WideString(c) : WIDE("(null)")};
}

void Probe::Sixteen(int a0, int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8, int a9,
                    int a10, int a11, int a12, int a13, int a14, int a15) {
    Record({a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15});
}

std::intptr_t Probe::ConditionRaw(std::intptr_t a, std::intptr_t b, std::intptr_t c) {
    Record({a, b, c});
    return result;
}

bool Probe::ConditionTruth() {
    Record({});
    return result != 0;
}

bool Probe::ConditionThrows() {
    Record({});
    throw std::runtime_error("probe failure");
}

std::intptr_t Probe::ExpressionInts(int a, int b) {
    Record({a, b});
    return result;
}

const WideChar* Probe::ExpressionText(const WideChar* text, int skip) {
    Record({skip});
    // The local copy dies on return, so the result has to come from the bridge. With "abcd" and
    // skip 1 it is "bcd"; a skip past the end makes substr throw std::out_of_range.
    const WideString value(text);
    return bridge.CopyString(WideStringView(value).substr(static_cast<std::size_t>(skip)));
}

const WideChar* Probe::ExpressionThrows(int index) {
    Record({index});
    throw std::runtime_error("probe failure");
}

float Probe::ExpressionFloat(float value, int times) {
    Record({times});
    receivedFloats = {value};
    return value * static_cast<float>(times);
}

}  // namespace dispatch_test

namespace dispatch_test {
namespace {

void* Create(fusion::ObjectRecord* objectRecord, fusion::EditData*, void*) {
    return new Probe(objectRecord);
}

void Destroy(void* object) {
    // Deleting through void* would not run the destructor, so the type is restored first.
    delete static_cast<Probe*>(object);
}

std::int16_t HandleFrame(void*) {
    return 0;
}

Edif::HostBridge& Bridge(void* object) {
    return static_cast<Probe*>(object)->bridge;
}

void UnlinkedAction(void* object, int number) {
    static_cast<Probe*>(object)->fallbacks.push_back("action " + std::to_string(number));
}

std::intptr_t UnlinkedCondition(void* object, int number) {
    static_cast<Probe*>(object)->fallbacks.push_back("condition " + std::to_string(number));
    return 0;
}

std::intptr_t UnlinkedExpression(void* object, int number) {
    static_cast<Probe*>(object)->fallbacks.push_back("expression " + std::to_string(number));
    return 0;
}

// The probe links its members by hand, number by number, so that the rules of
// dispatch can be tried with members the document does not describe.
constexpr Edif::HostedObject kProbeObject = {
    &Create,         &Destroy,           &HandleFrame,        &Bridge,
    &UnlinkedAction, &UnlinkedCondition, &UnlinkedExpression, nullptr,
};

}  // namespace

const Edif::HostedObject& ProbeObject() {
    return kProbeObject;
}

}  // namespace dispatch_test
