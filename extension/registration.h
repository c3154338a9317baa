// Links every action, condition and expression number to the Extension member
// that serves it.
#pragma once

#include <vector>

#include "sdk/link.h"

// The members for every number: 41 actions, 32 conditions, 58 expressions.
struct ExtensionLinks {
    std::vector<Edif::LinkedMember> actions, conditions, expressions;
};
const ExtensionLinks& ExtensionLinkTables();

// Fills the framework's link tables. Run by every construction; the rows are
// always the same, so a second construction leaves the tables as they were.
void LinkExtensionMembers();
