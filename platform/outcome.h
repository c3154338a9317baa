// The one shape of a failure that crosses a layer: an operation gives its
// value, or the reason it has none, in words. A failure is an ordinary value
// here, never an exception, so that it can be handed on, stored in an answer
// or written into a trace line as it is.
//
//   platform::Outcome<ThreadHandle> started = platform::StartThread(...);
//   if (!started) Log("could not start (%s)", started.reason().c_str());
//   ... started.value() ...
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace platform {

// Why an operation gave no value. `code` singles out the few failures that a
// caller treats apart from the others; every other failure is Failed, and its
// words say what happened.
struct Failure {
    enum class Code {
        Failed,
        DeadlineExceeded,  // it ran out of the time it was given
        Cancelled,         // another thread ended it
    };
    std::string reason;  // empty when nothing is known
    Code code = Code::Failed;
};

inline Failure Fail(std::string reason, Failure::Code code = Failure::Code::Failed) {
    return Failure{std::move(reason), code};
}

// A value of T, or a Failure. One made without either holds a failure with no
// reason: "nothing came".
template <typename T>
class Outcome {
public:
    Outcome() : state(std::in_place_index<1>) {}
    Outcome(T value) : state(std::in_place_index<0>, std::move(value)) {}
    Outcome(Failure failure) : state(std::in_place_index<1>, std::move(failure)) {}

    bool ok() const { return state.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Only when ok(); otherwise std::bad_variant_access, a mistake of the caller's.
    T& value() { return std::get<0>(state); }
    const T& value() const { return std::get<0>(state); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    // Only when !ok(), to hand the failure on: `return outcome.failure();`.
    const Failure& failure() const { return std::get<1>(state); }
    // A success has no failure, and gives an empty reason.
    const std::string& reason() const { return ok() ? NoReason() : failure().reason; }
    Failure::Code code() const { return ok() ? Failure::Code::Failed : failure().code; }

private:
    static const std::string& NoReason() {
        static const std::string none;
        return none;
    }
    std::variant<T, Failure> state;
};

// An operation without a value: done, or a Failure. One made without a
// failure is done.
template <>
class Outcome<void> {
public:
    Outcome() = default;
    Outcome(Failure failure) : failed(true), why(std::move(failure)) {}

    bool ok() const { return !failed; }
    explicit operator bool() const { return ok(); }
    const Failure& failure() const { return why; }
    const std::string& reason() const { return why.reason; }
    Failure::Code code() const { return why.code; }

private:
    bool failed = false;
    Failure why;
};

}  // namespace platform
