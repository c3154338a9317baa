// Linking an object's members with the definition document's numbers, each
// checked against the number's descriptor first: a member that would receive
// values of other kinds than the runtime passes, or hand back a result the
// runtime reads in another form, is refused with an error box naming the number.
#pragma once

#include "sdk/linked_member.h"

namespace Edif {

// Links every row whose member agrees with the document: the number has an
// entry, is not linked twice by these tables, and the member takes as many
// parameters as the descriptor lists, each of the kind the dispatcher reads
// for its code, and returns what the runtime reads (nothing for an action, a
// truth value or an integer for a condition, the return type for an
// expression). A parameter whose type the document does not name (already
// reported while the descriptors were built) is not compared. Every other row
// is refused with a box. Returns the number of rows refused; nothing happens
// without the module's SDK object.
int RegisterLinks(const LinkTables& links);

// RegisterLinks for the installed object's members; nothing without one.
void LinkHostedObject();

}  // namespace Edif
