// A whole game played by the stand-in runtime against kestrove-devserver: the
// module is loaded through its exports, every action is called through the
// action routine, every answer arrives through HandleRunObject and generates
// its condition, and the game's events read the answers with expressions.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <thread>

#include "extension/answer_kinds.h"
#include "tests/support/devserver_process.h"
#include "tests/support/shipped_document.h"
#include "tools/host/loaded_module.h"
#include "tools/host/observation.h"

namespace game_test {
namespace {

using host::ObservationLog;
using host::ParamValue;
using test_support::DevserverProcess;

// Comes along with each answer's own condition, so it is counted apart from `fired`; otherwise a
// single request would add two entries there.
constexpr int kAnyRequestFinished = ConditionNumber(Condition::AnyRequestFinished);

// 0 to count - 1.
std::set<int> Numbers(int count) {
    std::set<int> numbers;
    for (int i = 0; i < count; ++i) {
        numbers.insert(i);
    }
    return numbers;
}

// Reads the literal's UTF-16 units as WideChar, which needs the two types to have the same width.
// The text ends at the first zero.
WideString Text(const char16_t* text) {
    return WideString(reinterpret_cast<const WideChar*>(text));
}

// Runs the server, the module and the runtime for one game. SetUp gives each condition an event
// that notes its number in `fired` and then calls `inEvent`; Request sets that function, calls an
// action and runs frames until `fired` grows.
class WholeGame : public testing::Test {
protected:
    void SetUp() override {
        // The log is shared by the whole process, so lines left by an earlier test would count as
        // reached in this one.
        ObservationLog::Clear();
        server = std::make_unique<DevserverProcess>(KESTROVE_DEVSERVER_PROGRAM, KESTROVE_DEMO_SEED,
                                                    KESTROVE_TEST_PORT);
        // The credentials file and the files of the data-store actions are
        // looked up from the working directory, as in a game's own folder.
        directory = std::filesystem::temp_directory_path() /
                    ("kestrove-game-" + std::to_string(::getpid()));
        // The process id in the name keeps test programs that run at the same time out of each
        // other's files.
        std::filesystem::create_directories(directory);
        // Stored before the folder is changed: TearDown takes an empty path to mean that there is
        // nothing to go back to.
        previous = std::filesystem::current_path();
        std::filesystem::current_path(directory);

        std::string error;
        module = host::LoadedModule::Load(KESTROVE_E2E_MODULE_PATH, runtime, &error);
        // A failed assertion leaves SetUp here and skips the test's body, but TearDown still runs,
        // so it has to cope with a fixture that is only partly set up.
        ASSERT_NE(module, nullptr) << error;
        ASSERT_EQ(module->Start(), 0);
        object = module->CreateInstance("1", "demo-private-key");
        for (int condition : Numbers(test_support::ShippedCounts().conditions)) {
            // This event only counts. If it ran `inEvent` as well, the checks of an answer would
            // be made twice.
            if (condition == kAnyRequestFinished) {
                runtime.AddEvent(condition, [this] { ++anyFinished; });
                continue;
            }
            // The condition is captured by value, because the event runs long after the loop
            // variable is gone.
            runtime.AddEvent(condition, [this, condition] {
                fired.push_back(condition);
                // Empty outside Request, and calling an empty std::function throws.
                if (inEvent) {
                    inEvent();
                }
            });
        }
    }

    void TearDown() override {
        // The module goes first, while the runtime it was loaded with, the server and the working
        // directory are all still there.
        module.reset();
        server.reset();
        // A set-up that failed early has changed neither.
        if (!previous.empty()) {
            // Has to come before the folder is removed, so that the process is not left standing
            // in a directory that no longer exists.
            std::filesystem::current_path(previous);
        }
        if (!directory.empty()) {
            std::filesystem::remove_all(directory);
        }
    }

    // Also checks the kind of the result, so a call whose text is thrown away still proves that
    // the expression returns text.
    std::string String(int number, std::vector<ParamValue> params = {}) {
        const host::ExpressionResult result = module->Expression(object, number, params);
        EXPECT_TRUE(result.isText()) << "expression " << number;
        return result.utf8();
    }
    // Fails for a text or a float, so an expression that changed its kind is noticed even where
    // its value is not compared.
    std::int32_t Integer(int number, std::vector<ParamValue> params = {}) {
        const host::ExpressionResult result = module->Expression(object, number, params);
        EXPECT_FALSE(result.isText() || result.isFloat()) << "expression " << number;
        return result.integer();
    }

    // Calls a request action and runs frames until its answer has been
    // delivered; `read` runs inside the event of the answer's condition, as
    // the game's own events would read it. Returns the condition generated.
    int Request(int action, std::vector<ParamValue> params, std::function<void()> read = {}) {
        // Marks where this request's condition will land in `fired`; all entries before it belong
        // to earlier requests.
        const std::size_t before = fired.size();
        // Expressions 2 and 3 are read inside the event and kept, so that the test can still check
        // them once Request has returned and the event is over.
        inEvent = [this, read] {
            success = String(2);
            message = String(3);
            if (read) {
                read();
            }
        };
        module->Action(object, action, params);
        // A guard against a hung test only; answers come back in milliseconds.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // The answer is delivered only from within HandleFrame, so waiting without running frames
        // would never end the loop. The short sleep leaves the server and the module's own threads
        // time to work.
        while (fired.size() == before && std::chrono::steady_clock::now() < giveUp) {
            module->HandleFrame(object);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Cleared because `read` usually refers to variables of the calling test, and later frames
        // must not run it again.
        inEvent = nullptr;
        // Fails when no answer came in time and also when one frame delivered two conditions.
        EXPECT_EQ(fired.size(), before + 1) << "action " << action;
        // -1 is no condition's number, so a request that got no answer also fails the caller's
        // comparison.
        return fired.size() > before ? fired[before] : -1;
    }

    // Collects the numbers of one kind of routine from the start lines in the trace. The whole
    // line must match, line end included, and repeated calls fall together in the set, so the
    // result can be compared directly with Numbers().
    std::set<int> Reached(const char* kind) const {
        const std::regex started(std::string("KestroveGameAPI ") + kind +
                                 " ID ([0-9]+) start\\.\n");
        std::set<int> numbers;
        for (const std::string& line : ObservationLog::TraceLines()) {
            std::smatch match;
            if (std::regex_match(line, match, started)) {
                numbers.insert(std::stoi(match[1]));
            }
        }
        return numbers;
    }

    // Declared before `module` and so destroyed after it, even if TearDown did not reset the
    // module.
    host::StandInRuntime runtime;
    std::unique_ptr<DevserverProcess> server;
    std::unique_ptr<host::LoadedModule> module;
    fusion::ObjectRecord* object = nullptr;
    std::filesystem::path directory, previous;
    std::vector<int> fired;
    int anyFinished = 0;
    std::function<void()> inEvent;
    std::string success, message;
};

// The order of the steps matters: a user is signed in before the requests that act for one, values
// are stored before they are fetched, and the coverage checks at the end count on every step
// before them.
TEST_F(WholeGame, EveryActionConditionAndExpressionIsReachedThroughTheExports) {
    // Configuration, without requests.
    module->Action(object, 38, {Text(u"1")});
    module->Action(object, 39, {Text(u"demo-private-key")});
    module->Action(object, 2, {Text(u"Guest Player")});
    EXPECT_EQ(String(56), "1");
    EXPECT_EQ(String(57), "demo-private-key");
    // The name comes back in the form it takes in a request, with a plus sign in place of the
    // space.
    EXPECT_EQ(String(6), "Guest+Player");

    // Users and authentication.
    EXPECT_EQ(Request(0, {Text(u"Alice"), Text(u"alice-token")},
                      [&] {
                          EXPECT_EQ(String(1), "Auth");
                          EXPECT_NE(String(0).find("\"success\""), std::string::npos);
                      }),
              0);
    EXPECT_EQ(success, "true") << message;
    std::ofstream(".ks-credentials") << "Kestrove credentials\nAlice\nalice-token\n";
    // Action 1 takes no parameters: the name and the token can only come from the file just
    // written, on its second and third lines. Expressions 4 and 5 then confirm that both were
    // read.
    EXPECT_EQ(Request(1, {}), 0);
    EXPECT_EQ(success, "true") << message;
    EXPECT_EQ(String(4), "Alice");
    EXPECT_EQ(String(5), "alice-token");

    EXPECT_EQ(Request(3, {Text(u"Bob")},
                      [&] {
                          EXPECT_EQ(String(1), "FetchUsers");
                          EXPECT_EQ(Integer(7), 1);
                          EXPECT_EQ(String(9, {0}), "Bob");
                          EXPECT_EQ(Integer(10, {0}), 12);
                          // Calls like this one, with no value compared, are there so that the
                          // expression counts as reached at the end; the helper still checks the
                          // kind of its result.
                          String(14, {0});
                          String(15, {0});
                          String(16, {0});
                          Integer(17, {0});
                          String(18, {0});
                          Integer(19, {0});
                      }),
              1);
    // Fetching by number generates the same condition as fetching by name, so both requests expect
    // 1.
    EXPECT_EQ(
        Request(
            4, {21},
            [&] {
                EXPECT_EQ(String(9, {0}), "DevDana");
                EXPECT_EQ(String(8, {0}), "Dana Games");
                EXPECT_EQ(String(11, {0}), "Makes small games.");
                EXPECT_EQ(String(13, {0}), "https://dana.example");
                EXPECT_EQ(String(15, {0}), "Developer");
                // The second parameter is the size wanted, and it must turn up in the address: 60
                // gives a path that begins with /user-avatar/60. Only the beginning and the ending
                // are compared, not what lies between.
                const std::string avatar = String(12, {0, 60});
                EXPECT_EQ(avatar.rfind("https://" KESTROVE_AVATAR_HOST "/user-avatar/60", 0), 0u)
                    << avatar;
                EXPECT_EQ(avatar.substr(avatar.size() - 4), ".png");
            }),
        1);

    // Sessions.
    EXPECT_EQ(Request(5, {}), 2);
    EXPECT_EQ(success, "true") << message;
    EXPECT_EQ(Request(6, {}), 3);
    EXPECT_EQ(Request(7, {Text(u"idle")}), 3);
    EXPECT_EQ(Request(8, {}), 4);
    EXPECT_EQ(success, "true") << message;
    EXPECT_EQ(Request(9, {}), 5);

    // Scores, tables and ranks.
    EXPECT_EQ(Request(10, {Text(u"2000 points"), 2000, 1, Text(u"level 9")}), 6);
    EXPECT_EQ(success, "true") << message;
    EXPECT_EQ(Request(11, {Text(u"5 points"), 5, -1, Text(u"")}), 6);
    EXPECT_EQ(success, "true") << message;
    EXPECT_EQ(Request(12, {1300, 1}, [&] { EXPECT_GT(Integer(20), 0); }), 7);
    EXPECT_EQ(Request(13, {1, 10, -1, -1},
                      [&] {
                          const int count = Integer(21);
                          EXPECT_GE(count, 4);
                          EXPECT_EQ(String(22, {0}), "Alice");  // 2000 points leads
                          EXPECT_EQ(Integer(23, {0}), 7);
                          EXPECT_EQ(String(25, {0}), "2000 points");
                          EXPECT_EQ(Integer(26, {0}), 2000);
                          EXPECT_EQ(String(27, {0}), "level 9");
                          // Reads the last row too, at count - 1, and not just the first.
                          String(24, {count - 1});
                          String(28, {0});
                          Integer(29, {0});
                      }),
              8);
    // Action 40 shares condition 8 with action 13. The limit of 2 must hold although the table was
    // just seen to have at least four rows.
    EXPECT_EQ(Request(40, {1, 2, -1, -1}, [&] { EXPECT_LE(Integer(21), 2); }), 8);
    EXPECT_EQ(Request(14, {},
                      [&] {
                          EXPECT_EQ(Integer(30), 2);
                          EXPECT_EQ(String(31, {0}), "High Scores");
                          EXPECT_EQ(Integer(32, {0}), 1);
                          EXPECT_EQ(String(33, {1}),
                                    "Lowest time wins, stored as negative milliseconds.");
                          Integer(34, {0});
                      }),
              9);

    // Trophies.
    EXPECT_EQ(Request(15, {3}, [&] { EXPECT_EQ(String(36, {0}), "Flawless"); }), 10);
    EXPECT_EQ(Request(16, {},
                      [&] {
                          EXPECT_EQ(Integer(35), 4);
                          EXPECT_EQ(Integer(37, {1}), 2);
                          EXPECT_EQ(String(38, {0}), "Finish the first level.");
                          EXPECT_EQ(String(39, {3}), "Platinum");
                          EXPECT_EQ(String(40, {0}), "https://m.kstvc.net/trophy/1.png");
                          String(41, {0});
                      }),
              10);
    EXPECT_EQ(Request(18, {2}), 11);
    EXPECT_EQ(success, "true") << message;
    EXPECT_EQ(Request(17, {}, [&] { EXPECT_GE(Integer(35), 2); }), 10);
    EXPECT_EQ(Request(19, {2}), 12);
    EXPECT_EQ(success, "true") << message;

    // The game's data store.
    EXPECT_EQ(Request(23, {Text(u"level"), Text(u"forest 2")}), 16);
    EXPECT_EQ(success, "true") << message;
    EXPECT_EQ(Request(20, {Text(u"level")}, [&] { EXPECT_EQ(String(42), "forest 2"); }), 13);
    EXPECT_EQ(Request(21, {Text(u"")},
                      [&] {
                          EXPECT_EQ(Integer(43), 3);
                          String(44, {0});
                      }),
              14);
    // The answer is the value after the change: 42 after adding 1 means that the store held 41. In
    // the same way, 200 after subtracting 50 from the player's coins below means 250 before.
    EXPECT_EQ(Request(24, {Text(u"visits"), Text(u"1"), Text(u"add")},
                      [&] { EXPECT_EQ(String(45), "42"); }),
              17);
    EXPECT_EQ(Request(22, {Text(u"level")}), 15);
    EXPECT_EQ(success, "true") << message;

    // The player's data store.
    EXPECT_EQ(Request(28, {Text(u"hat"), Text(u"red")}), 21);
    EXPECT_EQ(success, "true") << message;
    EXPECT_EQ(Request(25, {Text(u"hat")}, [&] { EXPECT_EQ(String(42), "red"); }), 18);
    EXPECT_EQ(Request(26, {Text(u"*")}, [&] { EXPECT_EQ(Integer(43), 3); }), 19);
    EXPECT_EQ(Request(29, {Text(u"coins"), Text(u"50"), Text(u"subtract")},
                      [&] { EXPECT_EQ(String(45), "200"); }),
              22);
    EXPECT_EQ(Request(27, {Text(u"hat")}), 20);

    // Values from files, and the two actions that send nothing.
    std::ofstream("note.txt") << "from a file";
    std::ofstream("count.txt") << "5";
    // Only the absence of -1 is checked here, which shows that all four were answered. The
    // conditions themselves are covered by the comparison with the reserved ones at the end.
    std::set<int> fileConditions;
    fileConditions.insert(Request(31, {Text(u"note"), Text(u"note.txt")}));
    fileConditions.insert(Request(32, {Text(u"visits"), Text(u"count.txt"), Text(u"add")}));
    fileConditions.insert(Request(34, {Text(u"note"), Text(u"note.txt")}));
    fileConditions.insert(Request(35, {Text(u"coins"), Text(u"count.txt"), Text(u"add")}));
    EXPECT_EQ(fileConditions.count(-1), 0u);
    // Fetching the value shows that the contents of note.txt were sent and not the file's name.
    EXPECT_EQ(Request(20, {Text(u"note")}, [&] { EXPECT_EQ(String(42), "from a file"); }), 13);
    // These two actions cannot go through Request, which would wait its full minute for an answer
    // that never comes. Instead, a few frames are run and `fired` must not have grown.
    const std::size_t firedBefore = fired.size();
    module->Action(object, 30, {Text(u"a"), Text(u"b")});
    module->Action(object, 33, {Text(u"a"), Text(u"b")});
    for (int frame = 0; frame < 5; ++frame) {
        module->HandleFrame(object);
    }
    EXPECT_EQ(fired.size(), firedBefore);

    // Friends and the server's clock.
    EXPECT_EQ(Request(36, {},
                      [&] {
                          EXPECT_EQ(Integer(46), 2);
                          EXPECT_EQ(Integer(47, {0}), 12);
                      }),
              29);
    EXPECT_EQ(Request(37, {},
                      [&] {
                          EXPECT_GE(Integer(48), 2000);
                          // The time is not fixed, so its parts are checked by range and not by
                          // value.
                          const int month = Integer(49);
                          EXPECT_TRUE(month >= 1 && month <= 12) << month;
                          Integer(50);
                          Integer(51);
                          Integer(52);
                          Integer(53);
                          EXPECT_GT(Integer(54), 0);
                          EXPECT_FALSE(String(55).empty());
                      }),
              30);

    // Every request's condition also generated the one that follows any
    // answer while it was evaluated.
    EXPECT_EQ(anyFinished, static_cast<int>(fired.size()));
    // The conditions that no request generates are still the runtime's to
    // evaluate; every other one this game has seen.
    const test_support::DocumentCounts counts = test_support::ShippedCounts();
    std::set<int> unfired;
    for (int condition : Numbers(counts.conditions)) {
        if (std::find(fired.begin(), fired.end(), condition) == fired.end() &&
            condition != kAnyRequestFinished) {
            unfired.insert(condition);
            // Evaluates the condition directly, since no request will. This also writes its start
            // line, without which the comparison of reached conditions below would fail.
            EXPECT_EQ(module->Condition(object, condition), 1);
        }
    }
    std::set<int> reserved;
    for (Condition condition : kReservedConditions) {
        reserved.insert(ConditionNumber(condition));
    }
    // Equality works both ways: it fails when an ordinary condition was never generated and also
    // when a reserved one was.
    EXPECT_EQ(unfired, reserved);

    // The one place that pins how many actions, conditions and expressions
    // the object has: games use them by number, so a change of these is a
    // change of what the object offers, made on purpose together with this
    // game, which plays every one of them.
    EXPECT_EQ(counts.actions, 41);
    EXPECT_EQ(counts.conditions, 32);
    EXPECT_EQ(counts.expressions, 58);
    // The sets must be equal, so with 41 actions exactly the numbers 0 to 40 have to appear. An
    // action added to the document but not played here fails the test.
    EXPECT_EQ(Reached("Action"), Numbers(counts.actions));
    EXPECT_EQ(Reached("Condition"), Numbers(counts.conditions));
    EXPECT_EQ(Reached("Expression"), Numbers(counts.expressions));
    EXPECT_EQ(ObservationLog::Boxes(), (std::vector<std::pair<std::string, std::string>>{}));
    const std::vector<std::string> lines = ObservationLog::TraceLines();
    // Actions 30 and 33 were called once each. The text is searched for within the line, so
    // anything around it does not matter.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.find("I dont wanna code this :D") != std::string::npos;
                            }),
              2);
}

}  // namespace
}  // namespace game_test
