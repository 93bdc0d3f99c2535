// Serving QUENTAR64.dll: each call it sends is made on QUENTAR.dll in this process, and what the
// library writes meanwhile is sent back instead of reaching this process's channels: gathered, and
// sent before each of the library's waits and with the outcome, so that it reaches the host in time
// and in few writes. QUENTAR.dll's imports of the C runtime's output functions, OutputDebugStringA
// and Sleep are routed here; the bridge replays each piece in the host with the host's own C runtime
// and debugger.
#include "station/serve_bridge.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "station/exit_status.h"
#include "bridge/import_patch.h"

namespace station {

namespace {

namespace wire = bridge_wire;

HANDLE answers = INVALID_HANDLE_VALUE;
bool answering = true;
std::string pending;

void Answer(char kind, const void *data, std::size_t size)
{
    wire::Append(&pending, kind, data, size);
}

void SendPending()
{
    if (answering && !pending.empty())
        answering = wire::WriteAll(answers, pending.data(), pending.size());
    pending.clear();
}

char ChannelOf(std::FILE *stream)
{
    if (stream == stdout)
        return wire::Output;
    if (stream == stderr)
        return wire::Error;
    return 0;
}

using VfprintfFunction = int(__cdecl *)(std::FILE *, const char *, va_list);
using FwriteFunction = std::size_t(__cdecl *)(const void *, std::size_t, std::size_t, std::FILE *);
using FputcFunction = int(__cdecl *)(int, std::FILE *);
using OutputDebugStringFunction = VOID(WINAPI *)(LPCSTR);
using SleepFunction = VOID(WINAPI *)(DWORD);

VfprintfFunction realVfprintf = nullptr;
FwriteFunction realFwrite = nullptr;
FputcFunction realFputc = nullptr;
OutputDebugStringFunction realOutputDebugStringA = nullptr;
SleepFunction realSleep = nullptr;

// Formatted by msvcrt.dll, as the library's own vfprintf would.
int __cdecl ServeVfprintf(std::FILE *stream, const char *format, va_list args)
{
    const char channel = ChannelOf(stream);
    if (channel == 0)
        return realVfprintf(stream, format, args);
    va_list measuring;
    va_copy(measuring, args);
    const int length = _vscprintf(format, measuring);
    va_end(measuring);
    if (length < 0)
        return length;
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    _vsnprintf(&text[0], text.size(), format, args);
    text.resize(static_cast<std::size_t>(length));
    Answer(channel, text.data(), text.size());
    return length;
}

std::size_t __cdecl ServeFwrite(const void *data, std::size_t size, std::size_t count, std::FILE *stream)
{
    const char channel = ChannelOf(stream);
    if (channel == 0)
        return realFwrite(data, size, count, stream);
    Answer(channel, data, size * count);
    return count;
}

int __cdecl ServeFputc(int character, std::FILE *stream)
{
    const char channel = ChannelOf(stream);
    if (channel == 0)
        return realFputc(character, stream);
    const char byte = static_cast<char>(character);
    Answer(channel, &byte, 1);
    return character & 0xff;
}

VOID WINAPI ServeOutputDebugStringA(LPCSTR text)
{
    const char *line = text != nullptr ? text : "";
    Answer(wire::Trace, line, std::strlen(line));
}

VOID WINAPI ServeSleep(DWORD milliseconds)
{
    SendPending();
    realSleep(milliseconds);
}

template <typename Function>
bool Route(HMODULE module, const char *dll, const char *function, Function replacement, Function *original)
{
    void *replaced = nullptr;
    if (!ReplaceImport(module, dll, function, reinterpret_cast<void *>(replacement), &replaced))
        return false;
    *original = reinterpret_cast<Function>(replaced);
    return true;
}

// The library formats its lines with vfprintf, traces with OutputDebugStringA and waits with Sleep;
// fwrite and fputc are routed where it imports them.
bool RouteLibrary(HMODULE library)
{
    Route(library, "msvcrt.dll", "fwrite", ServeFwrite, &realFwrite);
    Route(library, "msvcrt.dll", "fputc", ServeFputc, &realFputc);
    return Route(library, "msvcrt.dll", "vfprintf", ServeVfprintf, &realVfprintf) &&
           Route(library, "KERNEL32.dll", "OutputDebugStringA", ServeOutputDebugStringA, &realOutputDebugStringA) &&
           Route(library, "KERNEL32.dll", "Sleep", ServeSleep, &realSleep);
}

void Done(std::int32_t returned, bool written, std::int32_t result)
{
    std::string bytes;
    wire::PutInt(&bytes, returned);
    bytes.push_back(static_cast<char>(written));
    wire::PutInt(&bytes, result);
    Answer(wire::Done, bytes.data(), bytes.size());
    SendPending();
}

// One call as the bridge described it; false for a frame that is no call.
bool Serve(const Library &library, const wire::Frame &call)
{
    switch (call.kind) {
    case wire::Measure: {
        if (call.bytes.size() != wire::MeasureBytes)
            return false;
        const auto antenna = static_cast<unsigned short>(static_cast<unsigned char>(call.bytes[0]) |
                                                         static_cast<unsigned char>(call.bytes[1]) << 8);
        const bool given = call.bytes[2] != 0;
        const std::int32_t before = wire::IntAt(call.bytes, 3);
        int result = before;
        const int returned = library.GetAntRSSI(antenna, given ? &result : nullptr);
        Done(returned, given && result != before, result);
        return true;
    }
    case wire::Connect: {
        if (call.bytes.empty() || call.bytes.size() > wire::NetworkNameBytes + 1)
            return false;
        const std::string name = call.bytes.substr(1);
        Done(library.Wlan_Connect(call.bytes[0] != 0 ? name.c_str() : nullptr), false, 0);
        return true;
    }
    case wire::Disconnect:
        Done(library.Wlan_Disconnect(), false, 0);
        return true;
    default:
        return false;
    }
}

} // namespace

int RunServeBridge(const Context &context, const Arguments &)
{
    HMODULE library = nullptr;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCSTR>(context.library.GetAntRSSI), &library) ||
        !RouteLibrary(library)) {
        std::fputs("quentar: the library's output and trace cannot be routed to the bridge\n", stderr);
        return ExitUnavailable;
    }
    const HANDLE calls = GetStdHandle(STD_INPUT_HANDLE);
    answers = GetStdHandle(STD_OUTPUT_HANDLE);
    wire::Reader reader(calls);
    wire::Frame call;
    while (reader.Next(&call)) {
        if (!Serve(context.library, call)) {
            std::fprintf(stderr, "quentar: the bridge sent a frame of kind %d that is no call\n", call.kind);
            return ExitUsage;
        }
        if (!answering)
            return ExitIoError;
    }
    return ExitSuccess;
}

} // namespace station
