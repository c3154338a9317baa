/*
 * Turns the parsed definition document into the tables used to describe and dispatch actions,
 * conditions and expressions. The constructor publishes the object through the global sdk, then
 * sizes the routine lists, link tables and automatic-property lists from the current language, and
 * builds the descriptors last. The Link functions fill the link tables afterwards through the same
 * global, so they have an effect only while an SDK object is published. An entry's position in the
 * document is its number in all these tables.
 */
#include "sdk/sdk.h"

#include "sdk/descriptors.h"
#include "sdk/diagnostics.h"
#include "sdk/dispatch.h"

namespace Edif {

SDK* sdk = nullptr;

namespace {

// Builds every descriptor of one kind. The number is always the count built
// so far, so an entry that fails is met again by each later step, which then
// reports the same number: the runtime's numbering must never shift.
void BuildDescriptors(EntryKind kind, const json::Value& entries,
                      std::vector<std::unique_ptr<ACEDescriptor>>& infos) {
    // If entry 1 of 3 fails each time, steps 1 and 2 both try entry 1, entry 2 is never built and
    // infos ends with one descriptor.
    for (std::size_t step = 0; step < entries.size(); ++step) {
        const std::size_t number = infos.size();
        if (auto descriptor = BuildDescriptor(kind, number, entries[number])) {
            infos.push_back(std::move(descriptor));
        }
    }
}

// An entry without an integer value stays empty, which keeps it distinct from an explicit 0.
std::vector<std::optional<std::int64_t>> AutoPropsOf(const json::Value& entries) {
    std::vector<std::optional<std::int64_t>> autoProps(entries.size());
    for (std::size_t number = 0; number < entries.size(); ++number) {
        const json::Value& value = entries[number]["NumAutoProps"];
        if (value.is(json::Kind::Integer)) {
            autoProps[number] = value.integer();
        }
    }
    return autoProps;
}

template <typename Routine>
std::vector<Routine> RoutineList(std::size_t count, Routine routine) {
    // Three entries give four slots, the last one null. All entries of a kind share one routine,
    // so the pointer does not tell which entry was called.
    std::vector<Routine> list(count, routine);
    list.push_back(nullptr);
    return list;
}

}  // namespace

// In the body, root names the parameter, already emptied by the move; the document is reached
// through CurrentLanguage(), which reads the member.
SDK::SDK(fusion::ModuleInterface* moduleInterface, std::unique_ptr<json::Value> root)
    : root(std::move(root)), moduleInterface(moduleInterface) {
    // Descriptor building reads the module's SDK object, so it must be this one
    // before anything is built.
    if (sdk == nullptr) {
        sdk = this;
    }
    // The runtime reads these lists through raw pointers even when empty.
    actionRoutines = RoutineList<fusion::ActionRoutine>(0, nullptr);
    conditionRoutines = RoutineList<fusion::ConditionRoutine>(0, nullptr);
    expressionRoutines = RoutineList<fusion::ExpressionRoutine>(0, nullptr);

    const json::Value& language = CurrentLanguage();
    if (!language.is(json::Kind::Object)) {
        ErrorBox("Internal JSON error",
                 "The JSON parser could not find a JSON object to use for current language.");
        // The lists keep just their null terminators and the link tables stay empty, so later
        // links are dropped.
        return;
    }
    const json::Value& actions = language["Actions"];
    const json::Value& conditions = language["Conditions"];
    const json::Value& expressions = language["Expressions"];

    actionRoutines = RoutineList<fusion::ActionRoutine>(actions.size(), &Action);
    conditionRoutines = RoutineList<fusion::ConditionRoutine>(conditions.size(), &Condition);
    expressionRoutines = RoutineList<fusion::ExpressionRoutine>(expressions.size(), &Expression);
    actionLinks.resize(actions.size());
    conditionLinks.resize(conditions.size());
    expressionLinks.resize(expressions.size());
    actionAutoProps = AutoPropsOf(actions);
    conditionAutoProps = AutoPropsOf(conditions);
    expressionAutoProps = AutoPropsOf(expressions);

    BuildDescriptors(EntryKind::Action, actions, actionInfos);
    BuildDescriptors(EntryKind::Condition, conditions, conditionInfos);
    BuildDescriptors(EntryKind::Expression, expressions, expressionInfos);
}

SDK::~SDK() {
    DebugLog(kLogTrace, "Edif::SDK::~SDK() call.\n");
    // An SDK constructed while another was published never took the global, so its destruction
    // must not clear it.
    if (sdk == this) {
        sdk = nullptr;
    }
}

const json::Value& SDK::CurrentLanguage() const {
    if (root == nullptr || !root->is(json::Kind::Object) || root->size() == 0) {
        return json::EmptyValue();
    }
    // With three members in the root, member 2 is used. The reference points into root and lasts
    // no longer than it.
    const json::Value& last = (*root)[root->size() - 1];
    return last.is(json::Kind::Object) ? last : json::EmptyValue();
}

namespace {

void Store(std::vector<LinkedMember> SDK::*table, int number, const LinkedMember& member) {
    if (sdk == nullptr || number < 0) {
        return;
    }
    // The tables keep the size the constructor gave them: with four entries, numbers 0 to 3 are
    // stored and 4 is ignored. Linking a number twice keeps the later member.
    std::vector<LinkedMember>& links = sdk->*table;
    if (static_cast<std::size_t>(number) < links.size()) {
        links[static_cast<std::size_t>(number)] = member;
    }
}

}  // namespace

void LinkAction(int number, const LinkedMember& member) {
    Store(&SDK::actionLinks, number, member);
}

void LinkCondition(int number, const LinkedMember& member) {
    Store(&SDK::conditionLinks, number, member);
}

// Each kind counts from 0 in its own table, so expression 2 and action 2 do not collide.
void LinkExpression(int number, const LinkedMember& member) {
    Store(&SDK::expressionLinks, number, member);
}

}  // namespace Edif
