/*
 * Walks the statements once, in script order, with a small model of play: whether an instance
 * exists, whether an event may have destroyed it, and which editdata still waits for a create.
 * Statements are tested against this model and the module's document, and some of them change it,
 * so their order matters. The first refusal ends the walk. EDITDATA files are read on the way and
 * their blocks are returned with the result.
 */
#include "tools/host/script_check.h"

#include <algorithm>

#include "platform/text_conversion.h"
#include "tools/host/edit_data.h"
#include "tools/host/script_arguments.h"

namespace host {
namespace {

using Kind = ScriptStatement::Kind;

// One checker serves one script: Check moves the collected blocks out and does not reset the
// state. The document and the directory are held by reference, so both must outlive the checker.
class ScriptChecker {
public:
    ScriptChecker(const ScriptDocument& document, const std::filesystem::path& scriptDirectory)
        : document_(document), scriptDirectory_(scriptDirectory) {}

    ScriptCheck Check(const std::vector<ScriptStatement>& statements) {
        for (const ScriptStatement& statement : statements) {
            // An empty string means the statement passed. Stopping at the first message also means
            // that state changed by a refused statement is not used again.
            if (std::string error = CheckStatement(statement); !error.empty()) {
                return {std::move(editData_), std::move(error)};
            }
        }
        return {std::move(editData_), {}};
    }

private:
    std::string CheckStatement(const ScriptStatement& statement) {
        switch (statement.kind) {
            case Kind::Property:
                return CheckProperty(statement);
            case Kind::EditData:
                return CheckEditData(statement);
            case Kind::Create: {
                // Once an event may have destroyed the instance, a further create can be right and
                // is left to play. So create, create is refused, while create, an event with a
                // destroy, create passes.
                const bool exists = instance_ && !eventsMayDestroy_;
                instance_ = true;
                // This create uses up the waiting editdata, so the next editdata statement is
                // allowed again.
                editDataWaiting_ = 0;
                return exists ? AtLine(statement, "the instance exists already; destroy it first")
                              : std::string();
            }
            case Kind::Destroy: {
                // With a destroying event declared, instance_ stays true, so a destroy that might
                // find nothing still passes here.
                const bool exists = instance_;
                instance_ = false;
                return exists ? std::string()
                              : AtLine(statement, "there is no instance to destroy");
            }
            case Kind::On:
                // The flag goes up when the event is declared, since when it fires is known only
                // in play. It is never lowered, so a later create does not bring the strict checks
                // back.
                eventsMayDestroy_ =
                    eventsMayDestroy_ ||
                    std::any_of(statement.body.begin(), statement.body.end(),
                                [](const ScriptStatement& s) { return s.kind == Kind::Destroy; });
                return CheckEvent(statement);
            case Kind::Action:
            case Kind::Expression: {
                // The converted arguments are dropped; only whether they fit counts here. A bad
                // number or argument is reported ahead of a missing instance.
                std::vector<ParamValue> params;
                std::string error = ScriptArguments(statement, document_, &params);
                if (error.empty() && !instance_) {
                    error = AtLine(statement, "there is no instance; create comes first");
                }
                return error;
            }
            case Kind::Frame:
            case Kind::Wait:
            case Kind::Sleep:
                if (!instance_) {
                    return AtLine(statement, "there is no instance; create comes first");
                }
                // The cast turns a negative number into a huge one, so this single comparison
                // refuses -1 as well as a number past the end. With 3 conditions, 0 to 2 pass.
                if (statement.kind == Kind::Wait &&
                    static_cast<std::size_t>(statement.number) >= document_.conditions.size()) {
                    return AtLine(statement, "condition " + std::to_string(statement.number) +
                                                 " is not in the module's document");
                }
                return {};
        }
        return {};
    }

    // Titles must match exactly, including case. No instance is needed, so a property may be set
    // before create.
    std::string CheckProperty(const ScriptStatement& statement) const {
        const auto& properties = document_.properties;
        const bool declared =
            std::any_of(properties.begin(), properties.end(),
                        [&](const ScriptProperty& p) { return p.title == statement.title; });
        return declared ? std::string()
                        : AtLine(statement, "property \"" + statement.title +
                                                "\" is not declared in the module's document");
    }

    std::string CheckEditData(const ScriptStatement& statement) {
        std::string error;
        if (instance_ && !eventsMayDestroy_) {
            error = AtLine(statement, "editdata comes before create: the instance exists already");
        } else if (editDataWaiting_ != 0) {
            error = AtLine(statement, "the editdata at line " + std::to_string(editDataWaiting_) +
                                          " has not been used by a create yet");
        } else {
            error = LoadEditData(statement);
        }
        editDataWaiting_ = statement.line;
        return error;
    }

    // Reads the file of an `editdata` statement, by the statement's line.
    std::string LoadEditData(const ScriptStatement& statement) {
        // UTF-16 makes the same path on every platform's library.
        const std::filesystem::path written(platform::Utf8ToWide(statement.value));
        // A relative path is joined to the script's directory, so the result does not depend on
        // where the host was started.
        const std::filesystem::path path =
            written.is_absolute() ? written : scriptDirectory_ / written;
        std::string error;
        // The index operator adds the map entry before the file is read, so an entry for this line
        // exists even after a failure; the error has to be looked at before the blocks.
        if (!ReadEditDataFile(path, &editData_[statement.line], &error)) {
            return AtLine(statement, "cannot use \"" + statement.value + "\" (" + error +
                                         "; a relative path starts at the script's directory)");
        }
        return {};
    }

    // Does not look at instance_, so events may be declared before the create.
    std::string CheckEvent(const ScriptStatement& event) const {
        const auto count = document_.conditions.size();
        if (static_cast<std::size_t>(event.number) >= count) {
            return AtLine(event, "condition " + std::to_string(event.number) +
                                     " is not in the module's document, which has " +
                                     std::to_string(count) + " conditions");
        }
        if (!document_.conditions[event.number].params.empty()) {
            return AtLine(event, "condition " + std::to_string(event.number) +
                                     " takes parameters; an event here tests a condition without "
                                     "them");
        }
        return CheckEventBody(event);
    }

    // An event's steps: a destroy leaves no instance for the steps after it.
    std::string CheckEventBody(const ScriptStatement& event) const {
        int destroyedAt = 0;
        std::vector<ParamValue> params;
        for (const ScriptStatement& step : event.body) {
            std::string error;
            if (destroyedAt != 0) {
                error =
                    AtLine(step, "there is no instance; the destroy at line " +
                                     std::to_string(destroyedAt) + " comes before it in the event");
            } else if (step.kind == Kind::Destroy) {
                destroyedAt = step.line;
            } else {
                // ScriptArguments takes whatever is not an action for an expression, so a body may
                // hold only actions, expressions and destroys. It clears params itself, which lets
                // the steps share one vector.
                error = ScriptArguments(step, document_, &params);
            }
            if (!error.empty()) {
                return error;
            }
        }
        return {};
    }

    const ScriptDocument& document_;
    const std::filesystem::path& scriptDirectory_;
    EditDataBlocks editData_;
    // What is known at the statement being checked.
    bool instance_ = false;
    bool eventsMayDestroy_ = false;
    int editDataWaiting_ = 0;  // the line of an editdata that no create has used yet
};

}  // namespace

ScriptCheck CheckScript(const std::vector<ScriptStatement>& statements,
                        const ScriptDocument& document,
                        const std::filesystem::path& scriptDirectory) {
    // The temporary checker lives until the end of this expression, within the lifetime of the
    // arguments it refers to.
    return ScriptChecker(document, scriptDirectory).Check(statements);
}

}  // namespace host
