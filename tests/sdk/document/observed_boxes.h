// Records what the framework shows and writes while a test runs: its message
// boxes (caption and text) and its trace lines, in UTF-8, through the
// platform's observer. One recorder at a time.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/document/json_document.h"

namespace document_test {

struct ObservedBox {
    std::string caption;
    std::string text;
    bool operator==(const ObservedBox&) const = default;
};

class ObservedBoxes {
public:
    ObservedBoxes();
    ~ObservedBoxes();
    ObservedBoxes(const ObservedBoxes&) = delete;
    ObservedBoxes& operator=(const ObservedBoxes&) = delete;

    std::vector<ObservedBox> Boxes() const;
    std::vector<std::string> TraceLines() const;
    void Clear();
};

// The marker line the shipped document starts with.
inline constexpr std::string_view kMarker = "//638536428026188047\n";

// Parses `body` behind the marker line; fails the test when it does not parse.
std::unique_ptr<Edif::json::Value> ParseBody(std::string_view body);

// The shipped document's bytes, as the build made them.
std::string ShippedDocument();

}  // namespace document_test
