/*
 * Parses the document on first use into a static that lasts until the program ends, so the
 * references handed out stay valid between tests. ShippedCounts() reads through ShippedLanguage()
 * and so shares that one parse.
 */
#include "tests/support/shipped_document.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace test_support {
namespace {

std::unique_ptr<Edif::json::Value> ParseShipped() {
    std::ifstream file(KESTROVE_DOCUMENT_PATH, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    char error[Edif::json::kErrorBufferSize] = {};
    auto root = Edif::json::ParseDocument(bytes.data(), bytes.size(), error);
    if (root == nullptr) {
        // This does not throw or end the test, and it is reported only in the test that asks
        // first, as the parse is not repeated.
        ADD_FAILURE() << KESTROVE_DOCUMENT_PATH << ": " << error;
    }
    return root;
}

}  // namespace

const Edif::json::Value& ShippedLanguage() {
    static const std::unique_ptr<Edif::json::Value> root = ParseShipped();
    if (root == nullptr || root->size() == 0) {
        return Edif::json::EmptyValue();
    }
    return (*root)[root->size() - 1];
}

DocumentCounts ShippedCounts() {
    const Edif::json::Value& language = ShippedLanguage();
    return {static_cast<int>(language["Actions"].size()),
            static_cast<int>(language["Conditions"].size()),
            static_cast<int>(language["Expressions"].size())};
}

}  // namespace test_support
