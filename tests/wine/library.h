// QUENTAR.dll as the host loads it: LoadLibrary, the six exports by name, and its imports routed
// through the recorder. Unloading and loading again gives the library's data as at load.
#ifndef QUENTAR_WIN_LIBRARY_H
#define QUENTAR_WIN_LIBRARY_H

#include <windows.h>

#include <string>

#include "quentar.h"
#include "quentar_exports.h"

namespace quentar_dll {

constexpr char ModuleName[] = "QUENTAR.dll";

// The export table's rows, as a host finds them.
struct Export {
    WORD ordinal;
    const char *name;   // what GetProcAddress takes
    const char *symbol; // the library's own name for it
};
constexpr Export Exports[] = {
#define QUENTAR_EXPORT_ROW(ordinal, name, symbol, kind) {ordinal, name, #symbol},
    QUENTAR_EXPORTS(QUENTAR_EXPORT_ROW)
#undef QUENTAR_EXPORT_ROW
};

constexpr bool SameText(const char *a, const char *b)
{
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// The name of the export with this symbol, null when the table lacks it.
constexpr const char *NameOf(const char *symbol)
{
    for (const Export &row : Exports) {
        if (SameText(row.symbol, symbol))
            return row.name;
    }
    return nullptr;
}

constexpr const char *GetAntRSSIName = NameOf("GetAntRSSI");
constexpr const char *WlanConnectName = NameOf("Wlan_Connect");
constexpr const char *WlanDisconnectName = NameOf("Wlan_Disconnect");
constexpr const char *VariableName = NameOf("nQUENTAR");
static_assert(GetAntRSSIName && WlanConnectName && WlanDisconnectName && VariableName, "an export the host uses");

using GetAntRSSIFunction = decltype(&::GetAntRSSI);
using WlanConnectFunction = decltype(&::Wlan_Connect);
using WlanDisconnectFunction = decltype(&::Wlan_Disconnect);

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
