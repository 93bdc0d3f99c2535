// What QUENTAR64.dll and the station program's serving mode say to each other over the helper's
// standard input and output: frames of one kind byte, a 32-bit little-endian length and that many
// bytes. The bridge sends one call; the helper answers with what the library did during it (text on
// either channel, debugger trace lines), sent before each of the library's waits and at the end, then
// with the call's outcome.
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

// Appends one frame (or several, for a large text) to `out`, to be written in one go.
inline void Append(std::string *out, char kind, const void *data, std::size_t size)
{
    const char *at = static_cast<const char *>(data);
    do {
        const std::uint32_t part = static_cast<std::uint32_t>(size < MaxFrameBytes ? size : MaxFrameBytes);
        const char head[5] = {kind, static_cast<char>(part), static_cast<char>(part >> 8),
                              static_cast<char>(part >> 16), static_cast<char>(part >> 24)};
        out->append(head, sizeof head);
        out->append(at, part);
        at += part;
        size -= part;
    } while (size > 0);
}

inline bool Send(HANDLE pipe, char kind, const void *data, std::size_t size)
{
    std::string frames;
    Append(&frames, kind, data, size);
    return WriteAll(pipe, frames.data(), frames.size());
}

// Frames from a pipe, read as many bytes at a time as have arrived.
class Reader {
public:
    explicit Reader(HANDLE pipe) : pipe_(pipe) {}

    bool Next(Frame *frame)
    {
        if (!Have(5))
            return false;
        const auto *head = reinterpret_cast<const unsigned char *>(buffer_.data() + at_);
        const std::uint32_t size = head[1] | head[2] << 8 | head[3] << 16 | static_cast<std::uint32_t>(head[4]) << 24;
        if (size > MaxFrameBytes || !Have(5 + static_cast<std::size_t>(size)))
            return false;
        frame->kind = buffer_[at_];
        frame->bytes.assign(buffer_, at_ + 5, size);
        at_ += 5 + size;
        return true;
    }

private:
    bool Have(std::size_t count)
    {
        while (buffer_.size() - at_ < count) {
            buffer_.erase(0, at_);
            at_ = 0;
            char chunk[4096];
            DWORD read = 0;
            if (!ReadFile(pipe_, chunk, sizeof chunk, &read, nullptr) || read == 0)
                return false;
            buffer_.append(chunk, read);
        }
        return true;
    }

    HANDLE pipe_;
    std::string buffer_;
    std::size_t at_ = 0;
};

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
