#include "tools/host/script_player.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "tools/host/edit_data.h"
#include "tools/host/loaded_module.h"
#include "tools/host/observation.h"
#include "tools/host/script_document.h"
#include "tools/host/script_output.h"
#include "tools/host/script_parser.h"
#include "tools/host/stand_in_runtime.h"

namespace host {
namespace {

using Kind = ScriptStatement::Kind;

std::string ValueJson(const ScriptValue& value) {
    if (const auto* integer = std::get_if<std::int32_t>(&value)) {
        return std::to_string(*integer);
    }
    if (const auto* real = std::get_if<float>(&value)) {
        return JsonNumber(*real);
    }
    return JsonString(platform::WideToUtf8(std::get<WideString>(value)));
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

class Player {
public:
    Player(std::FILE* out, bool trace) : out_(out), trace_(trace) {}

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

    int Play(const std::string& modulePath, const ParsedScript& script) {
        if (!script.error.empty()) {
            return Fail(script.error);
        }
        std::string error;
        module_ = LoadedModule::Load(modulePath, runtime_, &error);
        if (module_ == nullptr) {
            return Fail(error);
        }
        const int initialized = module_->Start();
        Flush();
        if (initialized != 0) {
            return Fail("the module's Initialize returned " + std::to_string(initialized));
        }
        if (!ReadModuleDocument(modulePath, module_->library(), &document_, &error)) {
            return Fail(error);
        }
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
    int Fail(const std::string& message) {
        Flush();
        JsonLine().Text("error", message).WriteTo(out_);
        failed_ = true;
        return 1;
    }

    static std::string At(const ScriptStatement& statement, const std::string& message) {
        return "line " + std::to_string(statement.line) + ": " + message;
    }

    // Everything the module did since the last line: its boxes (and trace
    // lines) first, then the conditions it generated.
    void Flush() {
        const std::vector<Observation> observations = ObservationLog::All();
        for (std::size_t i = observationsSeen_; i < observations.size(); ++i) {
            const Observation& seen = observations[i];
            if (seen.kind == Observation::Kind::MessageBox) {
                JsonLine().Text("box", seen.first).Text("text", seen.second).WriteTo(out_);
            } else if (trace_) {
                JsonLine().Text("trace", seen.first).WriteTo(out_);
            }
        }
        observationsSeen_ = observations.size();
        const std::vector<int>& generated = runtime_.generated();
        for (; generatedSeen_ < generated.size(); ++generatedSeen_) {
            JsonLine().Integer("generated", generated[generatedSeen_]).WriteTo(out_);
        }
    }

    std::intptr_t EvaluateCondition(fusion::ObjectRecord* object, int condition) {
        Flush();
        const std::intptr_t result = module_->Condition(object, condition);
        Flush();
        // The runtime's own reading of the routine's result.
        const bool truth = static_cast<std::int32_t>(result) != 0;
        JsonLine().Integer("condition", condition).Boolean("result", truth).WriteTo(out_);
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

    // Everything that can be told before play: numbers, parameters, property
    // titles, and whether an instance exists where the script needs one.
    std::string Check(const std::vector<ScriptStatement>& statements) const {
        bool instance = false;
        std::vector<ParamValue> params;
        for (const ScriptStatement& statement : statements) {
            std::string error;
            switch (statement.kind) {
                case Kind::Property: {
                    const auto& properties = document_.properties;
                    const bool declared = std::any_of(
                        properties.begin(), properties.end(),
                        [&](const ScriptProperty& p) { return p.title == statement.title; });
                    if (!declared) {
                        error = At(statement, "property \"" + statement.title +
                                                  "\" is not declared in the module's document");
                    }
                    break;
                }
                case Kind::Create:
                    if (instance) {
                        error = At(statement, "the instance exists already; destroy it first");
                    }
                    instance = true;
                    break;
                case Kind::Destroy:
                    if (!instance) {
                        error = At(statement, "there is no instance to destroy");
                    }
                    instance = false;
                    break;
                case Kind::On: {
                    const auto count = document_.conditions.size();
                    if (static_cast<std::size_t>(statement.number) >= count) {
                        error = At(statement, "condition " + std::to_string(statement.number) +
                                                  " is not in the module's document, which has " +
                                                  std::to_string(count) + " conditions");
                    } else if (!document_.conditions[statement.number].params.empty()) {
                        error = At(statement, "condition " + std::to_string(statement.number) +
                                                  " takes parameters; an event here tests a "
                                                  "condition without them");
                    }
                    for (const ScriptStatement& step : statement.body) {
                        if (error.empty()) {
                            error = Params(step, &params);
                        }
                    }
                    break;
                }
                case Kind::Action:
                case Kind::Expression:
                    error = Params(statement, &params);
                    if (error.empty() && !instance) {
                        error = At(statement, "there is no instance; create comes first");
                    }
                    break;
                case Kind::Frame:
                case Kind::Wait:
                    if (!instance) {
                        error = At(statement, "there is no instance; create comes first");
                    } else if (statement.kind == Kind::Wait &&
                               static_cast<std::size_t>(statement.number) >=
                                   document_.conditions.size()) {
                        error = At(statement, "condition " + std::to_string(statement.number) +
                                                  " is not in the module's document");
                    }
                    break;
            }
            if (!error.empty()) {
                return error;
            }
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
        std::string args = "[";
        for (const ScriptValue& value : statement.args) {
            args += args.size() > 1 ? ", " : "";
            args += ValueJson(value);
        }
        args += "]";
        const std::string value = result.isText()    ? JsonString(result.utf8())
                                  : result.isFloat() ? JsonNumber(result.real())
                                                     : std::to_string(result.integer());
        JsonLine()
            .Integer("expr", statement.number)
            .Raw("args", args)
            .Raw("value", value)
            .WriteTo(out_);
    }

    void RunStep(const ScriptStatement& statement) {
        if (statement.kind == Kind::Action) {
            CallAction(statement);
        } else {
            EvaluateExpression(statement);
        }
    }

    bool Run(const ScriptStatement& statement, std::string* error) {
        switch (statement.kind) {
            case Kind::Property: {
                for (std::size_t i = 0; i < document_.properties.size(); ++i) {
                    if (document_.properties[i].title == statement.title) {
                        propertyValues_[i] = statement.value;
                    }
                }
                return true;
            }
            case Kind::Create: {
                // Every property of the document, in its order, as the editor
                // stores them; the ones the script did not set are empty.
                std::vector<PropertyValue> values;
                for (std::size_t i = 0; i < document_.properties.size(); ++i) {
                    values.push_back({document_.properties[i].title, propertyValues_[i]});
                }
                object_ = module_->CreateInstance(BuildEditData(values));
                return true;
            }
            case Kind::Destroy:
                module_->DestroyInstance(object_);
                object_ = nullptr;
                return true;
            case Kind::On: {
                const std::vector<ScriptStatement> body = statement.body;
                runtime_.AddEvent(statement.number, [this, body] {
                    for (const ScriptStatement& step : body) {
                        RunStep(step);
                    }
                });
                return true;
            }
            case Kind::Action:
            case Kind::Expression:
                RunStep(statement);
                return true;
            case Kind::Frame:
                for (int i = 0; i < statement.frames; ++i) {
                    module_->HandleFrame(object_);
                    Flush();
                }
                return true;
            case Kind::Wait:
                return Wait(statement, error);
        }
        return true;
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
        while (seen() < statement.count) {
            if (std::chrono::steady_clock::now() >= deadline) {
                *error = At(statement, "condition " + std::to_string(statement.number) +
                                           " was generated " + std::to_string(seen()) + " of " +
                                           std::to_string(statement.count) + " times within " +
                                           std::to_string(statement.timeoutMs) + " ms");
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            module_->HandleFrame(object_);
            Flush();
        }
        return true;
    }

    std::FILE* out_;
    bool trace_;
    bool failed_ = false;
    // Declared before the module, which must go first.
    StandInRuntime runtime_;
    std::unique_ptr<LoadedModule> module_;
    ScriptDocument document_;
    std::vector<std::string> propertyValues_;  // by document property
    fusion::ObjectRecord* object_ = nullptr;
    std::size_t observationsSeen_ = 0;
    std::size_t generatedSeen_ = 0;
};

}  // namespace

int PlayScript(const std::string& scriptText, const PlayOptions& options, std::FILE* out) {
    const ParsedScript script = ParseScript(scriptText);
    Player player(out, options.trace);
    return player.Play(options.modulePath, script);
}

}  // namespace host
