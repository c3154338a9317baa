// The routines the runtime calls for every action, condition and expression of
// the object; each finds the linked member, reads its parameters as the
// descriptor says and hands the result back in the runtime's form.
#pragma once

#include <cstdint>

#include "sdk/runtime.h"

namespace Edif {

std::intptr_t FUSION_API Action(fusion::ObjectRecord* object, std::intptr_t first,
                                std::intptr_t second);
std::intptr_t FUSION_API Condition(fusion::ObjectRecord* object, std::intptr_t first,
                                   std::intptr_t second);
std::intptr_t FUSION_API Expression(fusion::ObjectRecord* object, std::intptr_t unused);

}  // namespace Edif
