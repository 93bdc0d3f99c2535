/*
 * Asks Windows for the running program's path and cuts it after the last backslash.
 */
#include "tests/wine/host_path.h"

#include <windows.h>

std::string HostPath()
{
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    return std::string(path, length);
}

std::string HostFolder()
{
    const std::string path = HostPath();
    // With no backslash, npos + 1 wraps to 0 and the folder is empty.
    return path.substr(0, path.find_last_of('\\') + 1);
}
