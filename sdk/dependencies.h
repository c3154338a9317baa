// The list of files the object depends on, as GetDependencies reports it.
#pragma once

#include "platform/text.h"

namespace Edif {

// Built on first use from the document's "Dependencies" (and, when the document
// came from disk, the document's own file name); ends with a null pointer and
// stays valid until the module unloads. Without a document the list is empty.
const WideChar* const* DependencyList();

}  // namespace Edif
