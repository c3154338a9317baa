/*
 * Answers lookups on a parsed tree without failing: a wrong kind, an unknown name or an index past
 * the end gives the shared empty node, a zero, false or an empty view. Lookups can therefore be
 * chained unchecked, since the empty node answers further lookups with itself. References and
 * views into the tree last only as long as the tree does.
 */
#include "sdk/document/json_value.h"

namespace Edif::json {

const Value& EmptyValue() {
    // Shared by every failed lookup; never changed after construction.
    static const Node empty(Kind::None);
    return empty;
}

const Value& Node::operator[](std::string_view key) const {
    if (kind_ == Kind::Object) {
        for (std::size_t i = 0; i < names.size() && i < children.size(); ++i) {
            if (names[i] == key) {
                return *children[i];
            }
        }
    }
    return EmptyValue();
}

const Value& Node::operator[](std::size_t index) const {
    // Members of an object can be walked by index too, alongside name(index).
    if ((kind_ == Kind::Array || kind_ == Kind::Object) && index < children.size()) {
        return *children[index];
    }
    return EmptyValue();
}

std::size_t Node::size() const {
    return kind_ == Kind::Array || kind_ == Kind::Object ? children.size() : 0;
}

std::string_view Node::name(std::size_t index) const {
    if (kind_ == Kind::Object && index < names.size()) {
        return names[index];
    }
    return {};
}

std::string_view Node::string() const {
    return kind_ == Kind::String ? std::string_view(text) : std::string_view();
}

std::int64_t Node::integer() const {
    return kind_ == Kind::Integer ? integerValue : 0;
}

double Node::number() const {
    if (kind_ == Kind::Integer) {
        // A double cannot hold every integer beyond 2^53, so 9007199254740993 comes back as
        // 9007199254740992.
        return static_cast<double>(integerValue);
    }
    return kind_ == Kind::Float ? floatValue : 0.0;
}

bool Node::boolean() const {
    return kind_ == Kind::Boolean && booleanValue;
}

}  // namespace Edif::json
