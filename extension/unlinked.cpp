// Fallbacks for numbers that reach the object without a linked member: they
// tell the developer which number is missing and give the neutral result.
#include "extension/extension.h"
#include "sdk/diagnostics.h"
#include "sdk/sdk.h"

void Extension::UnlinkedAction(int number) {
    Edif::ErrorBox("Extension::UnlinkedAction() called",
                   "Running a fallback for action ID %d. Make sure you ran LinkAction().", number);
}

std::intptr_t Extension::UnlinkedCondition(int number) {
    Edif::ErrorBox("Extension::UnlinkedCondition() called",
                   "Running a fallback for condition ID %d. Make sure you ran LinkCondition().",
                   number);
    return 0;
}

std::intptr_t Extension::UnlinkedExpression(int number) {
    Edif::ErrorBox("Extension::UnlinkedExpression() called",
                   "Running a fallback for expression ID %d. Make sure you ran LinkExpression().",
                   number);
    // The runtime reads a text result as a pointer, so a text expression must
    // hand back a text even here.
    const Edif::SDK* sdk = Edif::sdk;
    if (sdk && number >= 0 && static_cast<std::size_t>(number) < sdk->expressionInfos.size() &&
        sdk->expressionInfos[number] &&
        sdk->expressionInfos[number]->flagsOrReturn == Edif::ExpReturnType::String) {
        return reinterpret_cast<std::intptr_t>(bridge.CopyString(WideStringView()));
    }
    return 0;
}
