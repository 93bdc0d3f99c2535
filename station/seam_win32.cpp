// The station program on Windows: QUENTAR.dll loaded with LoadLibrary, beside the program unless
// --dll names another, and its three functions found by name.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstring>

#include "station/arguments.h"
#include "station/seam.h"

namespace station {

namespace {

constexpr char LibraryName[] = "QUENTAR.dll";

std::string ProgramFolder()
{
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    const std::string program(path, length);
    return program.substr(0, program.find_last_of("\\/") + 1);
}

template <typename Function>
bool Resolve(HMODULE module, const char *name, Function *function, std::string *why)
{
    *function = reinterpret_cast<Function>(reinterpret_cast<void *>(GetProcAddress(module, name)));
    if (*function == nullptr)
        *why += std::string(why->empty() ? "" : ", ") + name;
    return *function != nullptr;
}

// The file version of the module's version resource ("1.0.0.0"), read through kernel32 alone.
std::string FileVersion(HMODULE module)
{
    const HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(16)); // RT_VERSION
    const HGLOBAL loaded = found != nullptr ? LoadResource(module, found) : nullptr;
    const auto *bytes = static_cast<const unsigned char *>(loaded != nullptr ? LockResource(loaded) : nullptr);
    if (bytes == nullptr)
        return {};
    const DWORD size = SizeofResource(module, found);
    // VS_FIXEDFILEINFO starts with its signature, on a 4-byte boundary.
    for (DWORD offset = 0; offset + sizeof(VS_FIXEDFILEINFO) <= size; offset += 4) {
        VS_FIXEDFILEINFO info;
        std::memcpy(&info, bytes + offset, sizeof info);
        if (info.dwSignature != 0xFEEF04BD)
            continue;
        return std::to_string(HIWORD(info.dwFileVersionMS)) + "." + std::to_string(LOWORD(info.dwFileVersionMS)) +
               "." + std::to_string(HIWORD(info.dwFileVersionLS)) + "." + std::to_string(LOWORD(info.dwFileVersionLS));
    }
    return {};
}

} // namespace

void AddHostOptions(cli::Command app, HostOptions *options)
{
    app.Text("--dll", &options->dll, "the library to load (default: QUENTAR.dll beside this program)")
        .Check(NonEmpty())
        .TypeName("PATH");
}

Opened OpenLibrary(const HostOptions &options, Library *library, std::string *why)
{
    const std::string path = options.dll.empty() ? ProgramFolder() + LibraryName : options.dll;
    // The library lives as long as the program: nothing is gained by unloading it before exit.
    const HMODULE module = LoadLibraryA(path.c_str());
    if (module == nullptr) {
        *why = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
        return Opened::NotLoadable;
    }
    std::string missing;
    const bool all = Resolve(module, "GetAntRSSI", &library->GetAntRSSI, &missing) &
                     Resolve(module, "Wlan_Connect", &library->Wlan_Connect, &missing) &
                     Resolve(module, "Wlan_Disconnect", &library->Wlan_Disconnect, &missing);
    if (!all) {
        *why = path + " lacks the export " + missing;
        return Opened::NotLoadable;
    }
    library->version = FileVersion(module);
    return Opened::Ready;
}

void OpenClosedStandardStreams()
{
    const struct {
        int descriptor;
        std::FILE *stream;
        int access;
    } standard[] = {{0, stdin, _O_RDONLY}, {1, stdout, _O_WRONLY}, {2, stderr, _O_WRONLY}};
    for (const auto &entry : standard) {
        // A process started without the handle has none (-1), or no descriptor at all (-2), behind it.
        const intptr_t handle = _get_osfhandle(entry.descriptor);
        if (handle != -1 && handle != -2 && handle != 0)
            continue;
        const int opened = _open("NUL", entry.access | _O_TEXT);
        if (opened < 0)
            continue;
        if (opened != entry.descriptor) {
            _dup2(opened, entry.descriptor);
            _close(opened);
        }
        // The C runtime may have left the stream itself without a descriptor: it takes the one now open.
        entry.stream->_file = entry.descriptor;
    }
}

double NowSeconds()
{
    LARGE_INTEGER frequency, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

bool IsTerminal(std::FILE *stream)
{
    const HANDLE console = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    if (!_isatty(_fileno(stream)) || !GetConsoleMode(console, &mode))
        return false;
    // Consoles before Windows 10 do not take escape sequences: such a console gets plain lines.
    return SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

StdoutToStderr::StdoutToStderr()
{
    std::fflush(stdout);
    saved_ = _dup(_fileno(stdout));
    _dup2(_fileno(stderr), _fileno(stdout));
}

StdoutToStderr::~StdoutToStderr()
{
    std::fflush(stdout);
    if (saved_ >= 0) {
        _dup2(saved_, _fileno(stdout));
        _close(saved_);
    }
}

} // namespace station
