// Replaces one entry of a module's import address table, so that the module's calls of an imported
// function reach a wrapper of ours first: the calls are observed (or served, as the station program
// serves QUENTAR.dll's output to the bridge) on the caller's side of the API.
#ifndef QUENTAR_BRIDGE_IMPORT_PATCH_H
#define QUENTAR_BRIDGE_IMPORT_PATCH_H

#include <windows.h>

// True when `module` imports `function` from `dll` by name; the old entry goes to *original.
bool ReplaceImport(HMODULE module, const char *dll, const char *function, void *replacement, void **original);

#endif
