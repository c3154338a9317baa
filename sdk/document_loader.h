// Finding, reading and parsing the definition document at Initialize.
#pragma once

#include <functional>
#include <string>

#include "platform/text.h"
#include "sdk/runtime.h"

namespace Edif {

// Chooses the language from the running application's string resource 720.
void ChooseLanguage();
// Finds the document (disk first, then the module's resource), parses it and
// builds the module's SDK object unless one exists. 0, or -1 after an error box.
int LoadDefinitionDocument(fusion::ModuleInterface* moduleInterface);

// Everything the load looks at, so that it can run on chosen inputs.
struct DocumentSources {
    WideString modulePath;
    WideString executablePath;
    std::string languageCode;
    std::function<bool(const WideString&)> fileExists;
    // The module's own copy of the document; false when it has none.
    std::function<bool(std::string*)> loadResource;
};
// The sources of the running module: its path, the executable's, languageCode,
// the file system and the resource "EDIF" 102.
DocumentSources ModuleDocumentSources();
int LoadDocumentFrom(fusion::ModuleInterface* moduleInterface, const DocumentSources& sources);

}  // namespace Edif
