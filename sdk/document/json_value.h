// The one concrete kind of parsed value behind Edif::json::Value. Only the
// reader builds these; everyone else sees the read-only Value interface.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/document/json_document.h"

namespace Edif::json {

class Node final : public Value {
public:
    explicit Node(Kind kind) : kind_(kind) {}

    Kind kind() const override { return kind_; }
    const Value& operator[](std::string_view key) const override;
    const Value& operator[](std::size_t index) const override;
    std::size_t size() const override;
    std::string_view name(std::size_t index) const override;
    std::string_view string() const override;
    std::int64_t integer() const override;
    double number() const override;
    bool boolean() const override;

    // Building, for the reader only. An object keeps one name per child, in
    // document order; duplicate names are kept and the first one wins lookups.
    std::string text;  // the value of a string
    std::int64_t integerValue = 0;
    double floatValue = 0;
    bool booleanValue = false;
    std::vector<std::unique_ptr<Node>> children;
    std::vector<std::string> names;

private:
    Kind kind_;
};

}  // namespace Edif::json
