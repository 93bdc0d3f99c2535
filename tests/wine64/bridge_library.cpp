/*
 * Loads the bridge DLL, collects its exports into a Library and redirects the module's import of
 * OutputDebugStringA to a recorder, which stores each text and then passes it on to the real
 * function. Load must succeed before the export pointers are used, and Unload makes them null
 * again. The recorded lines and the real function's address are shared by the whole process rather
 * than kept per Library, so one bridge is meant to be loaded at a time.
 */
#include "tests/wine64/bridge_library.h"

#include "bridge/import_patch.h"

namespace bridge_dll {

namespace {

using OutputDebugStringFunction = VOID(WINAPI *)(LPCSTR);
OutputDebugStringFunction realOutputDebugStringA = nullptr;
std::vector<std::string> traceLines;

VOID WINAPI RecordOutputDebugStringA(LPCSTR text)
{
    traceLines.emplace_back(text != nullptr ? text : "");
    realOutputDebugStringA(text);
}

// Adds the name of an absent export to the list instead of stopping, so one message can name
// several, as in "GetAntRSSI, Wlan_Connect".
template <typename Function>
void Take(HMODULE module, const char *name, Function *function, std::string *missing)
{
    *function = reinterpret_cast<Function>(reinterpret_cast<void *>(GetProcAddress(module, name)));
    if (*function == nullptr)
        *missing += std::string(missing->empty() ? "" : ", ") + name;
}

} // namespace

bool Load(Library *library, const std::string &folder, std::string *why)
{
    Unload(library);
    const std::string path = folder + ModuleName;
    library->module = LoadLibraryA(path.c_str());
    if (library->module == nullptr) {
        *why = "LoadLibraryA(" + path + ") failed with " + std::to_string(GetLastError());
        return false;
    }
    std::string missing;
    Take(library->module, "GetAntRSSI", &library->GetAntRSSI, &missing);
    Take(library->module, "Wlan_Connect", &library->Wlan_Connect, &missing);
    Take(library->module, "Wlan_Disconnect", &library->Wlan_Disconnect, &missing);
    Take(library->module, ConstructorName, &library->Construct, &missing);
    Take(library->module, AssignmentName, &library->Assign, &missing);
    Take(library->module, VariableName, &library->nQUENTAR, &missing);
    void *original = nullptr;
    if (!missing.empty()) {
        *why = "missing exports: " + missing;
    } else if (!ReplaceImport(library->module, "KERNEL32.dll", "OutputDebugStringA",
                              reinterpret_cast<void *>(RecordOutputDebugStringA), &original)) {
        *why = "the bridge imports no OutputDebugStringA";
    } else {
        realOutputDebugStringA = reinterpret_cast<OutputDebugStringFunction>(original);
        // Lines left from an earlier load are dropped, so a test sees only this bridge's output.
        traceLines.clear();
        return true;
    }
    Unload(library);
    return false;
}

// Accepts a Library that holds no module, which lets Load call it first without a check.
void Unload(Library *library)
{
    if (library->module != nullptr)
        FreeLibrary(library->module);
    *library = Library{};
}

std::vector<std::string> TakeTraceLines()
{
    std::vector<std::string> lines;
    lines.swap(traceLines);
    return lines;
}

} // namespace bridge_dll
