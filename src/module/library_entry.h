/*
 * Declares DllMain, which Windows calls with load, unload and thread notifications.
 */
#ifndef QUENTAR_LIBRARY_ENTRY_H
#define QUENTAR_LIBRARY_ENTRY_H

#include "src/platform/platform.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

#endif
