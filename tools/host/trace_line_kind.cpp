#include "tools/host/trace_line_kind.h"

namespace host {
namespace {

// Each step takes its piece off the front of `rest`; false when it is not there.
bool Take(std::string_view* rest, std::string_view piece) {
    if (rest->substr(0, piece.size()) != piece) {
        return false;
    }
    rest->remove_prefix(piece.size());
    return true;
}

bool TakeInteger(std::string_view* rest) {
    Take(rest, "-");
    std::size_t digits = 0;
    while (digits < rest->size() && (*rest)[digits] >= '0' && (*rest)[digits] <= '9') {
        ++digits;
    }
    rest->remove_prefix(digits);
    return digits > 0;
}

// "KestroveGameAPI Condition ID %i end on event %i, returning %li (TRUE).\n"
bool IsConditionEnd(std::string_view rest) {
    return Take(&rest, " end on event ") && TakeInteger(&rest) && Take(&rest, ", returning ") &&
           TakeInteger(&rest) && (rest == " (TRUE).\n" || rest == " (FALSE).\n");
}

// "KestroveGameAPI Action ID %i start.\n", "... end.\n", and the same of
// conditions and expressions.
bool IsCallLine(std::string_view rest) {
    if (!Take(&rest, "KestroveGameAPI ")) {
        return false;
    }
    const bool condition = Take(&rest, "Condition");
    if (!condition && !Take(&rest, "Action") && !Take(&rest, "Expression")) {
        return false;
    }
    if (!Take(&rest, " ID ") || !TakeInteger(&rest)) {
        return false;
    }
    return rest == " start.\n" || rest == " end.\n" || (condition && IsConditionEnd(rest));
}

}  // namespace

TraceLineKind KindOfTraceLine(std::string_view line) {
    return IsCallLine(line) || line == "Edif::SDK::~SDK() call.\n" ? TraceLineKind::Routine
                                                                   : TraceLineKind::Warning;
}

}  // namespace host
