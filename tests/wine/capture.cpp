/*
 * Sends descriptors 1 and 2 to files while an OutputCapture lives, then restores them and returns
 * what the files hold. Working on descriptors also catches output that bypasses stdio.
 */
#include "tests/wine/capture.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cstdio>

namespace {

constexpr char OutputFile[] = "captured-stdout.txt";
constexpr char ErrorFile[] = "captured-stderr.txt";

int Redirect(int fd, const char *path)
{
    const int saved = _dup(fd);
    // Text mode writes a newline as CR LF; AsRedirected turns expected text into the same form.
    const int file = _open(path, _O_CREAT | _O_TRUNC | _O_WRONLY | _O_TEXT, _S_IREAD | _S_IWRITE);
    if (file >= 0) {
        _dup2(file, fd);
        _close(file);
    }
    return saved;
}

void Restore(int fd, int saved)
{
    if (saved < 0)
        return;
    _dup2(saved, fd);
    _close(saved);
}

} // namespace

OutputCapture::OutputCapture()
{
    // Text still buffered must go to the old target, not into the capture.
    std::fflush(stdout);
    std::fflush(stderr);
    savedOutput_ = Redirect(1, OutputFile);
    savedError_ = Redirect(2, ErrorFile);
}

OutputCapture::~OutputCapture()
{
    Finish();
}

Captured OutputCapture::Finish()
{
    // Both are -1 after a first Finish, so the destructor then does nothing.
    if (savedOutput_ < 0 && savedError_ < 0)
        return {};
    std::fflush(stdout);
    std::fflush(stderr);
    Restore(1, savedOutput_);
    Restore(2, savedError_);
    savedOutput_ = savedError_ = -1;
    return {ReadFileBytes(OutputFile), ReadFileBytes(ErrorFile)};
}

std::string AsRedirected(const std::string &text)
{
    std::string converted;
    for (const char c : text) {
        if (c == '\n')
            converted += '\r';
        converted += c;
    }
    return converted;
}

// A file that cannot be opened gives an empty string, just like an empty one.
std::string ReadFileBytes(const std::string &path)
{
    std::string bytes;
    if (FILE *file = std::fopen(path.c_str(), "rb")) {
        char chunk[4096];
        std::size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0)
            bytes.append(chunk, n);
        std::fclose(file);
    }
    return bytes;
}
