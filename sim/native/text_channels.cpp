/*
 * Formats what the library prints, records it in the call log and, with echo on, repeats it on
 * this process's real streams. Both print functions pass their arguments to one shared writer,
 * which consults fault injection before it does anything else. The echo switches are process-wide,
 * start off and go back to off on a reset.
 */
#include "sim/native/text_channels.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "sim/native/call_log.h"
#include "sim/native/faults.h"
#include "src/platform/text_and_heap.h"

namespace sim {

namespace {

bool echoStandard = false;
bool echoDebug = false;

int Write(Op op, std::FILE *echoTo, const char *format, std::va_list args)
{
    // An injected fault returns before anything is formatted, so the failed write leaves no log
    // entry and no echo.
    if (detail::ShouldFail())
        return -1;
    std::va_list copy;
    // The measuring pass uses up its va_list, so it runs on a copy and `args` is still fresh for
    // the writing pass.
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length < 0)
        return length;
    // vsnprintf also writes a terminator: "abc" measures 3, is written into 4 bytes and is then
    // cut back to 3.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<std::size_t>(length));
    Call call{op};
    call.text = text;
    call.result = static_cast<std::uint32_t>(length);
    detail::Record(std::move(call));
    if (echoStandard) {
        std::fputs(text.c_str(), echoTo);
        std::fflush(echoTo);
    }
    return length;
}

} // namespace

void EchoText(bool standardStreams, bool debugOutput)
{
    echoStandard = standardStreams;
    echoDebug = debugOutput;
}

namespace detail {

void EchoDebugLine(const char *text)
{
    if (echoDebug)
        std::fprintf(stderr, "[debug] %s\n", text);
}

void ResetTextChannels()
{
    echoStandard = false;
    echoDebug = false;
}

} // namespace detail

} // namespace sim

namespace quentar::platform {

int Print(const char *format, ...)
{
    std::va_list args;
    va_start(args, format);
    const int length = sim::Write(sim::Op::StandardOutput, stdout, format, args);
    va_end(args);
    return length;
}

int PrintError(const char *format, ...)
{
    std::va_list args;
    va_start(args, format);
    const int length = sim::Write(sim::Op::StandardError, stderr, format, args);
    va_end(args);
    return length;
}

} // namespace quentar::platform
