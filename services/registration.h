// Registration of the Extension with the framework: every action, condition
// and expression number with the member that serves it, and the table through
// which the framework creates, runs and destroys the object. The module
// installs ExtensionObject() when it loads.
#pragma once

#include "sdk/hosted_object.h"
#include "sdk/linked_member.h"

// Every action, condition and expression the object serves, each with its member.
Edif::LinkTables ExtensionLinks();
const Edif::HostedObject& ExtensionObject();
