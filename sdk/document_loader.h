// Finding, reading and parsing the definition document at Initialize.
#pragma once

#include "sdk/runtime.h"

namespace Edif {

// Chooses the language from the running application's string resource 720.
void ChooseLanguage();
// Finds the document (disk first, then the module's resource), parses it and
// builds the module's SDK object unless one exists. 0, or -1 after an error box.
int LoadDefinitionDocument(fusion::ModuleInterface* moduleInterface);

}  // namespace Edif
