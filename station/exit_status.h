// The station program's exit statuses, as sequencers test them: one table, from which the help's
// footer is made and against which the Python package's own table is checked.
#ifndef QUENTAR_TOOLS_EXIT_STATUS_H
#define QUENTAR_TOOLS_EXIT_STATUS_H

namespace station {

constexpr int ExitSuccess = 0;      // measured, PASS, connected
constexpr int ExitFail = 1;         // FAIL, not connected
constexpr int ExitNoAdapter = 2;    // no supported adapter
constexpr int ExitInvalid = 3;      // INVALID: the measurement cannot be trusted
constexpr int ExitUsage = 64;       // bad usage or an unusable scenario or limits file; nothing was run
constexpr int ExitNoInput = 66;     // the station log to read does not exist
constexpr int ExitUnavailable = 69; // the library cannot be loaded or lacks an export; the log's server refused
constexpr int ExitCantCreate = 73;  // the station log (or its outbox) cannot be made or written
constexpr int ExitIoError = 74;     // a write to standard output, standard error or the CSV file failed

struct ExitStatus {
    int status;
    const char *meaning; // as the help's footer says it
};

constexpr ExitStatus ExitStatuses[] = {
    {ExitSuccess, "success, PASS or connected"},
    {ExitFail, "FAIL, not connected, or a report with a flag"},
    {ExitNoAdapter, "no supported adapter"},
    {ExitInvalid, "INVALID, the measurement cannot be trusted"},
    {ExitUsage, "bad usage"},
    {ExitNoInput, "no such log"},
    {ExitUnavailable, "library not loadable, or the log's server not usable"},
    {ExitCantCreate, "the log or the report cannot be written"},
    {ExitIoError, "output could not be written"},
};

} // namespace station

#endif
