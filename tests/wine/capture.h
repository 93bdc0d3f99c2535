// The library's standard output and standard error during a call, redirected to files as a host's
// would be. The C runtime is the library's own msvcrt.dll, so it writes each line feed as CR LF.
#ifndef QUENTAR_WIN_CAPTURE_H
#define QUENTAR_WIN_CAPTURE_H

#include <string>

struct Captured {
    std::string output;
    std::string error;
};

class OutputCapture {
public:
    OutputCapture();
    OutputCapture(const OutputCapture &) = delete;
    OutputCapture &operator=(const OutputCapture &) = delete;
    ~OutputCapture();

    // Ends the redirection and gives what was written, bytes as they reached the files.
    Captured Finish();

private:
    int savedOutput_ = -1;
    int savedError_ = -1;
};

// The text as it reaches a redirected stdout of msvcrt: each "\n" as "\r\n".
std::string AsRedirected(const std::string &text);

std::string ReadFileBytes(const std::string &path);

#endif
