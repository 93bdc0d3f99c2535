// Both connection entry points on the system's own wireless LAN API, which lists no interface: a
// copy of this host and QUENTAR.dll in a folder without the simulated wlanapi.dll runs them in a
// fresh process, whose output this host reads. The library never reaches WlanDisconnect then, which
// the system's API does not implement.
#include <cstdio>
#include <string>

#include "tests/wine/capture.h"
#include "tests/wine/child_process.h"
#include "tests/wine/host_path.h"
#include "tests/wine/report.h"
#include "tests/wine/suite.h"

namespace {

constexpr char ChildFolder[] = "system-wlan\\";
constexpr char ChildOutput[] = "system-wlan-stdout.txt";
constexpr char ChildReport[] = "system-wlan-report.txt";
constexpr DWORD ChildTimeoutMs = 60000;
constexpr char Network[] = "QUENTAR-TEST";
constexpr char LoadedPrefix[] = "wlanapi loaded from ";

// With no interface the remembered GUID string stays empty, and every handler refuses it.
constexpr char NoInterfaceAttempt[] = "Invalid GUID \nIscconect AP return value: 87\nInvalid GUID \n";

std::string HostFileName()
{
    return HostPath().substr(HostFolder().size());
}

ChildRun RunChild(const std::string &folder)
{
    return RunChildProcess("\"" + folder + HostFileName() + "\" " + SystemWlanChildRole, folder, ChildOutput,
                           ChildReport, ChildTimeoutMs);
}

} // namespace

void TestSystemWlan()
{
    Case c("Wlan_Connect and Wlan_Disconnect on the system's wireless LAN API (no interface listed)");
    const std::string folder = HostFolder() + ChildFolder;
    CreateDirectoryA(folder.c_str(), nullptr);
    const bool copied = CopyFileA(HostPath().c_str(), (folder + HostFileName()).c_str(), FALSE) &&
                        CopyFileA((HostFolder() + quentar_dll::ModuleName).c_str(),
                                  (folder + quentar_dll::ModuleName).c_str(), FALSE);
    DeleteFileA((folder + "wlanapi.dll").c_str());
    if (!copied) {
        c.Expect(false, "child folder", "the host and QUENTAR.dll copied", std::to_string(GetLastError()));
        return;
    }
    const ChildRun run = RunChild(folder);
    c.Expect(run.ran, "child", "ran to its end", run.why);
    c.Equal("child's exit code", 0, run.exitCode);
    const std::string attempts = std::string(NoInterfaceAttempt) + NoInterfaceAttempt + NoInterfaceAttempt;
    c.Equal("standard output", AsRedirected(attempts + "Invalid GUID \n"), run.output);
    const std::size_t loaded = run.error.find(LoadedPrefix);
    c.Equal("results", AsRedirected("Wlan_Connect 0\nWlan_Disconnect 1\n"), run.error.substr(0, loaded));
    const std::string wlanPath = loaded == std::string::npos ? "" : run.error.substr(loaded + sizeof LoadedPrefix - 1);
    c.Expect(!wlanPath.empty() && _strnicmp(wlanPath.c_str(), HostFolder().c_str(), HostFolder().size()) != 0,
             "wlanapi.dll loaded", "the system's", Visible(wlanPath));
}

int RunSystemWlanChild()
{
    HMODULE module = LoadLibraryA(quentar_dll::ModuleName);
    if (module == nullptr)
        return 2;
    auto connect =
        quentar_dll::Resolve<quentar_dll::WlanConnectFunction>(module, quentar_dll::WlanConnectName);
    auto disconnect = quentar_dll::Resolve<quentar_dll::WlanDisconnectFunction>(module, quentar_dll::WlanDisconnectName);
    if (connect == nullptr || disconnect == nullptr)
        return 3;
    // Each result is on record before the next call, in case that call ends the process.
    std::fprintf(stderr, "Wlan_Connect %d\n", connect(Network));
    std::fflush(stderr);
    std::fprintf(stderr, "Wlan_Disconnect %d\n", disconnect());
    char path[MAX_PATH] = "";
    if (HMODULE wlan = GetModuleHandleA("wlanapi.dll"))
        GetModuleFileNameA(wlan, path, sizeof path);
    std::fprintf(stderr, "%s%s\n", LoadedPrefix, path);
    std::fflush(stderr);
    return 0;
}
