/*
 * Pins the bytes BuildEditData produces: the size of the whole, the property count, the records
 * and the growth of the checkbox bits.
 */
#include "tools/host/edit_data.h"

#include <gtest/gtest.h>

namespace {

TEST(EditData, LaysOutHeadersCheckboxBitsAndRecords) {
    const std::vector<std::uint8_t> bytes =
        host::BuildEditData({{"Game ID", "42"}, {"Key", "é", 7}});
    // 20 + 20 header bytes, one checkbox byte, then the records.
    ASSERT_EQ(bytes.size(), 41u + (7 + 7 + 2) + (7 + 3 + 2));
    EXPECT_EQ(bytes[32], 2);  // property count, little-endian at header bytes 12-13
    EXPECT_EQ(bytes[33], 0);
    const std::vector<std::uint8_t> first(bytes.begin() + 41, bytes.begin() + 41 + 16);
    EXPECT_EQ(first, (std::vector<std::uint8_t>{16, 0, 0, 0, 5, 0, 7, 'G', 'a', 'm', 'e', ' ', 'I',
                                                'D', '4', '2'}));
    const std::vector<std::uint8_t> second(bytes.begin() + 57, bytes.end());
    // The é is two bytes in UTF-8, so the record's length is 7 + 3 + 2 = 12, its own seven leading
    // bytes included.
    EXPECT_EQ(second, (std::vector<std::uint8_t>{12, 0, 0, 0, 7, 0, 3, 'K', 'e', 'y', 0xC3, 0xA9}));
}

TEST(EditData, NinePropertiesTakeTwoCheckboxBytes) {
    const std::vector<host::PropertyValue> nine(9, host::PropertyValue{"", ""});
    // Eight checkbox bits fill a byte and the ninth opens another; with empty names and values
    // each record is its 7 leading bytes, 105 in all.
    EXPECT_EQ(host::BuildEditData(nine).size(), 40u + 2 + 9 * 7);
}

}  // namespace
