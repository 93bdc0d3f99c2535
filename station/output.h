// Every write of the station program is checked: output a sequencer or a person misses must not end
// in exit status 0. The first failed write is kept (what, and the system's reason); a loop such as
// monitor's stops on it, and Finish turns it into one line on standard error and exit status 74.
#ifndef QUENTAR_TOOLS_OUTPUT_H
#define QUENTAR_TOOLS_OUTPUT_H

#include <cstdio>
#include <string>

namespace station {

// Writes all of `text` to `stream` and flushes it; a failure is kept.
void Write(std::FILE *stream, const std::string &text);

// "quentar: LINE" on standard error.
void Complain(const std::string &line);

// A write that failed elsewhere (the CSV file): `target` names it, `error` is errno.
void NoteWriteFailure(const std::string &target, int error);

// Whether any write has failed so far, the library's own lines on the standard streams included.
bool WritesFailed();

// The status to exit with: `status`, or ExitIoError once a write has failed.
int Finish(int status);

} // namespace station

#endif
