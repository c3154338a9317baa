/*
 * Builds the tables that tie action, condition and expression numbers to Extension members, and
 * the function table through which the framework drives an Extension it sees only as a void
 * pointer. Action and condition rows come mainly from requests::kAll, so a request added there is
 * linked without a change here; expression rows come from expressions::kAll. The framework reaches
 * ExtensionLinks() through the object table, and the first call builds the rows that later calls
 * share. Create and Destroy bracket an object's life, and the other callbacks cast the pointer
 * back and forward the call.
 */
#include "services/registration.h"

#include <iterator>
#include <set>
#include <vector>

#include "extension/extension.h"
#include "services/expressions.h"
#include "services/requests.h"

using Edif::Bind;

namespace {

// The actions that send no request; every other action is linked from its
// request's description.
constexpr Edif::Link kActionsWithoutRequest[] = {
    {2, Bind<&Extension::SetGuestName>()},
    {30, Bind<&Extension::WriteUnusedFileActionNote>()},
    {33, Bind<&Extension::WriteUnusedFileActionNote>()},
    {38, Bind<&Extension::SetGameId>()},
    {39, Bind<&Extension::SetPrivateKey>()},
};

// The rows are not sorted by number: 2, 30, 33, 38 and 39 come first, then those of kAll from 0
// on. Together they cover 0 to 40 once each, so a new request needs a number that is not used in
// either list.
std::vector<Edif::Link> ActionRows() {
    std::vector<Edif::Link> rows(std::begin(kActionsWithoutRequest),
                                 std::end(kActionsWithoutRequest));
    for (const RequestDescription* request : requests::kAll) {
        rows.push_back({request->action, request->member});
    }
    return rows;
}

std::vector<Edif::Link> ExpressionRows() {
    std::vector<Edif::Link> rows;
    for (const ExpressionDescription* expression : expressions::kAll) {
        rows.push_back({expression->number, expression->member});
    }
    return rows;
}

// Each condition that a request fires, and each reserved one, stands for a
// kind of finished request; AnyRequestFinished for any.
std::vector<Edif::Link> ConditionRows() {
    // A set, because requests share conditions: fetching a user by name and by ID both give
    // UsersFetched, which must yield one row and not two.
    std::set<Condition> finished(std::begin(kReservedConditions), std::end(kReservedConditions));
    for (const RequestDescription* request : requests::kAll) {
        finished.insert(request->condition);
    }
    std::vector<Edif::Link> rows;
    for (Condition condition : finished) {
        // Every one of these conditions links to the same member; the number is what sets the rows
        // apart.
        rows.push_back({ConditionNumber(condition), Bind<&Extension::RequestFinished>()});
    }
    // Added after the set, so AnyRequestFinished must not also be a reserved condition or a
    // request's own, or its number would get two rows.
    rows.push_back(
        {ConditionNumber(Condition::AnyRequestFinished), Bind<&Extension::AnyRequestFinished>()});
    return rows;
}

// The framework's view of the object: it knows an Extension only as an opaque
// pointer. The framework's exports and dispatcher catch what these throw.
void* Create(fusion::ObjectRecord* objectRecord, fusion::EditData* editData, void* createData) {
    // Ownership passes to the framework as a raw pointer, which must come back to Destroy exactly
    // once.
    return new Extension(objectRecord, editData, createData);
}

void Destroy(void* object) {
    // The cast restores the type that Create allocated; deleting through a void pointer would be
    // undefined and run no destructor.
    delete static_cast<Extension*>(object);
}

std::int16_t HandleFrame(void* object) {
    // The result is narrowed to 16 bits, so DeliverResponses() has to return a value that fits.
    return static_cast<std::int16_t>(static_cast<Extension*>(object)->DeliverResponses());
}

Edif::HostBridge& Bridge(void* object) {
    // Refers to a member of the object, so the reference is dead once Destroy has run.
    return static_cast<Extension*>(object)->bridge;
}

void UnlinkedAction(void* object, int number) {
    static_cast<Extension*>(object)->UnlinkedAction(number);
}

std::intptr_t UnlinkedCondition(void* object, int number) {
    return static_cast<Extension*>(object)->UnlinkedCondition(number);
}

std::intptr_t UnlinkedExpression(void* object, int number) {
    return static_cast<Extension*>(object)->UnlinkedExpression(number);
}

// Filled by position: the entries must stay in the order in which HostedObject declares its
// fields.
constexpr Edif::HostedObject kExtensionObject = {
    &Create,         &Destroy,           &HandleFrame,        &Bridge,
    &UnlinkedAction, &UnlinkedCondition, &UnlinkedExpression, &ExtensionLinks,
};

}  // namespace

Edif::LinkTables ExtensionLinks() {
    // Function-local statics are built on the first call, also when threads race for it, and live
    // until the program ends. If building throws, the next call tries again.
    static const std::vector<Edif::Link> actions = ActionRows();
    static const std::vector<Edif::Link> conditions = ConditionRows();
    static const std::vector<Edif::Link> expressions = ExpressionRows();
    return {actions, conditions, expressions};
}

// The table is constant with static storage, so the reference stays valid and needs no release.
const Edif::HostedObject& ExtensionObject() {
    return kExtensionObject;
}
