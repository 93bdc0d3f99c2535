// The helper's life as a host sees it: one helper for many calls; a helper killed between two calls
// replaced on the next; none left once the bridge is unloaded, the host has exited or been killed;
// a helper that cannot start makes a call give what the library gives when nothing can be done.
#include <windows.h>

#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>

#include "tests/wine/adapters.h"
#include "tests/wine/capture.h"
#include "tests/cases/connect_cases.h"
#include "tests/cases/measurement_cases.h"
#include "tests/wine/measurement_fixture.h"
#include "sim/model/pci_device_name.h"
#include "tests/wine/report.h"
#include "tests/wine64/suite.h"

namespace mc = measurement_cases;

namespace {

// Placed in the result before a call, so that a call which leaves *result alone can be told from
// one that writes a value.
constexpr std::uint32_t Untouched = 0xdeadbeef;
// Bounds the waits on processes here, so that a helper outliving its host gives a failed case and
// not a run that hangs.
constexpr DWORD GoneTimeoutMs = 10000;
constexpr char ProgramName[] = "quentar.exe";
constexpr char AloneFolder[] = "bridge-alone\\";

// The process `id` has ended, or ends within the time.
bool Ends(DWORD id)
{
    // A wait needs no right but SYNCHRONIZE. An id that cannot be opened counts as ended.
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, id);
    if (process == nullptr)
        return true;
    const bool ended = WaitForSingleObject(process, GoneTimeoutMs) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

// Ends the process and waits until it is gone, since TerminateProcess only starts the ending.
// After true, the next call to the bridge meets a dead helper and not a dying one.
bool Kill(DWORD id)
{
    const HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id);
    if (process == nullptr)
        return false;
    const bool killed = TerminateProcess(process, 1) && WaitForSingleObject(process, GoneTimeoutMs) == WAIT_OBJECT_0;
    CloseHandle(process);
    return killed;
}

// A child host in the call-child role; its helper's process id as it printed it, or 0.
DWORD RunChild(const char *how, PROCESS_INFORMATION *child)
{
    // Both pipe ends are made inheritable at first, because the child needs the write end as its
    // standard output.
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE read = nullptr, write = nullptr;
    if (!CreatePipe(&read, &write, &inherited, 0))
        return 0;
    // The read end is taken out of inheritance again: it belongs to this process alone.
    SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = write;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    std::string command = "\"" + HostPath() + "\" " + CallChildRole + " " + how;
    const BOOL created =
        CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, child);
    // This copy of the write end must be closed before reading. A pipe reports its end only when
    // all write handles are closed, so with it open a child that died without printing would leave
    // ReadFile waiting for ever.
    CloseHandle(write);
    std::string line;
    char byte = 0;
    DWORD got = 0;
    // Stops at the newline and not at the end of the pipe, because a child told to stay keeps its
    // end open. A process id has at most 10 digits, so 32 characters are ample.
    while (created && line.size() < 32 && ReadFile(read, &byte, 1, &got, nullptr) && got == 1 && byte != '\n')
        line += byte;
    CloseHandle(read);
    // strtoul stops at the first character that is no digit and gives 0 for an empty line, so a
    // child that could not load the bridge reads as one without a helper.
    return created ? static_cast<DWORD>(std::strtoul(line.c_str(), nullptr, 10)) : 0;
}

// The first row whose queries are answered and whose antenna selection is not rejected, so that
// the call after the kill has a real value to be compared with.
const mc::MeasurementCase &AnsweringRow()
{
    for (const mc::MeasurementCase &row : mc::MeasurementCases) {
        if (row.queries == mc::Queries::Answer && !row.rejectSelection)
            return row;
    }
    return mc::MeasurementCases[0];
}

} // namespace

// Searches a snapshot of the running processes for the first one that has both this process as its
// parent and the helper's program name. The parent check keeps another host's helper from being
// taken for this one's.
DWORD HelperProcessId()
{
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return 0;
    DWORD found = 0;
    PROCESSENTRY32 entry{};
    // Process32First fails unless the size is filled in beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more && found == 0; more = Process32Next(snapshot, &entry)) {
        if (entry.th32ParentProcessID == GetCurrentProcessId() && _stricmp(entry.szExeFile, ProgramName) == 0)
            found = entry.th32ProcessID;
    }
    CloseHandle(snapshot);
    return found;
}

// The child's side of RunChild. The measurement is made only to get a helper started, so its
// result is ignored. If the bridge does not load, nothing is printed and the parent reads 0.
int RunCallChild(bool stay)
{
    bridge_dll::Library library;
    std::string why;
    if (!bridge_dll::Load(&library, HostFolder(), &why))
        return 1;
    int result = 0;
    library.GetAntRSSI(0, &result);
    std::printf("%lu\n", static_cast<unsigned long>(HelperProcessId()));
    // Standard output is a pipe here and so is buffered. Without the flush a staying child would
    // sleep with the id still in its buffer, and the parent would wait for it without end.
    std::fflush(stdout);
    if (stay)
        Sleep(INFINITE);
    return 0;
}

// Expects the library loaded and loads it again after each case that unloads it. The order of the
// cases matters: the second one needs the helper that the first one leaves running.
void TestHelperLife(bridge_dll::Library *library)
{
    const mc::MeasurementCase &row = AnsweringRow();
    std::string why;
    {
        Case c("one helper for many calls; killed between two calls, replaced on the next");
        RunningAdapters adapters;
        if (!adapters.Start({AdapterFor(row, *mc::ProcedureOf(row.deviceId), sim::PciDeviceName(row.deviceId))},
                            &why)) {
            c.Expect(false, "simulated adapter", "running", why);
        } else {
            int result = static_cast<int>(Untouched);
            library->GetAntRSSI(row.antenna, &result);
            const DWORD first = HelperProcessId();
            // The second call must find the helper of the first; an equal process id afterwards
            // shows that none was started anew.
            library->GetAntRSSI(row.antenna, &result);
            c.Expect(first != 0, "helper", "running", "none found");
            c.Equal("helper after a second call", first, HelperProcessId());
            c.Expect(Kill(first), "helper", "killed", "still running");
            result = static_cast<int>(Untouched);
            // Only the call after the kill is captured: the host must not notice the replacement,
            // so the value has to be right and standard error empty.
            OutputCapture capture;
            const int returned = library->GetAntRSSI(row.antenna, &result);
            const Captured text = capture.Finish();
            c.Equal("returned after the kill", 1, returned);
            c.Equal("*result after the kill", row.expectedResult, result);
            c.Equal("standard error after the kill", "", text.error);
            const DWORD second = HelperProcessId();
            c.Expect(second != 0 && second != first, "helper after the kill", "a new one",
                     std::to_string(second));
        }
    }
    {
        Case c("unloading the bridge ends its helper");
        // The id has to be taken while the bridge is still loaded; afterwards there should be no
        // helper left to find.
        const DWORD helper = HelperProcessId();
        bridge_dll::Unload(library);
        c.Expect(helper != 0 && Ends(helper), "helper", "ended", "still running");
        c.Expect(bridge_dll::Load(library, HostFolder(), &why), "bridge", "loaded again", why);
    }
    for (const char *how : {"exit", "stay"}) {
        // The first letter tells the two roles apart: "exit" lets the child return by itself,
        // "stay" has it sleep until it is terminated below.
        const bool killed = how[0] == 's';
        Case c(killed ? "a host killed leaves no helper" : "a host that exits leaves no helper");
        // Zeroed so that hProcess stays null when no child was created, which is what the check
        // below goes by.
        PROCESS_INFORMATION child{};
        const DWORD helper = RunChild(how, &child);
        c.Expect(helper != 0, "child's helper", "running", "none");
        if (child.hProcess == nullptr)
            continue;
        // A terminated process runs no cleanup of its own, so this case covers an ending in which
        // the bridge is never unloaded.
        if (killed)
            TerminateProcess(child.hProcess, 1);
        c.Expect(WaitForSingleObject(child.hProcess, GoneTimeoutMs) == WAIT_OBJECT_0, "child host", "ended",
                 "running");
        // A missing helper was already reported above, so it passes here and one cause does not
        // give two complaints.
        c.Expect(helper == 0 || Ends(helper), "helper", "ended with its host", "still running");
        CloseHandle(child.hThread);
        CloseHandle(child.hProcess);
    }
    {
        Case c("no quentar.exe beside the bridge: each call fails as the library does when nothing can be done");
        // Both parts end with a backslash, so plain joining gives a folder to which the module's
        // name can be added directly.
        const std::string alone = HostFolder() + AloneFolder;
        CreateDirectoryA(alone.c_str(), nullptr);
        const std::string copy = alone + bridge_dll::ModuleName;
        bridge_dll::Unload(library);
        // FALSE lets the copy replace one left behind by an earlier run.
        if (!CopyFileA((HostFolder() + bridge_dll::ModuleName).c_str(), copy.c_str(), FALSE) ||
            !bridge_dll::Load(library, alone, &why)) {
            c.Expect(false, "the bridge alone", "loaded", why);
        } else {
            int result = static_cast<int>(Untouched);
            OutputCapture capture;
            const int measured = library->GetAntRSSI(0, &result);
            const Captured measuring = capture.Finish();
            // The return value is 1 here as well, so a host can see the failure only by the
            // untouched result and the error line.
            c.Equal("GetAntRSSI returned", 1, measured);
            c.Hex("*result", Untouched, static_cast<std::uint32_t>(result));
            // The second half holds only if the first newline is also the last character: in
            // "error: x\n" it is at 8 and the size is 9. Without a newline, npos + 1 wraps to 0,
            // which no text starting with "error: " has as its size.
            c.Expect(measuring.error.rfind("error: ", 0) == 0 && measuring.error.find('\n') + 1 == measuring.error.size(),
                     "GetAntRSSI's standard error", "one line \"error: ...\"", Visible(measuring.error));
            c.Equal("GetAntRSSI's standard output", "", measuring.output);
            // Captured to keep the library's text out of this host's own report; the text itself
            // is not compared.
            OutputCapture connecting;
            c.Equal("Wlan_Connect returned", 0, library->Wlan_Connect(connect_cases::TestNetwork));
            connecting.Finish();
            OutputCapture disconnecting;
            c.Equal("Wlan_Disconnect returned", 1, library->Wlan_Disconnect());
            disconnecting.Finish();
        }
        // The order matters: Windows does not delete a DLL that is loaded, nor remove a folder
        // that still holds a file.
        bridge_dll::Unload(library);
        DeleteFileA(copy.c_str());
        RemoveDirectoryA(alone.c_str());
        c.Expect(bridge_dll::Load(library, HostFolder(), &why), "bridge", "loaded again", why);
    }
}
