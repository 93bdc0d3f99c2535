// What QUENTAR64.dll and the station program's serving mode say to each other over the helper's
// standard input and output: frames of one kind byte, a 32-bit little-endian length and that many
// bytes. The bridge sends one call; the helper answers with what the library did during it, as it
// happens (text on either channel, debugger trace lines), then with the call's outcome.
#ifndef QUENTAR_BRIDGE_WIRE_H
#define QUENTAR_BRIDGE_WIRE_H

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace bridge_wire {

// The hidden command of quentar.exe that serves calls this way.
constexpr char ServeCommand[] = "serve-bridge";

enum Kind : char {
    // Calls, bridge to helper.
    Measure = 'M',    // antenna (2 bytes), *result given (1), *result as the host had it (4)
    Connect = 'C',    // name given (1), then the name's bytes that the library reads
    Disconnect = 'D', // nothing
    // Answers, helper to bridge.
    Output = 'O', // bytes the library wrote to standard output
    Error = 'E',  // bytes the library wrote to standard error
    Trace = 'T',  // one string the library passed to OutputDebugStringA
    Done = 'R',   // returned value (4), *result written (1), *result (4)
};

// The library reads no more of a network name than this (quentar.h).
constexpr std::size_t NetworkNameBytes = 32;
// Larger texts travel in several frames.
constexpr std::uint32_t MaxFrameBytes = 64 * 1024;

struct Frame {
    char kind = 0;
    std::string bytes;
};

inline bool WriteAll(HANDLE pipe, const void *data, std::size_t size)
{
    const auto *at = static_cast<const char *>(data);
    while (size > 0) {
        DWORD written = 0;
        if (!WriteFile(pipe, at, static_cast<DWORD>(size), &written, nullptr) || written == 0)
            return false;
        at += written;
        size -= written;
    }
    return true;
}

inline bool ReadAll(HANDLE pipe, void *data, std::size_t size)
{
    auto *at = static_cast<char *>(data);
    while (size > 0) {
        DWORD read = 0;
        if (!ReadFile(pipe, at, static_cast<DWORD>(size), &read, nullptr) || read == 0)
            return false;
        at += read;
        size -= read;
    }
    return true;
}

inline bool Send(HANDLE pipe, char kind, const void *data, std::size_t size)
{
    do {
        const std::uint32_t part = static_cast<std::uint32_t>(size < MaxFrameBytes ? size : MaxFrameBytes);
        unsigned char head[5] = {static_cast<unsigned char>(kind), static_cast<unsigned char>(part),
                                 static_cast<unsigned char>(part >> 8), static_cast<unsigned char>(part >> 16),
                                 static_cast<unsigned char>(part >> 24)};
        if (!WriteAll(pipe, head, sizeof head) || !WriteAll(pipe, data, part))
            return false;
        data = static_cast<const char *>(data) + part;
        size -= part;
    } while (size > 0);
    return true;
}

inline bool Receive(HANDLE pipe, Frame *frame)
{
    unsigned char head[5];
    if (!ReadAll(pipe, head, sizeof head))
        return false;
    const std::uint32_t size = head[1] | head[2] << 8 | head[3] << 16 | static_cast<std::uint32_t>(head[4]) << 24;
    if (size > MaxFrameBytes)
        return false;
    frame->kind = static_cast<char>(head[0]);
    frame->bytes.assign(size, '\0');
    return size == 0 || ReadAll(pipe, &frame->bytes[0], size);
}

inline void PutInt(std::string *bytes, std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        bytes->push_back(static_cast<char>(bits >> shift));
}

inline std::int32_t IntAt(const std::string &bytes, std::size_t offset)
{
    std::uint32_t bits = 0;
    for (int i = 3; i >= 0; --i)
        bits = bits << 8 | static_cast<unsigned char>(bytes[offset + i]);
    return static_cast<std::int32_t>(bits);
}

// The layouts of the calls and of the outcome.
constexpr std::size_t MeasureBytes = 7;
constexpr std::size_t DoneBytes = 9;

} // namespace bridge_wire

#endif
