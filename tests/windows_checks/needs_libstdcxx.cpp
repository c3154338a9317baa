// Linked with the C++ runtime as a DLL, a library the game's players lack: the checker must
// refuse the import.
#include <string>

extern "C" __declspec(dllexport) int Size(const char* text) {
    return static_cast<int>(std::string(text).size());
}
