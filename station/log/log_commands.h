// `quentar log show|export|sync`: the station log read back from either store, and the outbox sent.
// One table drives the subcommands and their help.
#ifndef QUENTAR_TOOLS_LOG_LOG_COMMANDS_H
#define QUENTAR_TOOLS_LOG_LOG_COMMANDS_H

#include <memory>
#include <string>

#include "station/log/statements.h"
#include "station/log/store.h"
#include "station/command_line.h"

namespace station::log {

struct LogArguments {
    int (*run)(bool json, const LogArguments &arguments) = nullptr; // the subcommand chosen
    std::string log;
    std::string outbox;
    Filter filter;
    bool csv = false;
};

void AddLogCommands(cli::Command log, LogArguments *arguments);

int RunLog(bool json, const LogArguments &arguments);

// The store that `target` names, to read: an SQLite file or a line's server.
Status OpenForReading(const std::string &target, std::unique_ptr<Store> *store);

// The rule of an option that takes a UTC time as the records hold it (ISO 8601), or a prefix of one:
// 2026-12-18, 2026-12-18T21:05. `description` is what the help shows of it.
cli::Rule UtcMoment(const std::string &description);

} // namespace station::log

#endif
