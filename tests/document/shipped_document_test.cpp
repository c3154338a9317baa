/*
 * Holds the shipped definition document to a fixed shape, so that a change to it cannot silently
 * break the code linked to its entries by number. One test scans the raw bytes for the marker line
 * and minified form; the others parse the document afresh through ParseShipped and compare its
 * keys, counts and parameter lists with expected values. An entry's position in its array is its
 * number, so inserting or removing one in the middle shifts all later ones. The tables here must
 * then change together with the document.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sdk/json_document.h"
#include "tests/document/observed_boxes.h"

namespace {

using Edif::json::Kind;
using Edif::json::Value;

// Returns null when parsing fails, after recording the parser's message. The fatal ASSERT macros
// cannot be used in a function that returns a value, so each caller has to check for null before
// it dereferences the root.
std::unique_ptr<Value> ParseShipped() {
    const std::string bytes = document_test::ShippedDocument();
    char error[Edif::json::kErrorBufferSize] = {};
    auto root = Edif::json::ParseDocument(bytes.data(), bytes.size(), error);
    EXPECT_NE(root, nullptr) << error;
    return root;
}

// Keeps the order of the document, which lets callers compare order, spelling and number of keys
// in one step.
std::vector<std::string> Names(const Value& object) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < object.size(); ++i) {
        names.emplace_back(object.name(i));
    }
    return names;
}

// Parameter types of an entry, one letter each: S for "String", I for "Integer".
std::string Signature(const Value& entry) {
    std::string letters;
    // Each parameter is a pair of type and description, so [["String","a"],["Integer","b"]] gives
    // "SI".
    const Value& parameters = entry["Parameters"];
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        // The explicit type selects access by index; a bare 0 is also a null pointer constant and
        // could be taken for a text key.
        const std::string_view type = parameters[i][std::size_t{0}].string();
        // An unknown type becomes '?', which occurs in no expected signature, so the caller's
        // comparison fails and names the entry.
        letters += type == "String" ? 'S' : type == "Integer" ? 'I' : '?';
        // Every parameter carries a short description for the editor.
        EXPECT_EQ(parameters[i].size(), 2u);
        EXPECT_FALSE(parameters[i][1].string().empty());
    }
    return letters;
}

TEST(ShippedDocument, IsTheMarkerLineAndMinifiedJson) {
    const std::string bytes = document_test::ShippedDocument();
    // The marker line takes 21 bytes: two slashes, 18 digits and the line feed. JSON therefore
    // starts at index 21, and this check leaves at least three bytes of it for the steps below.
    ASSERT_GT(bytes.size(), 23u);
    EXPECT_EQ(bytes.substr(0, 21), "//638536428026188047\n");
    EXPECT_EQ(bytes.find('\n', 21), std::string::npos) << "minified: one line after the marker";
    EXPECT_EQ(bytes.back(), '}');
    // No white space between tokens; texts keep theirs.
    bool inString = false;
    for (std::size_t i = 21; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else {
            EXPECT_TRUE(c != ' ' && c != '\t' && c != '\r' && c != '\n') << "at byte " << i;
        }
    }
}

TEST(ShippedDocument, RootAndLanguageInOrder) {
    auto root = ParseShipped();
    ASSERT_NE(root, nullptr);
    // Comparing whole vectors also rejects additional keys, not just missing or reordered ones.
    EXPECT_EQ(Names(*root), (std::vector<std::string>{"Identifier", "Dependencies", "UK English"}));
    EXPECT_EQ((*root)["Identifier"].string(), "KSTV");
    EXPECT_TRUE((*root)["Dependencies"].is(Kind::String));
    EXPECT_EQ((*root)["Dependencies"].string(), "");
    const Value& language = (*root)["UK English"];
    EXPECT_EQ(Names(language), (std::vector<std::string>{"About", "Actions", "Conditions",
                                                         "Expressions", "Properties"}));
    EXPECT_EQ(language["About"]["Name"].string(), "Kestrove API");
    // The loader test expects the same three counts from the embedded resource, so a new entry
    // means changing both places.
    EXPECT_EQ(language["Actions"].size(), 41u);
    EXPECT_EQ(language["Conditions"].size(), 32u);
    EXPECT_EQ(language["Expressions"].size(), 58u);
}

TEST(ShippedDocument, TwoTextPropertiesWithoutDefaults) {
    auto root = ParseShipped();
    ASSERT_NE(root, nullptr);
    const Value& properties = (*root)["UK English"]["Properties"];
    ASSERT_EQ(properties.size(), 2u);
    const char* titles[] = {"Game ID", "Private Key"};
    // The order of the properties is fixed as well: the title is compared by index.
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(properties[i]["Type"].string(), "Editbox String");
        EXPECT_EQ(properties[i]["Title"].string(), titles[i]);
        EXPECT_TRUE(properties[i]["DefaultState"].is(Kind::None));
    }
}

TEST(ShippedDocument, ActionParametersMatchTheMembers) {
    // Position = action number. The members linked to these numbers take the
    // same kinds in the same order (int for I, text for S).
    const std::vector<std::string> expected = {
        "SS",   "",     "S",   "S",    "I",   "",    "",  "S", "",   "",     // 0-9
        "SIIS", "SIIS", "II",  "IIII", "",    "I",   "",  "",  "I",  "I",    // 10-19
        "S",    "S",    "S",   "SS",   "SSS", "S",   "S", "S", "SS", "SSS",  // 20-29
        "SS",   "SS",   "SSS", "SS",   "SS",  "SSS", "",  "",  "S",  "S",    // 30-39
        "IIII"};                                                             // 40
    auto root = ParseShipped();
    ASSERT_NE(root, nullptr);
    const Value& actions = (*root)["UK English"]["Actions"];
    // Stops the test on a different count, since the loop below indexes the document by the
    // table's length.
    ASSERT_EQ(actions.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(Signature(actions[i]), expected[i]) << "action " << i;
        EXPECT_TRUE(actions[i]["Title"].is(Kind::None)) << "action " << i;
    }
}

TEST(ShippedDocument, EveryConditionIsTriggeredAndTakesNothing) {
    auto root = ParseShipped();
    ASSERT_NE(root, nullptr);
    const Value& conditions = (*root)["UK English"]["Conditions"];
    // The loop takes its length from the document; the count of 32 is held by
    // RootAndLanguageInOrder.
    for (std::size_t i = 0; i < conditions.size(); ++i) {
        // The kind is checked apart from the value, so a text or number in place of a JSON boolean
        // is reported as such.
        EXPECT_TRUE(conditions[i]["Triggered"].is(Kind::Boolean)) << "condition " << i;
        EXPECT_TRUE(conditions[i]["Triggered"].boolean()) << "condition " << i;
        EXPECT_EQ(Signature(conditions[i]), "") << "condition " << i;
        EXPECT_TRUE(conditions[i]["Title"].is(Kind::None)) << "condition " << i;
    }
}

TEST(ShippedDocument, ExpressionReturnsAndParametersMatchTheMembers) {
    // The return type is spelled as in the document, while the parameters use the letters that
    // Signature produces.
    struct Expected {
        const char* returns;
        const char* parameters;
    };
    const char* S = "String";
    const char* I = "Integer";
    // Position = expression number.
    const std::vector<Expected> expected = {
        {S, ""},  {S, ""},  {S, ""},  {S, ""},  {S, ""},  {S, ""},   {S, ""},   // 0-6
        {I, ""},  {S, "I"}, {S, "I"}, {I, "I"}, {S, "I"}, {S, "II"},            // 7-12
        {S, "I"}, {S, "I"}, {S, "I"}, {S, "I"}, {I, "I"}, {S, "I"},  {I, "I"},  // 13-19
        {I, ""},  {I, ""},  {S, "I"}, {I, "I"}, {S, "I"}, {S, "I"},  {I, "I"},  // 20-26
        {S, "I"}, {S, "I"}, {I, "I"},                                           // 27-29
        {I, ""},  {S, "I"}, {I, "I"}, {S, "I"}, {I, "I"},                       // 30-34
        {I, ""},  {S, "I"}, {I, "I"}, {S, "I"}, {S, "I"}, {S, "I"},  {S, "I"},  // 35-41
        {S, ""},  {I, ""},  {S, "I"}, {S, ""},                                  // 42-45
        {I, ""},  {I, "I"},                                                     // 46-47
        {I, ""},  {I, ""},  {I, ""},  {I, ""},  {I, ""},  {I, ""},   {I, ""},   // 48-54
        {S, ""},  {S, ""},  {S, ""}};                                           // 55-57
    auto root = ParseShipped();
    ASSERT_NE(root, nullptr);
    const Value& expressions = (*root)["UK English"]["Expressions"];
    // As with the actions, a differing count must end the test before the table's indexes are used
    // on the document.
    ASSERT_EQ(expressions.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(expressions[i]["Returns"].string(), expected[i].returns) << "expression " << i;
        EXPECT_EQ(Signature(expressions[i]), expected[i].parameters) << "expression " << i;
        EXPECT_TRUE(expressions[i]["Title"].is(Kind::None)) << "expression " << i;
    }
}

}  // namespace
