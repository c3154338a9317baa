/*
 * Wraps member functions of Extension as readers with one signature, so text and integer
 * expressions, indexed or not, can sit in one table. CheckRow serves a row's body, waits for the
 * request's condition and then compares every reader's text.
 */
#include "tests/services/expression_table.h"

#include <string>

namespace services_test {

Reader TextAt(const WideChar* (Extension::*member)(int)) {
    return {[member](Extension& ext, int index) { return Utf8((ext.*member)(index)); }, ""};
}

Reader IntegerAt(int (Extension::*member)(int)) {
    return {[member](Extension& ext, int index) { return std::to_string((ext.*member)(index)); },
            "0"};
}

Reader Text(const WideChar* (Extension::*member)()) {
    return {[member](Extension& ext, int) { return Utf8((ext.*member)()); }, ""};
}

Reader Integer(int (Extension::*member)()) {
    return {[member](Extension& ext, int) { return std::to_string((ext.*member)()); }, "0"};
}

void CheckRow(const Readers& readers, const ExpressionRow& row) {
    for (const auto& [name, value] : row.expected) {
        // The comparison below walks the readers, not the row, so a misspelled name would
        // otherwise go unnoticed and its value unchecked.
        ASSERT_TRUE(readers.count(name)) << "no expression named " << name;
    }
    HostedService service;
    service.server.QueueReply({200, row.body});
    row.request.start(*service.ext);
    ASSERT_TRUE(service.AwaitCondition(row.request.condition));
    for (const auto& [name, reader] : readers) {
        const auto expected = row.expected.find(name);
        EXPECT_EQ(reader.read(*service.ext, row.index),
                  expected == row.expected.end() ? reader.noValue : expected->second)
            << "expression " << name << " at index " << row.index;
        // Readers return their own std::string, so nothing compared above still points into what
        // is released here.
        service.runtime.ReleaseExpressionStrings();
    }
}

}  // namespace services_test
