#include "station/output.h"

#include <cerrno>
#include <cstring>
#include <optional>

#include "station/exit_status.h"

namespace station {

namespace {

struct WriteFailure {
    std::string target;
    int error = 0; // errno, 0 when it is not known
};

std::optional<WriteFailure> firstFailure;

const char *NameOf(std::FILE *stream)
{
    return stream == stdout ? "standard output" : "standard error";
}

// Standard output and standard error keep an error flag of their own: writes by the library show there.
bool StreamFailed(std::FILE *stream)
{
    errno = 0;
    const bool flushed = std::fflush(stream) == 0;
    if (flushed && !std::ferror(stream))
        return false;
    NoteWriteFailure(NameOf(stream), errno);
    return true;
}

} // namespace

void NoteWriteFailure(const std::string &target, int error)
{
    if (!firstFailure)
        firstFailure = WriteFailure{target, error};
}

void Write(std::FILE *stream, const std::string &text)
{
    errno = 0;
    if (std::fputs(text.c_str(), stream) < 0 || std::fflush(stream) != 0)
        NoteWriteFailure(NameOf(stream), errno);
}

void Complain(const std::string &line)
{
    Write(stderr, "quentar: " + line + "\n");
}

bool WritesFailed()
{
    const bool out = StreamFailed(stdout);
    const bool err = StreamFailed(stderr);
    return firstFailure || out || err;
}

int Finish(int status)
{
    if (!WritesFailed())
        return status;
    if (!firstFailure)
        NoteWriteFailure("standard output", 0);
    // Standard error may be what failed: then this line is lost too, and only the status tells.
    const WriteFailure failure = *firstFailure;
    std::fprintf(stderr, "quentar: cannot write %s%s%s\n", failure.target.c_str(), failure.error != 0 ? ": " : "",
                 failure.error != 0 ? std::strerror(failure.error) : "");
    std::fflush(stderr);
    return ExitIoError;
}

} // namespace station
