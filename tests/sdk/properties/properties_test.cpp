/*
 * Checks how the size of an EDITDATA block follows from the JSON property list, and how text
 * properties are read back out of such a block. The size tests pass a JSON list to the fixture,
 * which builds an SDK object from it, and then ask for the computed total. The reading tests also
 * assemble blocks byte by byte, so the layout is spelled out here apart from the code under test.
 * Message boxes are captured and compared along with the results. The computed size is module-wide
 * state that outlives a change of SDK object, so the fixture clears it around every test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/text_conversion.h"
#include "sdk/properties.h"
#include "sdk/sdk.h"
#include "tests/sdk/document/observed_boxes.h"

namespace {

using document_test::ObservedBox;

// The whole block's size, as the runtime's header records it.
void SetRecordedSize(std::vector<std::uint8_t>& block, std::size_t size) {
    // Least significant byte first into bytes 0 to 3, so a size of 72 becomes 48 00 00 00 in hex.
    // The block must already hold at least four bytes.
    for (int i = 0; i < 4; ++i) {
        block[i] = static_cast<std::uint8_t>(size >> (8 * i));
    }
}

// One property record as the editor stores it.
struct StoredProperty {
    // Stored in two bytes. The reader decides by this number, not by the JSON type, whether the
    // record holds text.
    std::uint16_t kind;
    // Its length goes into a single byte, so test titles have to stay within 255 bytes.
    std::string title;
    // Raw bytes with no terminator. Their length is not stored and follows from the record size:
    // size - 7 - title length.
    std::string value;
};

// A whole EDITDATA block: the runtime's header, the property header with the
// count, the checkbox bits (filled with noise the reader must skip), records.
std::vector<std::uint8_t> EditData(const std::vector<StoredProperty>& properties,
                                   std::uint16_t count) {
    // Two headers of 20 bytes each. Offsets written as 20 + n below count from the start of the
    // property header.
    std::vector<std::uint8_t> block(40, 0);
    // The count comes from the argument and not from the list, so a test can make a block whose
    // count disagrees with its records.
    block[20 + 12] = static_cast<std::uint8_t>(count & 0xFF);
    block[20 + 13] = static_cast<std::uint8_t>(count >> 8);
    // One bit per counted property, rounded up to whole bytes: 0 gives no byte, 1 to 8 give one, 9
    // gives two. The number of bytes decides where record 0 starts.
    block.insert(block.end(), (count + 7u) / 8u, 0xA5);
    for (const StoredProperty& property : properties) {
        // The size covers the record's own seven leading bytes (four of size, two of kind, one of
        // title length). Title "A" with value "one" gives 7 + 1 + 3 = 11, which is also the
        // distance to the next record.
        const std::uint32_t size =
            static_cast<std::uint32_t>(7 + property.title.size() + property.value.size());
        for (int i = 0; i < 4; ++i) {
            block.push_back(static_cast<std::uint8_t>(size >> (8 * i)));
        }
        block.push_back(static_cast<std::uint8_t>(property.kind & 0xFF));
        block.push_back(static_cast<std::uint8_t>(property.kind >> 8));
        block.push_back(static_cast<std::uint8_t>(property.title.size()));
        block.insert(block.end(), property.title.begin(), property.title.end());
        block.insert(block.end(), property.value.begin(), property.value.end());
    }
    // Has to come last, because the total is known once the records are in. It counts the
    // runtime's header too.
    SetRecordedSize(block, block.size());
    return block;
}

// For well-formed blocks, whose count equals the number of records.
std::vector<std::uint8_t> EditData(const std::vector<StoredProperty>& properties) {
    return EditData(properties, static_cast<std::uint16_t>(properties.size()));
}

std::string Utf8(const WideString& text) {
    return platform::WideToUtf8(text);
}

// Property `index` of a whole block, read as the Extension's constructor reads it.
WideString Read(const std::vector<std::uint8_t>& block, int index) {
    // Gets a bare pointer and no vector length, so the extent of the properties can come from
    // nowhere but the size recorded in the header. That is why tests shorten a block by changing
    // that field alone.
    const Edif::PropertyBlock properties = Edif::PropertyBlockOf(block.data());
    return Edif::GetPropertyStr(properties.bytes, properties.size, index);
}
// Finds a record without going through the recorded size: the bounds are the vector's real length
// less the 20 header bytes. The block must therefore be at least 20 bytes long.
const std::uint8_t* RecordAt(const std::vector<std::uint8_t>& block, unsigned index) {
    return Edif::Internal_DataAt(block.data() + 20, block.size() - 20, index);
}

class Properties : public testing::Test {
protected:
    void SetUp() override {
        // An SDK object left over from another test would supply its own JSON. A fatal failure
        // here keeps the test body from running.
        ASSERT_EQ(Edif::sdk, nullptr);
        Edif::ResetEDITDATASizeForTest();
    }
    void TearDown() override {
        // Destroys the SDK object while the box observer still exists. Left to member destruction,
        // which runs in reverse order, the observer would go first.
        built.reset();
        Edif::ResetEDITDATASizeForTest();
    }

    // Makes the module's SDK object from a language holding `language`.
    void Use(const std::string& language) {
        // Without this, the assignment below would construct the new SDK object before destroying
        // the old one, and two would exist for a moment.
        built.reset();
        built = std::make_unique<Edif::SDK>(
            nullptr,
            document_test::ParseBody(R"({"Identifier":"KSTV","Deutsch":)" + language + "}"));
    }
    // Takes comma-separated JSON objects without the brackets. An empty string gives an empty
    // array, which is not the same case as a missing "Properties" member.
    void UseProperties(const std::string& properties) {
        Use(R"({"Properties":[)" + properties + "]}");
    }

    std::unique_ptr<Edif::SDK> built;
    document_test::ObservedBoxes observed;
};

// One property list and the bytes its block needs, both headers included.
struct SizeCase {
    const char* name;
    std::string properties;
    std::uint16_t size;
};

// GoogleTest finds this by argument-dependent lookup and shows the row's name in place of a dump
// of the struct's bytes.
void PrintTo(const SizeCase& c, std::ostream* out) {
    *out << c.name;
}

class EditDataSize : public Properties, public testing::WithParamInterface<SizeCase> {};

TEST_P(EditDataSize, FollowsEachPropertysStorage) {
    UseProperties(GetParam().properties);
    EXPECT_EQ(Edif::GetEDITDATASizeFromJSON(), GetParam().size);
    // An unknown type would add nothing and raise a box. No box means that the type names were
    // recognised, "editbox string multiline" in lower case among them.
    EXPECT_TRUE(observed.Boxes().empty());
}

// Longer than a one-byte length can express. The row that uses it expects 254 bytes of title to be
// counted, neither 255 nor 300.
const std::string kLongTitle(300, 't');

// The sums follow the layout: 40 for the headers, plus the checkbox bytes, plus 7 for each record,
// its stored title and its default value. Two texts titled "Game ID" and "Private Key" give 40 + 1
// + (7 + 7) + (7 + 11) = 73. A number titled "a" takes 7 + 1 + 4 = 12, and groups and the types in
// NoTitleTypes take a bare 7 whatever their title. Nine properties need a second checkbox byte: 40
// + 2 + 63 = 105.
INSTANTIATE_TEST_SUITE_P(
    Storage, EditDataSize,
    testing::Values(
        SizeCase{"None", "", 40},
        SizeCase{
            "TwoTextsWithoutDefaults",
            R"({"Type":"Editbox String","Title":"Game ID"},{"Type":"Editbox String","Title":"Private Key"})",
            73},
        SizeCase{"CheckboxAddsTitle", R"({"Type":"Checkbox","Title":"ab"})", 41 + 9},
        SizeCase{"GroupAddsNoTitle", R"({"Type":"Group","Title":"Settings"})", 41 + 7},
        SizeCase{"LongTitleIsCut", R"({"Type":"Editbox String","Title":")" + kLongTitle + R"("})",
                 41 + 7 + 254},
        SizeCase{"DefaultTextCounts",
                 R"({"Type":"editbox string multiline","Title":"T","DefaultState":"hello"})",
                 41 + 7 + 1 + 5},
        SizeCase{"ComboBoxPrefix",
                 R"({"Type":"Combo Box Sorted","Title":"ab","DefaultState":"xyz"})",
                 41 + 7 + 2 + 3},
        SizeCase{"FileAndFolderBoxes",
                 R"({"Type":"Editbox File","Title":"a"},{"Type":"Editbox Image File","Title":"b"},)"
                 R"({"Type":"URL button","Title":"c"},{"Type":"Editbox Folder","Title":"d"})",
                 41 + 4 * 8},
        SizeCase{"FourByteValues",
                 R"({"Type":"Editbox Number","Title":"a"},{"Type":"Edit spin","Title":"a"},)"
                 R"({"Type":"Edit slider","Title":"a"},{"Type":"Color","Title":"a"},)"
                 R"({"Type":"Edit direction","Title":"a"},{"Type":"Editbox Float","Title":"a"},)"
                 R"({"Type":"Edit spin float","Title":"a"})",
                 40 + 1 + 7 * 12},
        SizeCase{"SizeIsEightBytes", R"({"Type":"Size","Title":"wh"})", 41 + 7 + 2 + 8},
        SizeCase{"NoTitleTypes",
                 R"({"Type":"Text","Title":"Note"},{"Type":"Folder","Title":"F"},)"
                 R"({"Type":"FolderEnd","Title":"F"},{"Type":"Edit button","Title":"B"})",
                 41 + 4 * 7},
        SizeCase{
            "NinePropertiesTakeTwoCheckboxBytes",
            R"({"Type":"Group"},{"Type":"Group"},{"Type":"Group"},{"Type":"Group"},)"
            R"({"Type":"Group"},{"Type":"Group"},{"Type":"Group"},{"Type":"Group"},{"Type":"Group"})",
            40 + 2 + 9 * 7}));

// A missing member counts as an empty list: headers alone, no checkbox byte and no box.
TEST_F(Properties, NoPropertiesMemberMeansNoProperties) {
    Use(R"({"Actions":[]})");
    EXPECT_EQ(Edif::GetEDITDATASizeFromJSON(), 40);
    EXPECT_TRUE(observed.Boxes().empty());
}

// The unknown property's title and default text are left out of the sum, and counting goes on with
// the checkbox after it: 40 + 1 + 7 + 2 = 50. The box quotes the type as the document spells it.
TEST_F(Properties, UnknownTypeIsReportedAndAddsNothing) {
    UseProperties(
        R"({"Type":"Slider","Title":"x","DefaultState":"abc"},{"Type":"Checkbox","Title":"ab"})");
    EXPECT_EQ(Edif::GetEDITDATASizeFromJSON(), 41 + 9);
    const std::vector<ObservedBox> expected = {
        {"GetEDITDATASizeFromJSON failed - KestroveGameAPI",
         "Calculation of edittime property size can't understand property type \"Slider\". "
         "(Deutsch)"}};
    EXPECT_EQ(observed.Boxes(), expected);
}

TEST_F(Properties, TooLargeIsReportedAndGivesTheLargestSize) {
    const ObservedBox tooLarge{"EDITDATA too large! - KestroveGameAPI",
                               "The JSON extension properties use more than 65535 bytes to store, "
                               "and are too large for Fusion. (Deutsch)"};
    // One text property: 41 + 7 + its default text.
    UseProperties(R"({"Type":"Editbox String","DefaultState":")" + std::string(65534 - 48, 'd') +
                  R"("})");
    // The largest size that passes without a box.
    EXPECT_EQ(Edif::GetEDITDATASizeFromJSON(), 65534);
    EXPECT_TRUE(observed.Boxes().empty());

    // The size computed above is cached, so without this reset the longer list would still answer
    // 65534.
    Edif::ResetEDITDATASizeForTest();
    UseProperties(R"({"Type":"Editbox String","DefaultState":")" + std::string(65535 - 48, 'd') +
                  R"("})");
    // One byte more reaches the reported limit, and the limit itself is the result.
    EXPECT_EQ(Edif::GetEDITDATASizeFromJSON(), 65535);
    EXPECT_EQ(observed.Boxes(), std::vector<ObservedBox>{tooLarge});

    Edif::ResetEDITDATASizeForTest();
    // Drops the box of the previous step, so that the comparison below sees just what the third
    // list raises.
    observed.Clear();
    std::string many;
    // 300 records of 7 + 250 bytes, 38 checkbox bytes and the headers make 77178. Cut to 16 bits
    // that would be 11642, a plausible but wrong size, so the sum must not wrap. The excess still
    // raises a single box.
    for (int i = 0; i < 300; ++i) {
        many += std::string(i == 0 ? "" : ",") + R"({"Type":"Editbox String","DefaultState":")" +
                std::string(250, 'd') + R"("})";
    }
    UseProperties(many);
    EXPECT_EQ(Edif::GetEDITDATASizeFromJSON(), 65535);
    EXPECT_EQ(observed.Boxes(), std::vector<ObservedBox>{tooLarge});
}

// The second call still answers 50 although the SDK object now has another list. After the reset
// the group is counted: 40 + 1 + 7 = 48.
TEST_F(Properties, SizeIsComputedOncePerModule) {
    UseProperties(R"({"Type":"Checkbox","Title":"ab"})");
    EXPECT_EQ(Edif::GetEDITDATASizeFromJSON(), 50);
    UseProperties(R"({"Type":"Group"})");
    EXPECT_EQ(Edif::GetEDITDATASizeFromJSON(), 50);
    Edif::ResetEDITDATASizeForTest();
    EXPECT_EQ(Edif::GetEDITDATASizeFromJSON(), 48);
}

// The first call has no JSON to work from and gives the bare 40. Were that kept, the call after
// the SDK object appears could not give 50.
TEST_F(Properties, WithoutAnSdkObjectNothingIsCached) {
    EXPECT_EQ(Edif::GetEDITDATASizeFromJSON(), 40);
    UseProperties(R"({"Type":"Checkbox","Title":"ab"})");
    EXPECT_EQ(Edif::GetEDITDATASizeFromJSON(), 50);
}

// The same sum as the row with two texts, but taken from the real document. A change to its
// property list changes this number.
TEST_F(Properties, TheShippedDocumentNeeds73Bytes) {
    const std::string bytes = document_test::ShippedDocument();
    char error[Edif::json::kErrorBufferSize] = {};
    built = std::make_unique<Edif::SDK>(
        nullptr, Edif::json::ParseDocument(bytes.data(), bytes.size(), error));
    EXPECT_EQ(Edif::GetEDITDATASizeFromJSON(), 73);
    EXPECT_TRUE(observed.Boxes().empty());

    // A stored block with the shipped titles. The second value holds a two-byte UTF-8 character,
    // so the test also covers the conversion to wide text and back.
    const auto block = EditData({{5, "Game ID", "12345"}, {5, "Private Key", "s\xC3\xA9kret"}});
    EXPECT_EQ(Utf8(Read(block, 0)), "12345");
    EXPECT_EQ(Utf8(Read(block, 1)), "s\xC3\xA9kret");
    EXPECT_TRUE(observed.Boxes().empty());
}

const char* kMixedProperties =
    R"({"Type":"Editbox String","Title":"Name"},{"Type":"Checkbox","Title":"On"},)"
    R"({"Type":"Editbox Number","Title":"Count"},{"Type":"Group","Title":"G"},)"
    R"({"Type":"Editbox String","Title":"Empty"},{"Type":"Editbox String","Title":"Last"})";

// Stored counterpart of kMixedProperties, in the same order. The number's value needs an explicit
// length of 4, since a plain literal would end at its first zero byte. The group is stored without
// its title, as the size rules have it.
std::vector<std::uint8_t> MixedBlock() {
    return EditData({{5, "Name", "first"},
                     {0, "On", ""},
                     {4, "Count", std::string("\x07\x00\x00\x00", 4)},
                     {0, "", ""},
                     {26, "Empty", ""},
                     {24, "Last", "\xE2\x82\xAC end"}});
}

// Records vary in length, so number 5 can be reached just by adding up the sizes of the five
// before it. The stored text kinds here are 5, 26 and 24.
TEST_F(Properties, TextValuesAreFoundByWalkingTheRecords) {
    UseProperties(kMixedProperties);
    const auto block = MixedBlock();
    const std::uint8_t* properties = block.data() + 20;
    EXPECT_EQ(Utf8(Read(block, 0)), "first");
    EXPECT_EQ(Utf8(Read(block, 4)), "");
    EXPECT_EQ(Utf8(Read(block, 5)), "\xE2\x82\xAC end");
    EXPECT_TRUE(observed.Boxes().empty());

    // Record 5 lies after the header, one checkbox byte and five records.
    const std::size_t offset = 20 + 1 + (7 + 4 + 5) + (7 + 2) + (7 + 5 + 4) + 7 + (7 + 5);
    // The offset adds up to 20 + 1 + 16 + 9 + 16 + 7 + 12 = 81 from the property header, or 101
    // from the start of the block.
    EXPECT_EQ(RecordAt(block, 5), properties + offset);
    EXPECT_EQ(RecordAt(block, 0), properties + 21);
}

TEST_F(Properties, CheckboxBitsAreSizedFromTheBlocksOwnCount) {
    UseProperties(kMixedProperties);
    // The editor stored nine properties' worth of checkbox bits.
    auto block = EditData({{5, "Name", "first"}}, 9);
    // Nine counted properties take two checkbox bytes, so the record starts at 42. Sizing the bits
    // from the six JSON properties would give one byte and put it at 41.
    EXPECT_EQ(RecordAt(block, 0), block.data() + 20 + 20 + 2);
    EXPECT_EQ(Utf8(Read(block, 0)), "first");
}

// A record of kind 0, as for the checkbox and the group, is reported as not existing, while the
// number's kind 4 is reported as not a string. A null block and indexes outside the list also
// count as not existing. The boxes are compared in call order, so reordering the reads means
// reordering the list.
TEST_F(Properties, ReadingWhatIsNotATextIsReported) {
    UseProperties(kMixedProperties);
    const auto block = MixedBlock();
    EXPECT_EQ(Read(block, 1), WideString());  // checkbox
    EXPECT_EQ(Read(block, 2), WideString());  // number
    EXPECT_EQ(Read(block, 3), WideString());  // group
    EXPECT_EQ(Read(block, 6), WideString());  // past the end
    EXPECT_EQ(Read(block, -1), WideString());
    EXPECT_EQ(Edif::GetPropertyStr(nullptr, 0, 0), WideString());  // no edit-time block
    const std::string caption = "DarkEdif property error - KestroveGameAPI";
    const std::vector<ObservedBox> expected = {
        {caption, "GetPropertyStr() error; property ID 1 does not exist."},
        {caption, "GetPropertyStr(ID = 2) is not a string property."},
        {caption, "GetPropertyStr() error; property ID 3 does not exist."},
        {caption, "GetPropertyStr() error; property ID 6 does not exist."},
        {caption, "GetPropertyStr() error; property ID -1 does not exist."},
        {caption, "GetPropertyStr() error; property ID 0 does not exist."}};
    EXPECT_EQ(observed.Boxes(), expected);
}

// Tries kinds 0 to 39 against a JSON property that is a text throughout, so the stored kind alone
// makes the difference. A text kind gives "v" and no box, the others an empty result and exactly
// one box.
TEST_F(Properties, OnlyTheTextKindsHoldText) {
    UseProperties(R"({"Type":"Editbox String","Title":"T"})");
    for (std::uint16_t kind = 0; kind < 40; ++kind) {
        const bool text = kind == 5 || kind == 7 || kind == 16 || kind == 19 || kind == 20 ||
                          kind == 22 || kind == 24 || kind == 26;
        observed.Clear();
        const auto block = EditData({{kind, "T", "v"}});
        EXPECT_EQ(Utf8(Read(block, 0)), text ? "v" : "") << kind;
        EXPECT_EQ(observed.Boxes().size(), text ? 0u : 1u) << kind;
    }
}

// "Properties" is an object here and not an array, so the list is not valid even though an SDK
// object exists. The direct lookup raises one box. The read raises the same box through its own
// lookup and then a second one for the missing property.
TEST_F(Properties, ReadingBeforeThePropertiesAreKnownIsReported) {
    Use(R"({"Properties":{"Type":"Editbox String"}})");
    const auto block = EditData({{5, "T", "v"}});
    EXPECT_EQ(RecordAt(block, 0), nullptr);
    EXPECT_EQ(Read(block, 0), WideString());
    const ObservedBox premature{"Premature function call - KestroveGameAPI",
                                "Internal_DataAt() const called for prop ID 0 without JSON "
                                "properties being valid."};
    const std::vector<ObservedBox> expected = {
        premature,
        premature,
        {"DarkEdif property error - KestroveGameAPI",
         "GetPropertyStr() error; property ID 0 does not exist."}};
    EXPECT_EQ(observed.Boxes(), expected);
}

TEST_F(Properties, RecordTooShortForItsTitleReadsAsEmpty) {
    UseProperties(R"({"Type":"Editbox String","Title":"T"})");
    auto block = EditData({{5, "Title", "value"}});
    // The record after the header and one checkbox byte claims 8 bytes but has
    // a title of 5.
    block[41] = 8;
    // The true size is 7 + 5 + 5 = 17. With 8, taking 7 and the title away leaves -4 bytes for the
    // value, which must not turn into a huge unsigned length. The JSON names no default text, so
    // empty is also what a default would give.
    EXPECT_EQ(Read(block, 0), WideString());
}

// A block saved with an older document (fewer properties), or damaged: what
// the block does not hold whole reads as the document's default, without a
// box, and nothing outside the block is read (the AddressSanitizer build
// checks that: each block is a vector of exactly its own length).
struct OldBlockCase {
    const char* name;
    std::vector<std::uint8_t> block;
    // Expected texts of properties 0, 1 and 2, in that order.
    std::vector<std::string> values;
};

void PrintTo(const OldBlockCase& c, std::ostream* out) {
    *out << c.name;
}

const char* kThreeTexts = R"({"Type":"Editbox String","Title":"A","DefaultState":"a-default"},)"
                          R"({"Type":"Editbox String","Title":"B","DefaultState":"b-default"},)"
                          R"({"Type":"Editbox String","Title":"C","DefaultState":"c-default"})";

// With these lengths the records start at 41, 52 and 63, and the block ends at 72.
const std::vector<StoredProperty> kThreeStored = {{5, "A", "one"}, {5, "B", "two"}, {5, "C", "3"}};
// Offsets of the records of kThreeStored in its block: 40 + one checkbox byte.
constexpr std::size_t kSecondRecord = 41 + 7 + 1 + 3;
constexpr std::size_t kThirdRecord = kSecondRecord + 7 + 1 + 3;

// Takes the block by value, so a row changes its own copy and calls can be nested to change two
// bytes.
std::vector<std::uint8_t> WithByte(std::vector<std::uint8_t> block, std::size_t at,
                                   std::uint8_t value) {
    block[at] = value;
    return block;
}

// Changes the recorded size and leaves the bytes in place, so the reader has to stop at a limit
// that lies inside real data.
std::vector<std::uint8_t> WithRecordedSize(std::vector<std::uint8_t> block, std::size_t size) {
    SetRecordedSize(block, size);
    return block;
}

class OldOrDamagedBlock : public Properties, public testing::WithParamInterface<OldBlockCase> {};

TEST_P(OldOrDamagedBlock, ReadsWhatItHoldsAndDefaultsTheRest) {
    UseProperties(kThreeTexts);
    const OldBlockCase& row = GetParam();
    // A copy of exactly the block's length.
    const std::vector<std::uint8_t> block(row.block.begin(), row.block.end());
    // All three are read from the same block, because damage to one record must leave those before
    // it readable.
    for (int index = 0; index < 3; ++index) {
        EXPECT_EQ(Utf8(Read(block, index)), row.values[static_cast<std::size_t>(index)])
            << "property " << index;
    }
    EXPECT_TRUE(observed.Boxes().empty());
}

// Once a record cannot be trusted, the ones after it cannot be located, so they read as defaults
// too. A high size byte of 0x10 turns 11 into 4107, far beyond the block's 72 bytes, and a size of
// 0 would keep the walk on the same spot. A recorded size of 68 cuts the third record (63 to 72),
// and one of 33 leaves out the second byte of the count. A count of 65535 asks for 8192 checkbox
// bytes, so even the first record is lost.
INSTANTIATE_TEST_SUITE_P(
    Blocks, OldOrDamagedBlock,
    testing::Values(
        OldBlockCase{"Whole", EditData(kThreeStored), {"one", "two", "3"}},
        OldBlockCase{"FromADocumentOfOneProperty",
                     EditData({{5, "A", "one"}}),
                     {"one", "b-default", "c-default"}},
        OldBlockCase{"FromADocumentWithoutProperties",
                     EditData({}),
                     {"a-default", "b-default", "c-default"}},
        OldBlockCase{"CountBeyondTheRecords",
                     EditData({{5, "A", "one"}}, 3),
                     {"one", "b-default", "c-default"}},
        OldBlockCase{
            "CountBelowTheRecords", EditData(kThreeStored, 1), {"one", "b-default", "c-default"}},
        // Its checkbox bits alone would reach past the end.
        OldBlockCase{"CountOfAllSixteenBits",
                     WithByte(WithByte(EditData(kThreeStored), 20 + 12, 0xFF), 20 + 13, 0xFF),
                     {"a-default", "b-default", "c-default"}},
        OldBlockCase{"RecordSizePastTheEnd",
                     WithByte(EditData(kThreeStored), kSecondRecord + 1, 0x10),
                     {"one", "b-default", "c-default"}},
        OldBlockCase{"RecordSizeOfZero",
                     WithByte(EditData(kThreeStored), kSecondRecord, 0),
                     {"one", "b-default", "c-default"}},
        OldBlockCase{"RecordSizeBelowItsHeader",
                     WithByte(EditData(kThreeStored), kThirdRecord, 6),
                     {"one", "two", "c-default"}},
        OldBlockCase{"HeaderSizeEndsInsideARecord",
                     WithRecordedSize(EditData(kThreeStored), kThirdRecord + 5),
                     {"one", "two", "c-default"}},
        OldBlockCase{"HeaderSizeEndsInsideTheCount",
                     WithRecordedSize(EditData(kThreeStored), 20 + 13),
                     {"a-default", "b-default", "c-default"}},
        OldBlockCase{"HeaderSizeBelowTheRuntimesHeader",
                     WithRecordedSize(EditData(kThreeStored), 3),
                     {"a-default", "b-default", "c-default"}}),
    [](const testing::TestParamInfo<OldBlockCase>& info) { return info.param.name; });

// The silent fallback is for texts. Property 1 is missing from the block, and its JSON type is a
// number, so there is no text default to give and the read is reported.
TEST_F(Properties, AMissingPropertyThatIsNotATextIsReported) {
    UseProperties(R"({"Type":"Editbox String","Title":"A"},{"Type":"Editbox Number","Title":"N"})");
    const auto block = EditData({{5, "A", "one"}});
    EXPECT_EQ(Read(block, 1), WideString());
    const std::vector<ObservedBox> expected = {
        {"DarkEdif property error - KestroveGameAPI",
         "GetPropertyStr(ID = 1) is not a string property."}};
    EXPECT_EQ(observed.Boxes(), expected);
}

}  // namespace
