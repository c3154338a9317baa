#include "sdk/diagnostics.h"

extern "C" void DarkEdif_Invalid_Parameter(const wchar_t* /*expression*/,
                                           const wchar_t* /*function*/, const wchar_t* /*file*/,
                                           unsigned /*line*/, std::uintptr_t /*reserved*/) {
    // A release C library passes no details; returning lets the failing
    // function report its error to its caller, so the game goes on.
    Edif::DebugLog(Edif::kLogWarning,
                   "CRT invalid parameter crash - since it's not Debug, no trace information.");
    Edif::ErrorBox("Invalid parameter crash!",
                   "Intercepted a crash from invalid parameter in a CRT function.\nIf you're a "
                   "Fusion extension developer, attach a debugger now for information.\nOtherwise, "
                   "the program will attempt to continue.");
}
