/*
 * Loads QUENTAR.dll and fills a Library with its exports, or leaves it all null and says why. Load
 * drops the earlier load, resolves the exports and then has the imports recorded, so a caller
 * never gets a library whose calls go unrecorded; a failure after loading is undone through
 * Unload.
 */
#include "tests/wine/library.h"

#include "tests/wine/recorder.h"

namespace quentar_dll {

bool Load(Library *library, std::string *why)
{
    // Must come first: while a reference is held, LoadLibraryA returns the module already mapped,
    // with its data as last changed.
    Unload(library);
    library->module = LoadLibraryA(ModuleName);
    if (library->module == nullptr) {
        *why = "LoadLibraryA(QUENTAR.dll) failed with " + std::to_string(GetLastError());
        return false;
    }
    library->GetAntRSSI = Resolve<GetAntRSSIFunction>(library->module, GetAntRSSIName);
    library->Wlan_Connect = Resolve<WlanConnectFunction>(library->module, WlanConnectName);
    library->Wlan_Disconnect =
        Resolve<WlanDisconnectFunction>(library->module, WlanDisconnectName);
    library->nQUENTAR = reinterpret_cast<int *>(GetProcAddress(library->module, VariableName));
    if (library->GetAntRSSI == nullptr || library->Wlan_Connect == nullptr || library->Wlan_Disconnect == nullptr ||
        library->nQUENTAR == nullptr) {
        *why = "an export is missing";
        Unload(library);
        return false;
    }
    if (!RecordImports(library->module)) {
        *why = "an import to record is missing";
        Unload(library);
        return false;
    }
    return true;
}

void Unload(Library *library)
{
    // Clearing the fields afterwards lets Unload be called again without freeing twice.
    if (library->module != nullptr)
        FreeLibrary(library->module);
    *library = Library{};
}

} // namespace quentar_dll
