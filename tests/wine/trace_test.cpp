// The debugger output of a measurement as a debugger receives it: the measurement runs in a child
// process that this host debugs, reading every OUTPUT_DEBUG_STRING_EVENT.
#include <cstdio>
#include <string>
#include <vector>

#include "tests/wine/adapters.h"
#include "tests/cases/measurement_cases.h"
#include "tests/cases/measurement_expect.h"
#include "tests/wine/debugger.h"
#include "tests/wine/host_path.h"
#include "tests/wine/measurement_fixture.h"
#include "sim/model/pci_device_name.h"
#include "tests/wine/report.h"
#include "tests/wine/suite.h"

namespace mc = measurement_cases;

namespace {

// Limits each wait for the next event, not the whole run: every event that arrives starts the time
// anew.
constexpr DWORD DebugEventTimeoutMs = 30000;

// The event carries an address in the child's memory, so the text must be copied out while the
// child is still stopped at the event. Text that can't be read, or is flagged as Unicode, becomes
// a placeholder, which keeps the line count right.
std::string ReadDebugString(HANDLE process, const OUTPUT_DEBUG_STRING_INFO &info)
{
    std::string text(info.nDebugStringLength, '\0');
    SIZE_T read = 0;
    if (info.fUnicode || !ReadProcessMemory(process, info.lpDebugStringData, &text[0], text.size(), &read))
        return "(unreadable)";
    text.resize(read);
    // The reported length can include the terminator: four bytes holding "abc" and a null become
    // "abc".
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    return text;
}

} // namespace

// The child stands still at each event until ContinueDebugEvent, so whatever an event refers to is
// read before that call.
Debugged RunUnderDebugger(const std::string &commandLine)
{
    Debugged debugged;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // CreateProcessA takes a writable command line, hence the copy.
    std::string command = commandLine;
    // DEBUG_ONLY_THIS_PROCESS leaves out processes the child starts, so each event belongs to
    // process.hProcess.
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, DEBUG_ONLY_THIS_PROCESS, nullptr, nullptr,
                        &startup, &process)) {
        debugged.why = "CreateProcessA failed with " + std::to_string(GetLastError());
        return debugged;
    }
    for (;;) {
        DEBUG_EVENT event{};
        if (!WaitForDebugEvent(&event, DebugEventTimeoutMs)) {
            debugged.why = "no debug event within the time";
            TerminateProcess(process.hProcess, 1);
            break;
        }
        DWORD continueStatus = DBG_CONTINUE;
        switch (event.dwDebugEventCode) {
        case OUTPUT_DEBUG_STRING_EVENT:
            debugged.lines.push_back(ReadDebugString(process.hProcess, event.u.DebugString));
            break;
        // The debugger owns the file handle that comes with this event and with each DLL load, and
        // would leak one per module if it did not close them.
        case CREATE_PROCESS_DEBUG_EVENT:
            if (event.u.CreateProcessInfo.hFile != nullptr)
                CloseHandle(event.u.CreateProcessInfo.hFile);
            break;
        case LOAD_DLL_DEBUG_EVENT:
            if (event.u.LoadDll.hFile != nullptr)
                CloseHandle(event.u.LoadDll.hFile);
            break;
        // A debugged process raises a breakpoint while starting, which is swallowed here. Other
        // exceptions go back to the child's own handlers, as they would without a debugger.
        case EXCEPTION_DEBUG_EVENT:
            if (event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT)
                continueStatus = DBG_EXCEPTION_NOT_HANDLED;
            break;
        default:
            break;
        }
        // The exit event must be continued too, so that the process can finish. Leaving the loop
        // then avoids waiting for an event that will not come.
        if (event.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT) {
            debugged.ran = true;
            debugged.exitCode = event.u.ExitProcess.dwExitCode;
            ContinueDebugEvent(event.dwProcessId, event.dwThreadId, DBG_CONTINUE);
            break;
        }
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, continueStatus);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return debugged;
}

namespace {

// Each line ends with a bar, so an empty list gives "" while a single empty line gives "|".
std::string Joined(const std::vector<std::string> &lines)
{
    std::string text;
    for (const std::string &line : lines)
        text += line + "|";
    return text;
}

// Under the debugger: the first row of a device that writes a trace, and its row whose queries fail
// with a count.
std::vector<const mc::MeasurementCase *> TracedRows()
{
    std::vector<const mc::MeasurementCase *> rows;
    for (const mc::MeasurementCase &row : mc::MeasurementCases) {
        const mc::DeviceProcedure *procedure = mc::ProcedureOf(row.deviceId);
        const bool traced = procedure != nullptr && procedure->traceLines != 0;
        // An empty list admits the first traced row whatever its queries do; after that only rows
        // with FailReportingLength are added.
        if (traced && (rows.empty() || row.queries == mc::Queries::FailReportingLength))
            rows.push_back(&row);
    }
    return rows;
}

} // namespace

void TestDebuggerTrace()
{
    for (const mc::MeasurementCase *traced : TracedRows()) {
        const mc::MeasurementCase &row = *traced;
        Case c(std::string("debugger output: ") + row.name);
        // TracedRows admits only rows whose device has a procedure, so this pointer is not null.
        const mc::DeviceProcedure &procedure = *mc::ProcedureOf(row.deviceId);
        const AdapterSpec wanted = AdapterFor(row, procedure, sim::PciDeviceName(row.deviceId));
        RunningAdapters adapters;
        std::string why;
        if (!adapters.Start({wanted}, &why)) {
            c.Expect(false, "simulated adapter", "running", why);
            continue;
        }
        const Debugged debugged =
            RunUnderDebugger("\"" + HostPath() + "\" " + TraceChildRole + " " + std::to_string(row.antenna));
        c.Expect(debugged.ran, "child", "ran to its end", debugged.why);
        const std::vector<std::string> expected = mc::ExpectedTrace(row, procedure);
        c.Equal("lines", procedure.traceLines, debugged.lines.size());
        c.Equal("debugger output", Joined(expected), Joined(debugged.lines));
        // The exit code is unsigned, so it is cast back before comparing: 0xFFFFFFFF stands for a
        // measured -1.
        c.Equal("child's measured value", row.expectedResult, static_cast<std::int32_t>(debugged.exitCode));
    }
}

// The measured value itself is the return value, which the parent reads as the exit code.
// 0x7fff0001 reports a failed load, 0x7fff0002 a missing export or a measurement that did not
// return 1.
int RunTraceChild(unsigned short antenna)
{
    HMODULE module = LoadLibraryA(quentar_dll::ModuleName);
    if (module == nullptr)
        return 0x7fff0001;
    auto measure = quentar_dll::Resolve<quentar_dll::GetAntRSSIFunction>(module, quentar_dll::GetAntRSSIName);
    // Preset so that a measurement returning 1 without writing a result shows up as this value.
    int result = static_cast<int>(0xdeadbeef);
    if (measure == nullptr || measure(antenna, &result) != 1)
        return 0x7fff0002;
    return result;
}
