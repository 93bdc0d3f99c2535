#include "src/module/library_entry.h"

#include "quentar.h"

// Loading, unloading and thread notifications need nothing from the library.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}

int nQUENTAR = 1;

CQUENTAR &CQUENTAR::operator=(const CQUENTAR &)
{
    return *this;
}
