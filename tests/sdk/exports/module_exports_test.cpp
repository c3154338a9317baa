// The module's exports, called by the stand-in runtime on the built module.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "loaded_shipped_module.h"
#include "platform/text_conversion.h"
#include "tests/support/shipped_document.h"

namespace exports_test {
namespace {

using Boxes = std::vector<std::pair<std::string, std::string>>;

// Converts to UTF-8 so that expected lists can be plain string literals. Order and empty entries
// are kept.
std::vector<std::string> Utf8List(const std::vector<WideString>& texts) {
    std::vector<std::string> list;
    for (const WideString& text : texts) {
        list.push_back(platform::WideToUtf8(text));
    }
    return list;
}

using Exports = ModuleFixture;

TEST_F(Exports, ShippedObjectIsDescribedToTheRuntime) {
    Load();
    ASSERT_EQ(Module().Start(), 0);
    const fusion::RunObjectInfos& infos = Module().infos();
    const test_support::DocumentCounts counts = test_support::ShippedCounts();
    // Fatal, because the loop below compares against slot 0 and would prove nothing for an empty
    // list.
    ASSERT_GT(counts.actions, 0);
    EXPECT_EQ(infos.numConditions, counts.conditions);
    EXPECT_EQ(infos.numActions, counts.actions);
    EXPECT_EQ(infos.numExpressions, counts.expressions);
    EXPECT_EQ(infos.editDataSize, 73);
    EXPECT_EQ(std::uint32_t{infos.options}, 0u);  // a copy: the member may be misaligned
    EXPECT_EQ(infos.priority, 100);
    EXPECT_EQ(infos.editPrefs, 0);
    EXPECT_EQ(std::string(infos.identifier, 4), "KSTV");
    EXPECT_EQ(infos.version, 1);
    // Every list holds one routine per entry and ends with null.
    for (int i = 0; i < counts.actions; ++i) {
        // All action slots must hold the same routine, so slot 0 serves as the reference for the
        // others.
        EXPECT_EQ(infos.actions[i], infos.actions[0]) << i;
    }
    // The count is also the index of the terminator: with 41 actions, slots 0 to 40 hold the
    // routine and slot 41 is null.
    EXPECT_EQ(infos.actions[counts.actions], nullptr);
    EXPECT_EQ(infos.conditions[counts.conditions], nullptr);
    EXPECT_EQ(infos.expressions[counts.expressions], nullptr);
    EXPECT_NE(infos.conditions[0], nullptr);
    EXPECT_NE(infos.expressions[counts.expressions - 1], nullptr);
    EXPECT_TRUE(Module().dependencies().empty());  // the document came from the resource
    EXPECT_EQ(host::ObservationLog::Boxes(), Boxes{});
}

TEST_F(Exports, RunObjectInfosLeavesTheRuntimesOwnByte) {
    Load();
    ASSERT_EQ(Module().Start(), 0);
    fusion::RunObjectInfos infos;
    // The pattern shows which bytes the export leaves alone: `reserved` must still be 0xAB
    // afterwards, while the action count proves that the rest of the record was filled in.
    std::memset(&infos, 0xAB, sizeof infos);
    EXPECT_EQ(Module().exports().GetRunObjectInfos(Runtime().moduleInterface(), &infos), 1);
    EXPECT_EQ(infos.reserved, 0xAB);
    EXPECT_EQ(infos.numActions, test_support::ShippedCounts().actions);
}

TEST_F(Exports, GetInfosAnswersEachQuery) {
    Load();
    // Queries 0, 2, 6, 7 and 8 have answers of their own. The others must give 0, whether they
    // fall in a gap (1, 3, 5), past the end (9) or below zero (-1).
    const std::pair<int, std::uint32_t> cases[] = {{0, 0x0300}, {2, 0x0100}, {6, 2}, {7, 254},
                                                   {8, 1},      {1, 0},      {3, 0}, {5, 0},
                                                   {9, 0},      {-1, 0}};
    for (const auto& [query, answer] : cases) {
        EXPECT_EQ(Module().exports().GetInfos(query), answer) << "query " << query;
    }
}

TEST_F(Exports, ObjectRecordSizeIsTheRuntimes) {
    Load();
    // The edit data is null here, and the size must come back all the same.
    EXPECT_EQ(Module().exports().GetRunObjectDataSize(Runtime().runHeader(), nullptr), 188);
}

TEST_F(Exports, DependenciesNameTheDocumentFromDiskFirst) {
    std::string listed = ShippedDocument();
    const std::string from = "\"Dependencies\":\"\"";
    // Fatal, because replace throws when it is given npos as its position.
    ASSERT_NE(listed.find(from), std::string::npos);
    // The array mixes a text, a number and a non-ASCII name. The number 7 must become an empty
    // entry instead of being dropped, so "ü.txt" stays fourth in the list, after the document's
    // own name.
    listed.replace(listed.find(from), from.size(), "\"Dependencies\":[\"extra.dll\",7,\"ü.txt\"]");
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {ShippedDocument(), {"KestroveGameAPI.json"}},
        {listed, {"KestroveGameAPI.json", "extra.dll", "", "ü.txt"}},
    };
    for (const auto& [document, expected] : cases) {
        // The language-specific name is found first, but the list names the
        // module's own name with the suffix "json".
        Load({{"KestroveGameAPI.EN.json", document}});
        ASSERT_EQ(Module().Start(), 0);
        EXPECT_EQ(Utf8List(Module().dependencies()), expected);
        const WideChar** again = Module().exports().GetDependencies();
        EXPECT_EQ(again, Module().exports().GetDependencies());  // built once
        // The terminator follows the last expected name: index 1 for the shipped document and
        // index 4 for the changed one.
        EXPECT_EQ(again[expected.size()], nullptr);
        // Called by hand so that the module is unloaded and its sandbox removed before the next
        // Load replaces the runtime. The framework calls it again after the test, when resetting
        // the empty pointers does nothing.
        TearDown();
    }
}

TEST_F(Exports, DestroyWithoutAnExtensionClearsItsSlot) {
    Load();
    ASSERT_EQ(Module().Start(), 0);
    fusion::ObjectRecord* empty = Runtime().NewObjectRecord();
    // A record that never got an extension must be accepted, and its slot must stay null.
    EXPECT_EQ(Module().exports().DestroyRunObject(empty, 0), 0);
    EXPECT_EQ(empty->extension, nullptr);

    fusion::ObjectRecord* object = Module().CreateInstance("1", "k");
    ASSERT_NE(object->extension, nullptr);
    Module().DestroyInstance(object);
    // The null slot matters for the two calls below, which reuse the record: a stale pointer there
    // would lead them to a destroyed extension.
    EXPECT_EQ(object->extension, nullptr);
    EXPECT_EQ(Module().exports().DestroyRunObject(object, 1), 0);
    EXPECT_EQ(Module().exports().HandleRunObject(object), 0);
}

TEST_F(Exports, PauseAndContinueAreOneRoutine) {
    Load();
    ASSERT_EQ(Module().Start(), 0);
    // Both are cast to void* so that the addresses can be compared whatever the declared function
    // types are.
    EXPECT_EQ(reinterpret_cast<void*>(Module().exports().PauseRunObject),
              reinterpret_cast<void*>(Module().exports().ContinueRunObject));
    fusion::ObjectRecord* object = Module().CreateInstance("1", "k");
    EXPECT_EQ(Module().exports().PauseRunObject(object), 0);
    EXPECT_EQ(Module().exports().ContinueRunObject(object), 0);
}

TEST_F(Exports, TwoInstancesShareTheLinksButNotTheirSettings) {
    Load();
    ASSERT_EQ(Module().Start(), 0);
    fusion::ObjectRecord* first = Module().CreateInstance("game one", "key/1");
    fusion::ObjectRecord* second = Module().CreateInstance("game two", "key/2");
    ASSERT_NE(first->extension, second->extension);
    // Properties are stored as typed; only the game ID's setter action encodes.
    EXPECT_EQ(Module().Expression(first, 56).utf8(), "game one");
    EXPECT_EQ(Module().Expression(second, 57).utf8(), "key/2");
    // Each instance has one setting changed, so the four reads below cover two new values and two
    // that must not have moved. Expression 56 reads what action 38 sets, and 57 what action 39
    // sets.
    Module().Action(first, 38, {WideString(WIDE("new id"))});
    Module().Action(second, 39, {WideString(WIDE("a/b"))});
    // The space was encoded as a plus sign, whereas the slash in "a/b" below is kept because
    // action 39 stores its text unchanged.
    EXPECT_EQ(Module().Expression(first, 56).utf8(), "new+id");
    EXPECT_EQ(Module().Expression(second, 56).utf8(), "game two");
    EXPECT_EQ(Module().Expression(second, 57).utf8(), "a/b");
    EXPECT_EQ(Module().Expression(first, 57).utf8(), "key/1");
    EXPECT_EQ(host::ObservationLog::Boxes(), Boxes{});  // nothing fell back to an unlinked handler
}

// The parameter is passed to Load as `runtime25`, so each test runs once for either event layout.
class RuntimeVersion : public ModuleFixture, public testing::WithParamInterface<bool> {};

TEST_P(RuntimeVersion, ConditionTraceNamesTheEventOfEitherLayout) {
    Load({}, GetParam());
    ASSERT_EQ(Module().Start(), 0);
    fusion::ObjectRecord* object = Module().CreateInstance("1", "k");
    // Set before the condition is called, because the closing trace line must quote this number.
    Runtime().SetEventNumber(9);
    // Drops the lines traced by starting and creating the object, so the exact comparison below
    // sees the condition's two lines alone.
    host::ObservationLog::Clear();
    EXPECT_EQ(Module().Condition(object, 31), 1);
    EXPECT_EQ(host::ObservationLog::TraceLines(),
              (std::vector<std::string>{
                  "KestroveGameAPI Condition ID 31 start.\n",
                  "KestroveGameAPI Condition ID 31 end on event 9, returning 1 (TRUE).\n"}));
}

// Bool supplies false and true; the lambda turns them into readable test name suffixes.
INSTANTIATE_TEST_SUITE_P(BothLayouts, RuntimeVersion, testing::Bool(),
                         [](const auto& info) { return info.param ? "Runtime25" : "Earlier"; });

TEST_F(Exports, AfterAFailedInitializeEveryExportIsNeutral) {
    // The colon after "Identifier" is left out, so the document cannot be parsed and Start fails.
    Load({{"KestroveGameAPI.json", "//638536428026188047\n{\"Identifier\" \"KSTV\"}"}});
    EXPECT_EQ(Module().Start(), -1);
    const Boxes boxes = host::ObservationLog::Boxes();
    // Fatal, because the next line reads the first box.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, "Error parsing JSON - KestroveGameAPI");

    const host::ModuleExports& exports = Module().exports();
    fusion::ModuleInterface* moduleInterface = Runtime().moduleInterface();
    fusion::RunObjectInfos infos;
    std::memset(&infos, 0xAB, sizeof infos);
    // A copy of the patterned record, compared below to show that a refused call returns 0 without
    // writing to the caller's memory.
    fusion::RunObjectInfos untouched = infos;
    EXPECT_EQ(exports.GetRunObjectInfos(moduleInterface, &infos), 0);
    EXPECT_EQ(std::memcmp(&infos, &untouched, sizeof infos), 0);
    const WideChar** dependencies = exports.GetDependencies();
    // The list itself must exist even now, with its terminator in the first slot, so a caller can
    // walk it without a special case.
    ASSERT_NE(dependencies, nullptr);
    EXPECT_EQ(dependencies[0], nullptr);
    EXPECT_EQ(exports.LoadObject(moduleInterface, nullptr, nullptr, 0), 0);

    fusion::ObjectRecord* object = Runtime().NewObjectRecord();
    const std::vector<std::uint8_t> editData = host::BuildEditData("1", "k");
    // The cast is needed because the export takes a pointer to mutable edit data and the buffer is
    // const. The buffer stays alive until the test ends.
    EXPECT_EQ(
        exports.CreateRunObject(
            object, reinterpret_cast<fusion::EditData*>(const_cast<std::uint8_t*>(editData.data())),
            nullptr),
        0);
    // Creation left no extension, so the handle, pause and destroy calls below all run on a record
    // with an empty slot.
    EXPECT_EQ(object->extension, nullptr);
    EXPECT_EQ(exports.HandleRunObject(object), 0);
    EXPECT_EQ(exports.PauseRunObject(object), 0);
    EXPECT_EQ(exports.DestroyRunObject(object, 0), 0);
    // Still the one box from Start: none of the refused calls may show another.
    EXPECT_EQ(host::ObservationLog::Boxes().size(), 1u);
}

}  // namespace
}  // namespace exports_test

namespace exports_test {
namespace {

TEST_F(Exports, UnloadingTheModuleDestroysItsFrameworkObject) {
    Load({{"KestroveGameAPI.json", ShippedDocument()}});
    ASSERT_EQ(Module().Start(), 0);
    fusion::ObjectRecord* object = Module().CreateInstance("1", "k");
    Module().Action(object, 38, {WideString(WIDE("x"))});
    host::ObservationLog::Clear();
    // Unloads the module while the instance still exists. The log is read afterwards, so its lines
    // have to outlive the module.
    module.reset();
    const std::vector<std::string> lines = host::ObservationLog::TraceLines();
    ASSERT_FALSE(lines.empty());
    // The destructor's line must be the last one, with nothing traced after it.
    EXPECT_EQ(lines.back(), "Edif::SDK::~SDK() call.\n");
}

}  // namespace
}  // namespace exports_test

namespace exports_test {
namespace {

TEST_F(Exports, AnEditDataTooLargeIsReportedAtTheLargestSize) {
    std::string document = ShippedDocument();
    const std::string title = "\"Title\":\"Private Key\"";
    ASSERT_NE(document.find(title), std::string::npos);
    // Inserted directly after the title, so the default belongs to that same property. Its 70000
    // characters alone exceed the 65535 expected below.
    document.insert(document.find(title) + title.size(),
                    ",\"DefaultState\":\"" + std::string(70000, 'x') + "\"");
    Load({{"KestroveGameAPI.json", document}});
    // The excess does not stop the start: it is shown in one box, and the size is held at 65535,
    // the largest unsigned 16-bit value.
    ASSERT_EQ(Module().Start(), 0);
    EXPECT_EQ(Module().infos().editDataSize, 65535);
    const auto boxes = host::ObservationLog::Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, "EDITDATA too large! - KestroveGameAPI");
}

}  // namespace
}  // namespace exports_test

namespace exports_test {
namespace {

// Documents that parse but lack what the runtime is told about the object: each is
// shown as the framework shows a faulty document, and the runtime still gets a
// record it can read, with an identifier of zero bytes where there is none.
struct FaultyIdentifierCase {
    // Used as the suffix of the test's name, so it must be unique and made of characters valid
    // there.
    const char* name;
    // The whole document, or (when empty) the shipped one with its identifier
    // member replaced by `identifierMember`.
    std::string document;
    // Ignored when `document` is set. It must bring its own trailing comma, or be empty to remove
    // the member altogether.
    std::string identifierMember;
    // The first box shown (the link check then refuses every member, one box
    // each); none when empty.
    Boxes firstBox;
    std::string identifier;  // the four bytes given to the runtime
    // The action count the runtime is told: 0 when no language object is found, 41 with the
    // shipped language.
    int actions;
};

std::string DocumentOf(const FaultyIdentifierCase& faulty) {
    if (!faulty.document.empty()) {
        return faulty.document;
    }
    std::string document = ShippedDocument();
    // The comma is part of the searched text, so an empty replacement leaves the next member
    // directly after the opening brace and the JSON stays valid.
    const std::string identifier = "\"Identifier\":\"KSTV\",";
    const std::size_t at = document.find(identifier);
    // When the text is not found, the failure is recorded and the document is returned unchanged,
    // because replace would throw on npos.
    EXPECT_NE(at, std::string::npos);
    return at == std::string::npos
               ? document
               : document.replace(at, identifier.size(), faulty.identifierMember);
}

class FaultyIdentifier : public ModuleFixture,
                         public testing::WithParamInterface<FaultyIdentifierCase> {};

TEST_P(FaultyIdentifier, IsReportedAsTheFrameworkReportsFaultyDocuments) {
    Load({{"KestroveGameAPI.json", DocumentOf(GetParam())}});
    ASSERT_EQ(Module().Start(), 0);
    const fusion::RunObjectInfos& infos = Module().infos();
    // The length is given because the identifier may hold zero bytes, where a plain C string would
    // end early.
    EXPECT_EQ(std::string(infos.identifier, 4), GetParam().identifier);
    EXPECT_EQ(infos.numActions, GetParam().actions);
    const Boxes boxes = host::ObservationLog::Boxes();
    // Takes at most one box. The minimum keeps the range valid when none was shown, which then
    // equals an empty `firstBox`.
    EXPECT_EQ(Boxes(boxes.begin(), boxes.begin() + std::min<std::size_t>(boxes.size(), 1)),
              GetParam().firstBox);
    // Whatever was shown, the object can still be created and run.
    fusion::ObjectRecord* object = Module().CreateInstance("1", "k");
    EXPECT_EQ(Module().exports().HandleRunObject(object), 0);
}

// Shared by the empty object and the array, since neither contains a language object.
const Boxes kNoLanguage = {
    {"Internal JSON error - KestroveGameAPI",
     "The JSON parser could not find a JSON object to use for current language."}};
// Built from a count, because a string made from a literal alone would end at its first zero byte.
const std::string kZeros(4, '\0');

// The first two cases replace the whole document and the other three change only the identifier. A
// number counts as no identifier and gives four zero bytes, while "KS" is padded to four with two
// zeros; its expected string needs the explicit length to keep them.
INSTANTIATE_TEST_SUITE_P(
    Documents, FaultyIdentifier,
    testing::Values(
        FaultyIdentifierCase{"EmptyObject", "//638536428026188047\n{}", "", kNoLanguage, kZeros, 0},
        FaultyIdentifierCase{"Array", "//638536428026188047\n[1,2,3]", "", kNoLanguage, kZeros, 0},
        FaultyIdentifierCase{"NoIdentifier", "", "", {}, kZeros, 41},
        FaultyIdentifierCase{"NumberIdentifier", "", "\"Identifier\":7,", {}, kZeros, 41},
        FaultyIdentifierCase{
            "ShortIdentifier", "", "\"Identifier\":\"KS\",", {}, std::string("KS\0\0", 4), 41}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace exports_test

namespace exports_test {
namespace {

TEST_F(Exports, AHugeDocumentBesideTheModuleIsReadOnlyToItsLimit) {
    // The small file is written first because resize_file needs an existing one. The size is
    // widened before the shift, since 16 << 30 is 17179869184 and does not fit a 32-bit int.
    Load({{"KestroveGameAPI.json", "//1\n"}});
    // Sparse: far above the limit, yet it costs no disk.
    std::filesystem::resize_file(
        std::filesystem::path(sandbox->directory()) / "KestroveGameAPI.json",
        std::uintmax_t{16} << 30);
    // The file was enlarged after Load, so this expects the document to be read during Start. The
    // refusal must name the limit of 8388608 bytes, which is 8 MiB.
    EXPECT_EQ(Module().Start(), -1);
    EXPECT_EQ(host::ObservationLog::Boxes(),
              (Boxes{{"Error parsing JSON - KestroveGameAPI",
                      "JSON file for KestroveGameAPI couldn't be parsed:\nJSON was too large; "
                      "more than 8388608 bytes."}}));
}

}  // namespace
}  // namespace exports_test
