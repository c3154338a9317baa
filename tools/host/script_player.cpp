#include "tools/host/script_player.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "platform/text_conversion.h"
#include "tools/host/edit_data.h"
#include "tools/host/loaded_module.h"
#include "tools/host/observation.h"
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

const char* TypeWord(ScriptParamType type) {
    switch (type) {
        case ScriptParamType::Integer:
            return "an integer";
        case ScriptParamType::Float:
            return "a float";
        case ScriptParamType::Text:
            return "a text";
        case ScriptParamType::Unsupported:
            break;
    }
    return "of a type the host cannot pass";
}

const char* ValueWord(const ScriptValue& value) {
    if (std::holds_alternative<std::int32_t>(value)) {
        return "an integer";
    }
    return std::holds_alternative<float>(value) ? "a float" : "a text";
}

// The argument in the form the runtime hands over for a parameter of `type`:
// an integer where the document says integer, a float where it says float (an
// integer written in the script is widened), a text where it says text. Since
// the values then carry the document's types, the stand-in's choice between
// call arguments and the parameter routine is the runtime's choice by the
// descriptor: at most two parameters, neither a float.
bool Convert(const ScriptValue& value, ScriptParamType type, ParamValue* param) {
    switch (type) {
        case ScriptParamType::Integer:
            if (const auto* integer = std::get_if<std::int32_t>(&value)) {
                *param = *integer;
                return true;
            }
            return false;
        case ScriptParamType::Float:
            if (const auto* integer = std::get_if<std::int32_t>(&value)) {
                *param = static_cast<float>(*integer);
                return true;
            }
            if (const auto* real = std::get_if<float>(&value)) {
                *param = *real;
                return true;
            }
            return false;
        case ScriptParamType::Text:
            if (const auto* text = std::get_if<WideString>(&value)) {
                *param = *text;
                return true;
            }
            return false;
        case ScriptParamType::Unsupported:
            break;
    }
    return false;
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
        error = Check(script.statements);
        if (!error.empty()) {
            return Fail(error);
        }
        for (const ScriptStatement& statement : script.statements) {
            if (!Run(statement, &error)) {
                return Fail(error);
            }
            Flush();
        }
        return 0;
    }

private:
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

    static std::string At(const ScriptStatement& statement, const std::string& message) {
        return "line " + std::to_string(statement.line) + ": " + message;
    }

    // For a statement that needs the instance after an event destroyed it.
    std::string NoInstance(const ScriptStatement& statement) const {
        return At(statement, "there is no instance; the destroy at line " +
                                 std::to_string(destroyedAt_) + " in an event destroyed it");
    }

    // Everything the module did since the last line: its boxes (and trace
    // lines) first, then the conditions it generated.
    void Flush() {
        const std::vector<Observation> observations = ObservationLog::All();
        for (std::size_t i = observationsSeen_; i < observations.size(); ++i) {
            const Observation& seen = observations[i];
            if (seen.kind == Observation::Kind::MessageBox) {
                transcript_.Box(seen.first, seen.second);
            } else if (options_.trace) {
                transcript_.Trace(seen.first);
            }
        }
        observationsSeen_ = observations.size();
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

    // The statement's arguments as the runtime would pass them, or a message.
    std::string Params(const ScriptStatement& statement, std::vector<ParamValue>* params) const {
        const bool isAction = statement.kind == Kind::Action;
        const std::vector<ScriptEntry>& entries =
            isAction ? document_.actions : document_.expressions;
        const char* what = isAction ? "action" : "expression";
        if (statement.number < 0 || static_cast<std::size_t>(statement.number) >= entries.size()) {
            return At(statement, std::string(what) + " " + std::to_string(statement.number) +
                                     " is not in the module's document, which has " +
                                     std::to_string(entries.size()) + " " + what + "s");
        }
        const ScriptEntry& entry = entries[static_cast<std::size_t>(statement.number)];
        if (statement.args.size() != entry.params.size()) {
            return At(statement, std::string(what) + " " + std::to_string(statement.number) +
                                     " takes " + std::to_string(entry.params.size()) +
                                     (entry.params.size() == 1 ? " parameter" : " parameters") +
                                     ", the script gives " + std::to_string(statement.args.size()));
        }
        params->clear();
        for (std::size_t i = 0; i < entry.params.size(); ++i) {
            ParamValue param;
            if (!Convert(statement.args[i], entry.params[i], &param)) {
                return At(statement, "parameter " + std::to_string(i + 1) + " of " + what + " " +
                                         std::to_string(statement.number) + " is " +
                                         TypeWord(entry.params[i]) + " (\"" + entry.typeNames[i] +
                                         "\"), the script gives " + ValueWord(statement.args[i]));
            }
            params->push_back(std::move(param));
        }
        return {};
    }

    // An event's steps: a destroy leaves no instance for the steps after it.
    std::string CheckEventBody(const ScriptStatement& event) const {
        int destroyedAt = 0;
        std::vector<ParamValue> params;
        for (const ScriptStatement& step : event.body) {
            std::string error;
            if (destroyedAt != 0) {
                error = At(step, "there is no instance; the destroy at line " +
                                     std::to_string(destroyedAt) + " comes before it in the event");
            } else if (step.kind == Kind::Destroy) {
                destroyedAt = step.line;
            } else {
                error = Params(step, &params);
            }
            if (!error.empty()) {
                return error;
            }
        }
        return {};
    }

    // What the check before play knows at each statement of the script.
    struct CheckState {
        bool instance = false;
        bool eventsMayDestroy = false;
        int editDataWaiting = 0;  // the line of an editdata that no create has used yet
    };

    // Everything that can be told before play: numbers, parameters, property
    // titles, EDITDATA files, and whether an instance exists where the script
    // needs one. Once an event may destroy the instance, whether it still
    // exists is known only during play, and checked then.
    std::string Check(const std::vector<ScriptStatement>& statements) {
        CheckState state;
        for (const ScriptStatement& statement : statements) {
            if (std::string error = CheckStatement(statement, state); !error.empty()) {
                return error;
            }
        }
        return {};
    }

    std::string CheckStatement(const ScriptStatement& statement, CheckState& state) {
        switch (statement.kind) {
            case Kind::Property:
                return CheckProperty(statement);
            case Kind::EditData:
                return CheckEditData(statement, state);
            case Kind::Create: {
                const bool exists = state.instance && !state.eventsMayDestroy;
                state.instance = true;
                state.editDataWaiting = 0;
                return exists ? At(statement, "the instance exists already; destroy it first")
                              : std::string();
            }
            case Kind::Destroy: {
                const bool exists = state.instance;
                state.instance = false;
                return exists ? std::string() : At(statement, "there is no instance to destroy");
            }
            case Kind::On:
                state.eventsMayDestroy =
                    state.eventsMayDestroy ||
                    std::any_of(statement.body.begin(), statement.body.end(),
                                [](const ScriptStatement& s) { return s.kind == Kind::Destroy; });
                return CheckEvent(statement);
            case Kind::Action:
            case Kind::Expression: {
                std::vector<ParamValue> params;
                std::string error = Params(statement, &params);
                if (error.empty() && !state.instance) {
                    error = At(statement, "there is no instance; create comes first");
                }
                return error;
            }
            case Kind::Frame:
            case Kind::Wait:
            case Kind::Sleep:
                if (!state.instance) {
                    return At(statement, "there is no instance; create comes first");
                }
                if (statement.kind == Kind::Wait &&
                    static_cast<std::size_t>(statement.number) >= document_.conditions.size()) {
                    return At(statement, "condition " + std::to_string(statement.number) +
                                             " is not in the module's document");
                }
                return {};
        }
        return {};
    }

    std::string CheckProperty(const ScriptStatement& statement) const {
        const auto& properties = document_.properties;
        const bool declared =
            std::any_of(properties.begin(), properties.end(),
                        [&](const ScriptProperty& p) { return p.title == statement.title; });
        return declared ? std::string()
                        : At(statement, "property \"" + statement.title +
                                            "\" is not declared in the module's document");
    }

    std::string CheckEditData(const ScriptStatement& statement, CheckState& state) {
        std::string error;
        if (state.instance && !state.eventsMayDestroy) {
            error = At(statement, "editdata comes before create: the instance exists already");
        } else if (state.editDataWaiting != 0) {
            error = At(statement, "the editdata at line " + std::to_string(state.editDataWaiting) +
                                      " has not been used by a create yet");
        } else {
            error = LoadEditData(statement);
        }
        state.editDataWaiting = statement.line;
        return error;
    }

    std::string CheckEvent(const ScriptStatement& event) const {
        const auto count = document_.conditions.size();
        if (static_cast<std::size_t>(event.number) >= count) {
            return At(event, "condition " + std::to_string(event.number) +
                                 " is not in the module's document, which has " +
                                 std::to_string(count) + " conditions");
        }
        if (!document_.conditions[event.number].params.empty()) {
            return At(event, "condition " + std::to_string(event.number) +
                                 " takes parameters; an event here tests a condition without them");
        }
        return CheckEventBody(event);
    }

    // Reads the file of an `editdata` statement, by the statement's line.
    std::string LoadEditData(const ScriptStatement& statement) {
        // UTF-16 makes the same path on every platform's library.
        const std::filesystem::path written(platform::Utf8ToWide(statement.value));
        const std::filesystem::path path =
            written.is_absolute() ? written : options_.scriptDirectory / written;
        std::string error;
        if (!ReadEditDataFile(path, &editDataFiles_[statement.line], &error)) {
            return At(statement, "cannot use \"" + statement.value + "\" (" + error +
                                     "; a relative path starts at the script's directory)");
        }
        return {};
    }

    void CallAction(const ScriptStatement& statement) {
        std::vector<ParamValue> params;
        Params(statement, &params);
        module_->Action(object_, statement.number, params);
        Flush();
    }

    void EvaluateExpression(const ScriptStatement& statement) {
        std::vector<ParamValue> params;
        Params(statement, &params);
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
                    *error = At(statement, statement.kind == Kind::Create
                                               ? "the instance exists already; destroy it first"
                                               : "editdata comes before create: the instance "
                                                 "exists already");
                    return false;
                }
                if (statement.kind == Kind::EditData) {
                    nextEditData_ = &editDataFiles_[statement.line];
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
                    module_->HandleFrame(object_);
                    Flush();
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
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(statement.timeoutMs);
        auto seen = [&] {
            return std::count(generated.begin() + static_cast<std::ptrdiff_t>(start),
                              generated.end(), statement.number);
        };
        auto failure = [&](const std::string& how) {
            *error = At(statement, "condition " + std::to_string(statement.number) +
                                       " was generated " + std::to_string(seen()) + " of " +
                                       std::to_string(statement.count) + " times " + how);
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
            module_->HandleFrame(object_);
            Flush();
        }
        return true;
    }

    // Real time passes with frames at the runtime's pace. A frame that comes
    // late (a slow event, a busy machine) runs at once, so that a sleep runs
    // the same number of frames on every run: MS * 60 / 1000, rounded down.
    void Sleep(const ScriptStatement& statement) {
        const auto start = std::chrono::steady_clock::now();
        const long long frames = statement.sleepMs * kFramesPerSecond / 1000;
        for (long long frame = 1; frame <= frames; ++frame) {
            std::this_thread::sleep_until(
                start + std::chrono::nanoseconds(frame * 1'000'000'000LL / kFramesPerSecond));
            if (object_ != nullptr) {
                module_->HandleFrame(object_);
                Flush();
            }
        }
        std::this_thread::sleep_until(start + std::chrono::milliseconds(statement.sleepMs));
    }

    Transcript& transcript_;
    const PlayOptions& options_;
    bool failed_ = false;
    // Declared before the module, which must go first.
    StandInRuntime runtime_;
    std::unique_ptr<LoadedModule> module_;
    ScriptDocument document_;
    std::vector<std::string> propertyValues_;                  // by document property
    std::map<int, std::vector<std::uint8_t>> editDataFiles_;   // by the editdata's line
    const std::vector<std::uint8_t>* nextEditData_ = nullptr;  // for the next create
    fusion::ObjectRecord* object_ = nullptr;
    int destroyedAt_ = 0;  // the line of the destroy that ended the last instance
    int evaluating_ = 0;   // conditions being evaluated, one inside another
    std::size_t observationsSeen_ = 0;
    std::size_t generatedSeen_ = 0;
};

}  // namespace

int PlayScript(const std::string& scriptText, const PlayOptions& options, Transcript& transcript) {
    const ParsedScript script = ParseScript(scriptText);
    Player player(transcript, options);
    return player.Play(script);
}

}  // namespace host
