// QUENTAR64.dll as a 64-bit host loads it: LoadLibrary by its full path beside this host, its six
// exports by their x64 names, and its debugger output recorded on the way to OutputDebugStringA.
#ifndef QUENTAR_WIN_HOST64_BRIDGE_LIBRARY_H
#define QUENTAR_WIN_HOST64_BRIDGE_LIBRARY_H

#include <windows.h>

#include <string>
#include <vector>

namespace bridge_dll {

constexpr char ModuleName[] = "QUENTAR64.dll";
constexpr char ConstructorName[] = "??0CQUENTAR@@QEAA@XZ";
constexpr char AssignmentName[] = "??4CQUENTAR@@QEAAAEAV0@AEBV0@@Z";
constexpr char VariableName[] = "?nQUENTAR@@3HA";

struct Library {
    HMODULE module = nullptr;
    int (*GetAntRSSI)(unsigned short antenna, int *result) = nullptr;
    int (*Wlan_Connect)(const char *name) = nullptr;
    int (*Wlan_Disconnect)(void) = nullptr;
    // Microsoft's x64 convention for both members: `this` in RCX, the result in RAX.
    void *(*Construct)(void *self) = nullptr;
    void *(*Assign)(void *self, const void *other) = nullptr;
    int *nQUENTAR = nullptr;
};

// Loads the bridge from `folder` afresh (unloading an earlier load). On failure the text says why.
bool Load(Library *library, const std::string &folder, std::string *why);
void Unload(Library *library);

// The lines the bridge passed to OutputDebugStringA since the last call of this.
std::vector<std::string> TakeTraceLines();

} // namespace bridge_dll

#endif
