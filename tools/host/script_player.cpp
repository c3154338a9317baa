#include "tools/host/script_player.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <memory>
#include <thread>
#include <vector>

#include "platform/text_conversion.h"
#include "tools/host/edit_data.h"
#include "tools/host/loaded_module.h"
#include "tools/host/observation.h"
#include "tools/host/script_arguments.h"
#include "tools/host/script_check.h"
#include "tools/host/script_document.h"
#include "tools/host/script_parser.h"
#include "tools/host/stand_in_runtime.h"

namespace host {
namespace {

using Kind = ScriptStatement::Kind;

JsonValue ValueJson(const ScriptValue& value) {
    if (const auto* integer = std::get_if<std::int32_t>(&value)) {
        return *integer;
    }
    if (const auto* real = std::get_if<float>(&value)) {
        return *real;
    }
    return platform::WideToUtf8(std::get<WideString>(value));
}

// One frame every sixtieth of a second, as a runtime runs them.
constexpr long long kFramesPerSecond = 60;

class Player {
public:
    Player(Transcript& transcript, const PlayOptions& options)
        : transcript_(transcript), options_(options) {}

    ~Player() {
        // The remaining instance goes with the module: DestroyRunObject,
        // UnloadObject, Free, then the library is unloaded. No event is
        // evaluated once the module is on its way out.
        runtime_.SetConditionEvaluator(nullptr);
        module_.reset();
        if (!failed_) {
            Flush();
        }
    }

    int Play(const ParsedScript& script) {
        if (!script.error.empty()) {
            return Fail(script.error);
        }
        std::string error;
        module_ = LoadedModule::Load(options_.modulePath, runtime_, &error);
        if (module_ == nullptr) {
            return Fail(error);
        }
        const int initialized = module_->Start();
        Flush();
        if (initialized != 0) {
            return Fail("the module's Initialize returned " + std::to_string(initialized));
        }
        if (!ReadModuleDocument(options_.modulePath, module_->library(), &document_, &error)) {
            return Fail(error);
        }
        transcript_.SetNames(Descriptions(document_.conditions),
                             Descriptions(document_.expressions));
        runtime_.SetConditionEvaluator([this](fusion::ObjectRecord* object, int condition) {
            return EvaluateCondition(object, condition);
        });
        propertyValues_.assign(document_.properties.size(), std::string());
        ScriptCheck check = CheckScript(script.statements, document_, options_.scriptDirectory);
        if (!check.error.empty()) {
            return Fail(check.error);
        }
        editData_ = std::move(check.editData);
        for (const ScriptStatement& statement : script.statements) {
            if (!Run(statement, &error)) {
                return Fail(error);
            }
            Flush();
        }
        return 0;
    }

private:
    // A frame run by a statement: where its conditions begin in the runtime's
    // list of generated ones, and the statement's line.
    struct LastFrame {
        std::size_t firstGenerated = 0;
        int line = 0;  // 0 before the first frame
    };

    static std::vector<std::string> Descriptions(const std::vector<ScriptEntry>& entries) {
        std::vector<std::string> names;
        for (const ScriptEntry& entry : entries) {
            names.push_back(entry.description);
        }
        return names;
    }

    int Fail(const std::string& message) {
        Flush();
        transcript_.Error(message);
        failed_ = true;
        return 1;
    }

    // For a statement that needs the instance after an event destroyed it.
    std::string NoInstance(const ScriptStatement& statement) const {
        return AtLine(statement, "there is no instance; the destroy at line " +
                                     std::to_string(destroyedAt_) + " in an event destroyed it");
    }

    // Everything the module did since the last line: its boxes (and trace
    // lines) first, then the conditions it generated.
    void Flush() {
        for (const Observation& seen : ObservationLog::Take()) {
            if (seen.kind == Observation::Kind::MessageBox) {
                transcript_.Box(seen.first, seen.second);
            } else {
                transcript_.Trace(seen.first);
            }
        }
        const std::vector<int>& generated = runtime_.generated();
        for (; generatedSeen_ < generated.size(); ++generatedSeen_) {
            transcript_.Generated(generated[generatedSeen_], evaluating_ > 0);
        }
    }

    std::intptr_t EvaluateCondition(fusion::ObjectRecord* object, int condition) {
        Flush();
        ++evaluating_;
        const std::intptr_t result = module_->Condition(object, condition);
        Flush();
        --evaluating_;
        // The runtime's own reading of the routine's result.
        transcript_.ConditionResult(condition, static_cast<std::int32_t>(result) != 0);
        return result;
    }

    // The check before play made sure that the arguments fit.
    void CallAction(const ScriptStatement& statement) {
        std::vector<ParamValue> params;
        ScriptArguments(statement, document_, &params);
        module_->Action(object_, statement.number, params);
        Flush();
    }

    void EvaluateExpression(const ScriptStatement& statement) {
        std::vector<ParamValue> params;
        ScriptArguments(statement, document_, &params);
        const ExpressionResult result = module_->Expression(object_, statement.number, params);
        Flush();
        JsonValue args = JsonValue::array();
        for (const ScriptValue& value : statement.args) {
            args.push_back(ValueJson(value));
        }
        const JsonValue value = result.isText()    ? JsonValue(result.utf8())
                                : result.isFloat() ? JsonValue(result.real())
                                                   : JsonValue(result.integer());
        transcript_.Expression(statement.number, args, value);
    }

    void RunStep(const ScriptStatement& statement) {
        if (statement.kind == Kind::Action) {
            CallAction(statement);
        } else {
            EvaluateExpression(statement);
        }
    }

    // Destroys the instance at once, as a runtime may from inside one of the
    // object's own events; the runtime then evaluates no further event of it.
    void DestroyInstance(int line) {
        module_->DestroyInstance(object_);
        object_ = nullptr;
        destroyedAt_ = line;
    }

    // A step of an event, run while the module generates its condition. The
    // instance exists: the runtime runs no event of a destroyed object, and
    // the check refuses steps after a destroy in the same event.
    void RunEventStep(const ScriptStatement& step) {
        if (step.kind == Kind::Destroy) {
            DestroyInstance(step.line);
        } else {
            RunStep(step);
        }
    }

    bool Run(const ScriptStatement& statement, std::string* error) {
        const bool needsInstance = statement.kind != Kind::Property &&
                                   statement.kind != Kind::EditData &&
                                   statement.kind != Kind::Create && statement.kind != Kind::On;
        if (needsInstance && object_ == nullptr) {
            *error = NoInstance(statement);
            return false;
        }
        switch (statement.kind) {
            case Kind::Property: {
                for (std::size_t i = 0; i < document_.properties.size(); ++i) {
                    if (document_.properties[i].title == statement.title) {
                        propertyValues_[i] = statement.value;
                    }
                }
                return true;
            }
            case Kind::EditData:
            case Kind::Create:
                if (object_ != nullptr) {
                    *error = AtLine(statement, statement.kind == Kind::Create
                                                   ? "the instance exists already; destroy it first"
                                                   : "editdata comes before create: the instance "
                                                     "exists already");
                    return false;
                }
                if (statement.kind == Kind::EditData) {
                    nextEditData_ = &editData_[statement.line];
                } else {
                    Create();
                }
                return true;
            case Kind::Destroy:
                DestroyInstance(statement.line);
                return true;
            case Kind::On: {
                const std::vector<ScriptStatement> body = statement.body;
                runtime_.AddEvent(statement.number, [this, body] {
                    for (const ScriptStatement& step : body) {
                        RunEventStep(step);
                    }
                });
                return true;
            }
            case Kind::Action:
            case Kind::Expression:
                RunStep(statement);
                return true;
            case Kind::Frame:
                // Frames after an event destroyed the instance have no object to run.
                for (int i = 0; i < statement.frames && object_ != nullptr; ++i) {
                    RunFrame(statement);
                }
                return true;
            case Kind::Wait:
                return Wait(statement, error);
            case Kind::Sleep:
                Sleep(statement);
                return true;
        }
        return true;
    }

    // The instance from the waiting editdata's block, or else from every
    // property of the document in its order, as the editor stores them (the
    // ones the script did not set are empty).
    void Create() {
        std::vector<std::uint8_t> block;
        if (nextEditData_ != nullptr) {
            block = *nextEditData_;
            nextEditData_ = nullptr;
        } else {
            std::vector<PropertyValue> values;
            for (std::size_t i = 0; i < document_.properties.size(); ++i) {
                values.push_back({document_.properties[i].title, propertyValues_[i]});
            }
            block = BuildEditData(values);
        }
        object_ = module_->CreateInstance(block);
    }

    bool Wait(const ScriptStatement& statement, std::string* error) {
        const auto& generated = runtime_.generated();
        const std::size_t start = generated.size();
        const LastFrame frameBefore = lastFrame_;
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(statement.timeoutMs);
        auto seen = [&] {
            return std::count(generated.begin() + static_cast<std::ptrdiff_t>(start),
                              generated.end(), statement.number);
        };
        auto failure = [&](const std::string& how) {
            *error = AtLine(statement, "condition " + std::to_string(statement.number) +
                                           " was generated " + std::to_string(seen()) + " of " +
                                           std::to_string(statement.count) + " times " + how +
                                           AlreadyGenerated(statement.number, start, frameBefore));
            return false;
        };
        while (seen() < statement.count) {
            if (object_ == nullptr) {
                return failure("before the destroy at line " + std::to_string(destroyedAt_) +
                               " in an event destroyed the instance");
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                return failure("within " + std::to_string(statement.timeoutMs) + " ms");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            RunFrame(statement);
        }
        return true;
    }

    // One frame of `statement`, remembered as the last frame run, so that a
    // wait after it can tell what that frame generated.
    void RunFrame(const ScriptStatement& statement) {
        lastFrame_ = {runtime_.generated().size(), statement.line};
        module_->HandleFrame(object_);
        Flush();
    }

    // A wait counts only what is generated after it begins, so that it always
    // waits for an answer the script has not seen. One frame may deliver
    // several answers, though, and a wait that ended in that frame leaves the
    // others behind it: when the waited-for condition was among them, the
    // failure says so, since the script then races with the answers.
    std::string AlreadyGenerated(int condition, std::size_t waitStart,
                                 const LastFrame& frame) const {
        const auto& generated = runtime_.generated();
        const auto before =
            std::count(generated.begin() + static_cast<std::ptrdiff_t>(frame.firstGenerated),
                       generated.begin() + static_cast<std::ptrdiff_t>(waitStart), condition);
        if (frame.line == 0 || before == 0) {
            return {};
        }
        return "; it had already fired " + Times(before) +
               " in the same frame, before this wait (the last frame of line " +
               std::to_string(frame.line) + "), and a wait counts only what comes after it begins";
    }

    static std::string Times(long count) {
        return count == 1 ? "once" : std::to_string(count) + " times";
    }

    // Real time passes with frames at the runtime's pace. A frame that comes
    // late (a slow event, a busy machine) runs at once, so that a sleep runs
    // the same number of frames on every run: MS * 60 / 1000, rounded down.
    void Sleep(const ScriptStatement& statement) {
        const int sleepMs = std::min(statement.sleepMs, options_.sleepLimitMs.value_or(INT_MAX));
        const auto start = std::chrono::steady_clock::now();
        const long long frames = sleepMs * kFramesPerSecond / 1000;
        for (long long frame = 1; frame <= frames; ++frame) {
            std::this_thread::sleep_until(
                start + std::chrono::nanoseconds(frame * 1'000'000'000LL / kFramesPerSecond));
            if (object_ != nullptr) {
                RunFrame(statement);
            }
        }
        std::this_thread::sleep_until(start + std::chrono::milliseconds(sleepMs));
    }

    Transcript& transcript_;
    const PlayOptions& options_;
    bool failed_ = false;
    // Declared before the module, which must go first.
    StandInRuntime runtime_;
    std::unique_ptr<LoadedModule> module_;
    ScriptDocument document_;
    std::vector<std::string> propertyValues_;                  // by document property
    EditDataBlocks editData_;                                  // read by the check
    const std::vector<std::uint8_t>* nextEditData_ = nullptr;  // for the next create
    fusion::ObjectRecord* object_ = nullptr;
    int destroyedAt_ = 0;  // the line of the destroy that ended the last instance
    int evaluating_ = 0;   // conditions being evaluated, one inside another
    std::size_t generatedSeen_ = 0;
    LastFrame lastFrame_;  // the last frame run
};

}  // namespace

int PlayScript(const std::string& scriptText, const PlayOptions& options, Transcript& transcript) {
    const ParsedScript script = ParseScript(scriptText);
    Player player(transcript, options);
    return player.Play(script);
}

}  // namespace host
