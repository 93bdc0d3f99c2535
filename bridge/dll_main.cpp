// Unloading the bridge ends its helper; at the host's exit the job object does.
#include <windows.h>

#include "bridge/helper.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_DETACH && reserved == nullptr)
        bridge::EndHelper();
    return TRUE;
}
