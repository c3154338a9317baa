/*
 * Checks the shipped document first as raw bytes, then as a parsed tree, and finally against the
 * members the module registers. The tree tests each parse it afresh through ParseShipped and must
 * assert the root is not null before they dereference it. The last test builds a whole framework
 * object around the document and watches the registration for message boxes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sdk/document/json_document.h"
#include "sdk/link_check.h"
#include "sdk/sdk.h"
#include "services/registration.h"
#include "tests/sdk/document/observed_boxes.h"

namespace {

using Edif::json::Kind;
using Edif::json::Value;

// A failed parse is recorded here with the parser's message, but null is still returned, so
// callers need their own fatal check. The tree is used after `bytes` has been destroyed.
std::unique_ptr<Value> ParseShipped() {
    const std::string bytes = document_test::ShippedDocument();
    char error[Edif::json::kErrorBufferSize] = {};
    auto root = Edif::json::ParseDocument(bytes.data(), bytes.size(), error);
    EXPECT_NE(root, nullptr) << error;
    return root;
}

// Keeps the order of the members, so comparing the result with a list checks their order as well
// as their presence.
std::vector<std::string> Names(const Value& object) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < object.size(); ++i) {
        names.emplace_back(object.name(i));
    }
    return names;
}

TEST(ShippedDocument, IsTheMarkerLineAndMinifiedJson) {
    const std::string bytes = document_test::ShippedDocument();
    // The marker takes 21 bytes: two slashes, 18 digits and the newline. The smallest object,
    // "{}", would make 23, so the document must be longer than that. The check is fatal because
    // substr and back below rely on the length.
    ASSERT_GT(bytes.size(), 23u);
    EXPECT_EQ(bytes.substr(0, 21), "//638536428026188047\n");
    // The marker's own newline is at index 20, so a search from 21 finds only later ones.
    EXPECT_EQ(bytes.find('\n', 21), std::string::npos) << "minified: one line after the marker";
    EXPECT_EQ(bytes.back(), '}');
    // No white space between tokens; texts keep theirs.
    bool inString = false;
    for (std::size_t i = 21; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (inString) {
            if (c == '\\') {
                // Skips the escaped character, so that in "a\"b" the middle quote does not end the
                // string and flip the state for the rest of the scan.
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
    EXPECT_EQ(Names(*root), (std::vector<std::string>{"Identifier", "Dependencies", "UK English"}));
    EXPECT_EQ((*root)["Identifier"].string(), "KSTV");
    EXPECT_TRUE((*root)["Dependencies"].is(Kind::String));
    EXPECT_EQ((*root)["Dependencies"].string(), "");
    const Value& language = (*root)["UK English"];
    EXPECT_EQ(Names(language), (std::vector<std::string>{"About", "Actions", "Conditions",
                                                         "Expressions", "Properties"}));
    EXPECT_EQ(language["About"]["Name"].string(), "Kestrove API");
}

TEST(ShippedDocument, TwoTextPropertiesWithoutDefaults) {
    auto root = ParseShipped();
    ASSERT_NE(root, nullptr);
    const Value& properties = (*root)["UK English"]["Properties"];
    // Fatal, because the loop below indexes entries 0 and 1.
    ASSERT_EQ(properties.size(), 2u);
    const char* titles[] = {"Game ID", "Private Key"};
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(properties[i]["Type"].string(), "Editbox String");
        EXPECT_EQ(properties[i]["Title"].string(), titles[i]);
        EXPECT_TRUE(properties[i]["DefaultState"].is(Kind::None));
    }
}

// The editor shows a title and a short description for every parameter.
TEST(ShippedDocument, EveryParameterIsDescribed) {
    auto root = ParseShipped();
    ASSERT_NE(root, nullptr);
    const Value& language = (*root)["UK English"];
    for (const char* list : {"Actions", "Conditions", "Expressions"}) {
        const Value& entries = language[list];
        for (std::size_t i = 0; i < entries.size(); ++i) {
            // An entry itself must have no title; titles belong to its parameters.
            EXPECT_TRUE(entries[i]["Title"].is(Kind::None)) << list << " " << i;
            const Value& parameters = entries[i]["Parameters"];
            for (std::size_t k = 0; k < parameters.size(); ++k) {
                // Each parameter is a pair, and index 1 must hold a text that is not empty.
                EXPECT_EQ(parameters[k].size(), 2u) << list << " " << i;
                EXPECT_FALSE(parameters[k][1].string().empty()) << list << " " << i;
            }
        }
    }
}

TEST(ShippedDocument, EveryConditionIsTriggeredAndTakesNothing) {
    auto root = ParseShipped();
    ASSERT_NE(root, nullptr);
    const Value& conditions = (*root)["UK English"]["Conditions"];
    for (std::size_t i = 0; i < conditions.size(); ++i) {
        // The kind is checked apart from the value, so a text or number cannot pass for true.
        EXPECT_TRUE(conditions[i]["Triggered"].is(Kind::Boolean)) << "condition " << i;
        EXPECT_TRUE(conditions[i]["Triggered"].boolean()) << "condition " << i;
        EXPECT_EQ(conditions[i]["Parameters"].size(), 0u) << "condition " << i;
    }
}

// The members the module registers, walked against the shipped document the
// way Initialize checks them: every one agrees with its entry, and every entry
// has one.
TEST(ShippedDocument, EveryEntryIsLinkedToAMemberThatAgrees) {
    const std::string bytes = document_test::ShippedDocument();
    char error[Edif::json::kErrorBufferSize] = {};
    fusion::ModuleInterface moduleInterface{};
    Edif::SDK framework(&moduleInterface,
                        Edif::json::ParseDocument(bytes.data(), bytes.size(), error));
    // Constructing the framework must publish it through the global Edif::sdk. `error` is filled
    // while the constructor's argument is evaluated, so it can explain a failure here.
    ASSERT_EQ(Edif::sdk, &framework) << error;
    // Created after the framework, so boxes shown during construction are not counted and the list
    // below covers the registration alone.
    document_test::ObservedBoxes boxes;
    EXPECT_EQ(Edif::RegisterLinks(ExtensionLinks()), 0);
    EXPECT_EQ(boxes.Boxes(), std::vector<document_test::ObservedBox>{});
    const Value& language = framework.CurrentLanguage();
    // Built after RegisterLinks: the links are held by reference and the counts are taken from the
    // document, which gives the two sides to compare.
    const struct {
        const char* kind;
        const std::vector<Edif::LinkedMember>& links;
        std::size_t count;
    } tables[] = {{"action", framework.actionLinks, language["Actions"].size()},
                  {"condition", framework.conditionLinks, language["Conditions"].size()},
                  {"expression", framework.expressionLinks, language["Expressions"].size()}};
    for (const auto& table : tables) {
        // Without this check an empty list would pass, since the loop below would have nothing to
        // visit.
        ASSERT_GT(table.count, 0u) << table.kind;
        ASSERT_EQ(table.links.size(), table.count) << table.kind;
        for (std::size_t i = 0; i < table.links.size(); ++i) {
            // Equal sizes are not enough: a slot can exist and still convert to false because no
            // member was linked to it.
            EXPECT_TRUE(table.links[i]) << table.kind << " " << i << " has no member";
        }
    }
}

}  // namespace
