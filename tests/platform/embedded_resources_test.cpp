/*
 * Builds a two-row resource table in the test program itself and looks entries up through the
 * platform code. A lookup succeeds when type and number both match exactly, case included.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/resources.h"

namespace {
// The zero sits before the last byte, so a copy that stopped at it would return 6 bytes instead of
// 8.
const unsigned char kDocument[] = {'/', '/', '1', '\n', '{', '}', 0, 0xFF};
const unsigned char kOther[] = {'x'};
}  // namespace

// What the module's build generates from its resource script.
extern "C" const EmbeddedResource kestroveEmbeddedResources[] = {
    {"OTHER", 102, kOther, sizeof kOther},
    {"EDIF", 102, kDocument, sizeof kDocument},
};
// Has to equal the number of rows above; an extern array does not carry its length.
extern "C" const std::size_t kestroveEmbeddedResourceCount = 2;

namespace {

TEST(EmbeddedResourcesTest, FindsByTypeAndNumber) {
    std::string bytes;
    ASSERT_TRUE(platform::LoadModuleResource("EDIF", 102, &bytes));
    EXPECT_EQ(bytes, std::string(reinterpret_cast<const char*>(kDocument), sizeof kDocument));
}

TEST(EmbeddedResourcesTest, OtherTypesAndNumbersAreMissing) {
    std::string bytes;
    EXPECT_FALSE(platform::LoadModuleResource("EDIF", 101, &bytes));
    EXPECT_FALSE(platform::LoadModuleResource("EDIFF", 102, &bytes));
    EXPECT_FALSE(platform::LoadModuleResource("edif", 102, &bytes));
    EXPECT_TRUE(bytes.empty());
}

}  // namespace
