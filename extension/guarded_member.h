// Nothing may be thrown back to the runtime from an action or expression
// member; these wrap a member's body and turn any failure into the member's
// neutral result.
#pragma once

#include <cstdint>

#include "extension/extension.h"
#include "platform/text.h"

// A text parameter as an owned copy: the runtime's text is valid only during
// the call, and a request thread reads it later. A null text reads as empty.
inline WideString CopyText(const WideChar* text) {
    return text ? WideString(text) : WideString();
}

template <class Body>
void GuardAction(Body&& body) noexcept {
    try {
        body();
    } catch (...) {
    }
}

template <class Body>
std::int32_t GuardInteger(Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return 0;
    }
}

// The runtime frees nothing it did not allocate for an expression result, so
// a literal is a safe last resort when even the empty text cannot be copied.
template <class Body>
const WideChar* GuardText(Extension& ext, Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
    }
    try {
        return ext.EmptyText();
    } catch (...) {
        return WIDE("");
    }
}

// Starts a request thread that composes with `compose` from the configuration
// as it is when the thread runs, sends, and posts the answer with
// `conditionId`. `compose` must own copies of the action's parameters.
template <class Compose>
void StartComposedRequest(Extension& ext, RequestType type, std::int32_t conditionId,
                          Compose compose) {
    ext.StartRequest([&ext, type, conditionId, compose = std::move(compose)] {
        GuardAction([&] { ext.SendAndPost(type, conditionId, compose); });
    });
}
