// Where the running host lies, for the child processes and files it places beside itself.
#ifndef QUENTAR_WIN_HOST_PATH_H
#define QUENTAR_WIN_HOST_PATH_H

#include <string>

std::string HostPath();
// The host's own folder, with a trailing backslash.
std::string HostFolder();

#endif
