// The Fusion runtime's structures and routines as the module sees them. These
// plain structs are shared by the framework and the stand-in runtime
// (tools/host). Byte positions are the runtime's, fixed for 32-bit Windows and
// checked below; on a 64-bit build the same structs simply widen their pointers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/text.h"

#if defined(_WIN32) && !defined(_WIN64)
#define FUSION_API __stdcall
#else
#define FUSION_API
#endif

namespace fusion {

struct ObjectRecord;

// Every routine in the runtime header takes the object record and two
// pointer-sized arguments; the result is pointer-sized (a 32-bit value, a
// float's bits in the low half, or a pointer).
using RuntimeRoutine = std::intptr_t(FUSION_API*)(ObjectRecord* object, std::intptr_t first,
                                                  std::intptr_t second);
using VersionRoutine = std::uint32_t(FUSION_API*)();

// Kinds passed to the action/condition parameter routine (header byte 928).
enum ParamKind : std::int32_t { kParamInteger = 0, kParamFloat = 2, kParamRaw = -1 };
// Kinds passed to the expression parameter routines (header bytes 876, 880).
enum ExpParamKind : std::int32_t { kExpInteger = 0, kExpString = 1, kExpFloat = 2 };

// Result flags the framework sets on the object record after an expression.
constexpr std::uint16_t kResultFloat = 0x4000;
constexpr std::uint16_t kResultString = 0x8000;

// The upper half of the version word that selects the 2.5 event-program layout.
constexpr std::uint32_t kVersion25 = 0x0205;

struct EventProgram {
    std::uint8_t unused0[6];
    std::uint16_t eventNumber25;  // 6: event number when the runtime is 2.5
    std::uint8_t unused8[2];
    std::uint16_t eventNumber;  // 10: event number otherwise
};

struct RunHeader {
    std::uint8_t unused0[224];
    EventProgram* eventProgram;  // 224: the event being run, or null
    std::uint8_t unused228[320 - 228];
    std::int32_t word320;  // 320, 324: bookkeeping saved around event generation
    std::int32_t word324;
    std::uint8_t unused328[864 - 328];
    RuntimeRoutine generateEvent;  // 864: (condition number, 0)
    void* unused868;
    RuntimeRoutine allocString;    // 872: (0, size in bytes with terminator)
    RuntimeRoutine firstExpParam;  // 876: (kind, index)
    RuntimeRoutine nextExpParam;   // 880: (kind, index)
    void* unused884[11];
    RuntimeRoutine getParam;  // 928: (kind, 0); moves the current parameter on
    std::uint8_t unused932[1328 - 932];
    std::int32_t word1328;  // 1328: bookkeeping saved around event generation
};

// One parameter of an action or condition as the runtime stores it; records
// follow one another by their size.
struct ParamRecord {
    std::int16_t size;
    std::int16_t code;
    union {
        std::int32_t value;
        struct {
            std::int16_t oiList;  // 4: object-list index
            std::int16_t oi;      // 6: object number
        } object;
    };
};

struct ObjectRecord {
    std::uint8_t unused0[8];
    RunHeader* runHeader;  // 8
    std::uint8_t unused12[60 - 12];
    std::int32_t calledNumber;  // 60: number of the action, condition or expression being called
    std::uint8_t unused64[120 - 64];
    std::uint32_t optionFlags;  // 120
    std::uint16_t resultFlags;  // 124
    std::uint8_t unused126[172 - 126];
    ParamRecord* currentParam;  // 172
    std::uint8_t unused176[184 - 176];
    void* extension;  // 184: the Extension of an object without option flags
};

// Handed to Initialize, LoadObject and GetRunObjectInfos.
struct ModuleInterface {
    std::uint8_t unused0[16];
    void* mainWindow;  // 16
    std::uint8_t unused20[336 - 20];
    VersionRoutine version;  // 336
};

// Routines the module hands to the runtime in its routine lists.
using ActionRoutine = std::intptr_t(FUSION_API*)(ObjectRecord*, std::intptr_t, std::intptr_t);
using ConditionRoutine = std::intptr_t(FUSION_API*)(ObjectRecord*, std::intptr_t, std::intptr_t);
using ExpressionRoutine = std::intptr_t(FUSION_API*)(ObjectRecord*, std::intptr_t);

#pragma pack(push, 2)
// Filled by GetRunObjectInfos (34 bytes on 32-bit Windows).
struct RunObjectInfos {
    ConditionRoutine* conditions;    // 0
    ActionRoutine* actions;          // 4
    ExpressionRoutine* expressions;  // 8
    std::uint16_t numConditions;     // 12
    std::uint16_t numActions;        // 14
    std::uint16_t numExpressions;    // 16
    std::uint16_t editDataSize;      // 18
    std::uint32_t options;           // 20
    std::uint8_t priority;           // 24
    std::uint8_t reserved;           // 25: left as the runtime gave it
    std::uint16_t editPrefs;         // 26
    char identifier[4];              // 28
    std::uint16_t version;           // 32
};
#pragma pack(pop)

// The edit-time block; only its start is typed, the framework reads it by offset.
struct EditData {
    std::uint8_t header[20];
};

#if defined(_WIN32) && !defined(_WIN64)
static_assert(offsetof(ObjectRecord, runHeader) == 8);
static_assert(offsetof(ObjectRecord, calledNumber) == 60);
static_assert(offsetof(ObjectRecord, optionFlags) == 120);
static_assert(offsetof(ObjectRecord, resultFlags) == 124);
static_assert(offsetof(ObjectRecord, currentParam) == 172);
static_assert(offsetof(ObjectRecord, extension) == 184);
static_assert(sizeof(ObjectRecord) == 188);
static_assert(offsetof(RunHeader, eventProgram) == 224);
static_assert(offsetof(RunHeader, word320) == 320);
static_assert(offsetof(RunHeader, word324) == 324);
static_assert(offsetof(RunHeader, generateEvent) == 864);
static_assert(offsetof(RunHeader, allocString) == 872);
static_assert(offsetof(RunHeader, firstExpParam) == 876);
static_assert(offsetof(RunHeader, nextExpParam) == 880);
static_assert(offsetof(RunHeader, getParam) == 928);
static_assert(offsetof(RunHeader, word1328) == 1328);
static_assert(offsetof(ModuleInterface, mainWindow) == 16);
static_assert(offsetof(ModuleInterface, version) == 336);
static_assert(offsetof(EventProgram, eventNumber25) == 6);
static_assert(offsetof(EventProgram, eventNumber) == 10);
static_assert(offsetof(ParamRecord, object.oiList) == 4);
static_assert(offsetof(ParamRecord, object.oi) == 6);
static_assert(sizeof(RunObjectInfos) == 34);
static_assert(offsetof(RunObjectInfos, numConditions) == 12);
static_assert(offsetof(RunObjectInfos, options) == 20);
static_assert(offsetof(RunObjectInfos, priority) == 24);
static_assert(offsetof(RunObjectInfos, identifier) == 28);
static_assert(offsetof(RunObjectInfos, version) == 32);
#endif

// The size the module reports from GetRunObjectDataSize.
constexpr std::uint16_t kObjectRecordSize = 188;

}  // namespace fusion
