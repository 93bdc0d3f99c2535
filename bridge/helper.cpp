/*
 * Runs each library call in a child process and brings its outcome back over two pipes. Call takes
 * callLock, starts a child if none is running, sends one frame, then reads answers and replays
 * output, error and trace frames until the Done frame gives the result. The child lives in the
 * global helper and is reused between calls. When an exchange fails it is dropped, since its pipes
 * may hold half a conversation, and the following call starts a new one.
 */
#include "bridge/helper.h"

#include <windows.h>

#include <cstdio>
#include <vector>

#include "src/platform/unique_any.h"
#include "bridge/wire.h"

namespace bridge {

namespace {

namespace wire = bridge_wire;

struct HandleTraits {
    using type = HANDLE;
    static type invalid() noexcept { return nullptr; }
    static void close(type handle) noexcept { CloseHandle(handle); }
};
using unique_handle = quentar::unique_any<HandleTraits>;

constexpr wchar_t ProgramName[] = L"quentar.exe";

// The helper while it runs: ended with its job when this goes.
struct Helper {
    unique_handle job;
    unique_handle process;
    unique_handle calls;   // its standard input
    unique_handle answers; // its standard output
};

// Held for a whole exchange, not just while helper is looked at. An SRW lock is not recursive, so
// code running inside Call must not enter Call again on the same thread.
SRWLOCK callLock = SRWLOCK_INIT;
Helper helper;

std::string ErrorText(const char *what, DWORD error)
{
    return std::string(what) + " failed with error " + std::to_string(error);
}

HMODULE ThisModule()
{
    HMODULE module = nullptr;
    // Looks the module up by an address inside it, which gives this DLL where a null name would
    // give the host's program. The reference count is left as it was, so nothing has to be freed.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ThisModule), &module);
    return module;
}

// quentar.exe beside this DLL, by full path: nothing of the helper's comes from the current folder.
std::wstring ProgramPath()
{
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(ThisModule(), path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return L"";
        // A truncated path comes back with a length equal to the buffer size, so only a smaller
        // length is complete; otherwise the buffer grows, from 260 to 520 characters and on.
        if (length < path.size()) {
            const std::wstring own(path.data(), length);
            return own.substr(0, own.find_last_of(L"\\/") + 1) + ProgramName;
        }
        path.resize(path.size() * 2);
    }
}

// A pipe whose one end the helper inherits.
bool MakePipe(unique_handle *ours, unique_handle *theirs, bool theyRead, std::string *why)
{
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE read = nullptr, write = nullptr;
    if (!CreatePipe(&read, &write, &inherited, 0)) {
        *why = ErrorText("CreatePipe", GetLastError());
        return false;
    }
    unique_handle readEnd(read), writeEnd(write);
    *ours = std::move(theyRead ? writeEnd : readEnd);
    *theirs = std::move(theyRead ? readEnd : writeEnd);
    // Both ends were created inheritable. If the helper also inherited our end of its input, it
    // would hold a writer to its own pipe and never see end of file.
    SetHandleInformation(ours->get(), HANDLE_FLAG_INHERIT, 0);
    return true;
}

// Creates the process with only the three standard handles inherited, where the system allows the
// list; otherwise with the inheritable handles of the host as well.
bool CreateHelperProcess(const std::wstring &program, HANDLE input, HANDLE output, HANDLE error,
                         PROCESS_INFORMATION *started)
{
    std::wstring commandLine = L"\"" + program + L"\" ";
    for (const char *c = wire::ServeCommand; *c != '\0'; ++c)
        commandLine += static_cast<wchar_t>(*c);
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = input;
    startup.StartupInfo.hStdOutput = output;
    startup.StartupInfo.hStdError = error;
    // The attribute list keeps a pointer to this array, so it must live until CreateProcessW has
    // returned.
    HANDLE inherited[] = {input, output, error};
    SIZE_T size = 0;
    // Called without a list only to learn the size needed; this call fails by design.
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<unsigned char> attributes(size);
    auto *list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
    DWORD flags = CREATE_SUSPENDED | CREATE_NO_WINDOW;
    if (size != 0 && InitializeProcThreadAttributeList(list, 1, 0, &size)) {
        if (UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited, sizeof inherited,
                                      nullptr, nullptr)) {
            startup.lpAttributeList = list;
            flags |= EXTENDED_STARTUPINFO_PRESENT;
        }
    }
    const BOOL created = CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, TRUE, flags, nullptr,
                                        nullptr, &startup.StartupInfo, started);
    if (startup.lpAttributeList != nullptr)
        DeleteProcThreadAttributeList(list);
    return created != 0;
}

bool StartHelper(Helper *started, std::string *why)
{
    const std::wstring program = ProgramPath();
    if (program.empty()) {
        *why = ErrorText("GetModuleFileNameW", GetLastError());
        return false;
    }
    // Built aside and moved to *started only once the process runs: an early return closes
    // whatever was opened so far.
    Helper fresh;
    fresh.job.reset(CreateJobObjectW(nullptr, nullptr));
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!fresh.job || !SetInformationJobObject(fresh.job.get(), JobObjectExtendedLimitInformation, &limits,
                                               sizeof limits)) {
        *why = ErrorText("the helper's job object", GetLastError());
        return false;
    }
    // The helper's ends close here on return. Were the host to keep the write end of the answers,
    // a read after the helper's death would wait for ever instead of failing.
    unique_handle input, output;
    if (!MakePipe(&fresh.calls, &input, true, why) || !MakePipe(&fresh.answers, &output, false, why))
        return false;
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    // What the library writes travels in the answers; the helper's own standard error has nothing
    // for the host.
    unique_handle discard(CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                                      OPEN_EXISTING, 0, nullptr));
    if (discard.get() == INVALID_HANDLE_VALUE) {
        // The empty value of unique_handle is null, not INVALID_HANDLE_VALUE, so this one is let
        // go before the destructor would close it.
        discard.release();
        *why = ErrorText("opening NUL", GetLastError());
        return false;
    }
    PROCESS_INFORMATION process{};
    if (!CreateHelperProcess(program, input.get(), output.get(), discard.get(), &process)) {
        std::string path;
        for (const wchar_t c : program)
            path += c < 0x80 ? static_cast<char>(c) : '?';
        *why = ErrorText(("starting " + path).c_str(), GetLastError());
        return false;
    }
    fresh.process.reset(process.hProcess);
    unique_handle thread(process.hThread);
    // The process is still suspended, so it joins the job before running any code and cannot start
    // a child outside it.
    if (!AssignProcessToJobObject(fresh.job.get(), process.hProcess)) {
        *why = ErrorText("AssignProcessToJobObject", GetLastError());
        // Not being in the job, it would outlive the job's closing and stay suspended.
        TerminateProcess(process.hProcess, 1);
        return false;
    }
    ResumeThread(thread.get());
    *started = std::move(fresh);
    return true;
}

bool Running(const Helper &running)
{
    return running.process && WaitForSingleObject(running.process.get(), 0) == WAIT_TIMEOUT;
}

// Why the helper stopped answering: its exit status when it has ended.
std::string WhyGone(const Helper &gone)
{
    DWORD status = STILL_ACTIVE;
    // The pipe can break a moment before the process object is signalled, so the process gets up
    // to a second to end.
    if (WaitForSingleObject(gone.process.get(), 1000) == WAIT_OBJECT_0)
        GetExitCodeProcess(gone.process.get(), &status);
    if (status == STILL_ACTIVE)
        return "the helper quentar.exe stopped answering";
    return "the helper quentar.exe ended with exit status " + std::to_string(status);
}

void Replay(const wire::Frame &frame)
{
    switch (frame.kind) {
    case wire::Output:
        std::fwrite(frame.bytes.data(), 1, frame.bytes.size(), stdout);
        break;
    case wire::Error:
        std::fwrite(frame.bytes.data(), 1, frame.bytes.size(), stderr);
        break;
    case wire::Trace:
        OutputDebugStringA(frame.bytes.c_str());
        break;
    default:
        break;
    }
}

// False when the write fails, the answers end early or Done has the wrong size; *outcome is then
// untouched.
bool Exchange(const Helper &running, char kind, const std::string &arguments, Outcome *outcome)
{
    if (!wire::Send(running.calls.get(), kind, arguments.data(), arguments.size()))
        return false;
    wire::Reader answers(running.answers.get());
    wire::Frame frame;
    while (answers.Next(&frame)) {
        if (frame.kind != wire::Done) {
            Replay(frame);
            continue;
        }
        if (frame.bytes.size() != wire::DoneBytes)
            return false;
        // The nine bytes hold returned in 0 to 3, the written flag in 4 and result in 5 to 8.
        outcome->returned = wire::IntAt(frame.bytes, 0);
        outcome->written = frame.bytes[4] != 0;
        outcome->result = wire::IntAt(frame.bytes, 5);
        return true;
    }
    return false;
}

class CallLock {
public:
    CallLock() { AcquireSRWLockExclusive(&callLock); }
    ~CallLock() { ReleaseSRWLockExclusive(&callLock); }
    CallLock(const CallLock &) = delete;
    CallLock &operator=(const CallLock &) = delete;
};

} // namespace

bool Call(char kind, const std::string &arguments, Outcome *outcome, std::string *why)
{
    CallLock serialized;
    if (!Running(helper)) {
        helper = Helper{};
        if (!StartHelper(&helper, why))
            return false;
    }
    if (Exchange(helper, kind, arguments, outcome))
        return true;
    *why = WhyGone(helper);
    helper = Helper{};
    return false;
}

// Takes no lock, so no Call may be running. Closing the only job handle kills the process through
// the limit set in StartHelper.
void EndHelper()
{
    helper = Helper{};
}

} // namespace bridge
