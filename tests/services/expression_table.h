// Expression tables: an answer body in, every expression of a family out.
// A row names the values it expects; every other expression of the family
// must give its no-value result, so each row also checks what must stay empty.
#pragma once

#include <functional>
#include <map>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "extension/extension.h"
#include "tests/services/hosted_service.h"

namespace services_test {

// One expression, read with the row's index (ignored by expressions without
// one), as text: integers in decimal.
struct Reader {
    std::function<std::string(Extension&, int index)> read;
    std::string noValue;
};
using Readers = std::map<std::string, Reader>;

Reader TextAt(const WideChar* (Extension::*member)(int));
Reader IntegerAt(int (Extension::*member)(int));
Reader Text(const WideChar* (Extension::*member)());
Reader Integer(int (Extension::*member)());

// The request whose answer the row reads, and the condition that it fires.
struct Request {
    std::function<void(Extension&)> start;
    int condition;
};

struct ExpressionRow {
    std::string name;
    Request request;
    std::string body;
    int index = 0;
    std::map<std::string, std::string> expected;
};

inline std::ostream& operator<<(std::ostream& out, const ExpressionRow& row) {
    return out << row.name;
}

inline std::string RowName(const testing::TestParamInfo<ExpressionRow>& info) {
    return info.param.name;
}

// Serves `row.body`, makes the row's request, waits for its condition and
// compares every reader with the row's expectations.
void CheckRow(const Readers& readers, const ExpressionRow& row);

}  // namespace services_test
