// Typed links from action, condition and expression numbers to members of the
// object. Bind<&Class::Member>() makes a small thunk that converts each raw
// 32-bit parameter slot to the member's own parameter type (int, float or
// text) and its result back to the runtime's form, so no member pointer is
// ever cast to a fixed signature.
#pragma once

#include <bit>
#include <cstdint>
#include <span>
#include <type_traits>
#include <utility>

#include "platform/text.h"

namespace Edif {

constexpr int kMaxParams = 16;

// What a parameter or result of a linked member is.
enum class ValueKind : std::uint8_t { None, Integer, Float, Text, Boolean };

using MemberThunk = std::intptr_t (*)(void* object, const std::intptr_t* slots);

struct LinkedMember {
    MemberThunk call = nullptr;
    int paramCount = 0;
    ValueKind params[kMaxParams] = {};
    ValueKind result = ValueKind::None;

    constexpr explicit operator bool() const { return call != nullptr; }
};

// A member and the action, condition or expression number it serves.
struct Link {
    int number = 0;
    LinkedMember member;
};

// Every member an object links, by kind; the order of the rows does not matter.
struct LinkTables {
    std::span<const Link> actions, conditions, expressions;
};

namespace detail {

template <typename T>
constexpr ValueKind KindOf() {
    if constexpr (std::is_void_v<T>)
        return ValueKind::None;
    else if constexpr (std::is_same_v<T, bool>)
        return ValueKind::Boolean;
    else if constexpr (std::is_same_v<T, float>)
        return ValueKind::Float;
    else if constexpr (std::is_same_v<T, const WideChar*>)
        return ValueKind::Text;
    else if constexpr (std::is_integral_v<T>)
        return ValueKind::Integer;
    else
        static_assert(sizeof(T) == 0,
                      "linked members take and return int, float or const WideChar*");
}

template <typename T>
T FromSlot(std::intptr_t slot) {
    if constexpr (std::is_same_v<T, float>) {
        return std::bit_cast<float>(static_cast<std::uint32_t>(slot));
    } else if constexpr (std::is_same_v<T, const WideChar*>) {
        return reinterpret_cast<const WideChar*>(slot);
    } else {
        return static_cast<T>(slot);
    }
}

template <typename T>
std::intptr_t ToSlot(T value) {
    if constexpr (std::is_same_v<T, float>) {
        return static_cast<std::intptr_t>(std::bit_cast<std::uint32_t>(value));
    } else if constexpr (std::is_same_v<T, const WideChar*>) {
        return reinterpret_cast<std::intptr_t>(value);
    } else {
        return static_cast<std::intptr_t>(value);
    }
}

template <typename Member>
struct MemberTraits;

template <typename Class, typename Result, typename... Args>
struct MemberTraits<Result (Class::*)(Args...)> {
    using ClassType = Class;
    using ResultType = Result;
    static constexpr int arity = sizeof...(Args);
};

template <auto Member, typename Class, typename Result, typename... Args, std::size_t... I>
std::intptr_t Invoke(void* object, const std::intptr_t* slots, std::index_sequence<I...>,
                     Result (Class::*)(Args...)) {
    auto& self = *static_cast<Class*>(object);
    if constexpr (std::is_void_v<Result>) {
        (self.*Member)(FromSlot<Args>(slots[I])...);
        return 0;
    } else {
        return ToSlot<Result>((self.*Member)(FromSlot<Args>(slots[I])...));
    }
}

template <auto Member>
std::intptr_t Thunk(void* object, const std::intptr_t* slots) {
    using Traits = MemberTraits<decltype(Member)>;
    return Invoke<Member>(object, slots, std::make_index_sequence<Traits::arity>{}, Member);
}

template <typename Class, typename Result, typename... Args>
constexpr void Describe(LinkedMember& linked, Result (Class::*)(Args...)) {
    static_assert(sizeof...(Args) <= kMaxParams);
    linked.paramCount = sizeof...(Args);
    int i = 0;
    ((linked.params[i++] = KindOf<Args>()), ...);
    linked.result = KindOf<Result>();
}

}  // namespace detail

template <auto Member>
constexpr LinkedMember Bind() {
    LinkedMember linked;
    linked.call = &detail::Thunk<Member>;
    detail::Describe(linked, Member);
    return linked;
}

}  // namespace Edif
