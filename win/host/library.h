// QUENTAR.dll as the host loads it: LoadLibrary, the six exports by name, and its imports routed
// through the recorder. Unloading and loading again gives the library's data as at load.
#ifndef QUENTAR_WIN_LIBRARY_H
#define QUENTAR_WIN_LIBRARY_H

#include <windows.h>

#include <string>

namespace quentar_dll {

constexpr char ModuleName[] = "QUENTAR.dll";
constexpr char ConstructorName[] = "??0CQUENTAR@@QAE@XZ";
constexpr char AssignmentName[] = "??4CQUENTAR@@QAEAAV0@ABV0@@Z";
constexpr char GetAntRSSIName[] = "GetAntRSSI";
constexpr char WlanConnectName[] = "Wlan_Connect";
constexpr char WlanDisconnectName[] = "Wlan_Disconnect";
constexpr char VariableName[] = "?nQUENTAR@@3HA";

using GetAntRSSIFunction = int(__cdecl *)(unsigned short antenna, int *result);
using WlanConnectFunction = int(__cdecl *)(const char *name);
using WlanDisconnectFunction = int(__cdecl *)(void);

// An export by name or ordinal, as the type the caller knows it by.
template <typename Function>
Function Resolve(HMODULE module, LPCSTR name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void *>(GetProcAddress(module, name)));
}

struct Library {
    HMODULE module = nullptr;
    GetAntRSSIFunction GetAntRSSI = nullptr;
    WlanConnectFunction Wlan_Connect = nullptr;
    WlanDisconnectFunction Wlan_Disconnect = nullptr;
    int *nQUENTAR = nullptr;
};

// Loads the library afresh (unloading an earlier load) with its imports recorded. On failure the
// text says why.
bool Load(Library *library, std::string *why);
void Unload(Library *library);

} // namespace quentar_dll

#endif
