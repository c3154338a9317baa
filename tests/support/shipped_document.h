// The definition document as the build ships it, read with the framework's
// own reader and taken as the module takes it (the root's last member, the
// language). Tests take the numbers of actions, conditions and expressions
// from here rather than copying them.
#pragma once

#include "sdk/document/json_document.h"

namespace test_support {

// Read once; a document that cannot be read or parsed fails the test and
// reads as the empty value.
const Edif::json::Value& ShippedLanguage();

struct DocumentCounts {
    int actions = 0;
    int conditions = 0;
    int expressions = 0;
};

// Also the first number past the end of each list.
DocumentCounts ShippedCounts();

}  // namespace test_support
