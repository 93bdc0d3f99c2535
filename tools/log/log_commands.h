// `quentar log show|export|sync`: the station log read back from either store, and the outbox sent.
// One table drives the subcommands and their help.
#ifndef QUENTAR_TOOLS_LOG_LOG_COMMANDS_H
#define QUENTAR_TOOLS_LOG_LOG_COMMANDS_H

#include <string>

#include "statements.h"

namespace CLI {
class App;
}

namespace station::log {

struct LogArguments {
    int (*run)(bool json, const LogArguments &arguments) = nullptr; // the subcommand chosen
    std::string log;
    std::string outbox;
    Filter filter;
    bool csv = false;
};

void AddLogCommands(CLI::App &log, LogArguments *arguments);

int RunLog(bool json, const LogArguments &arguments);

} // namespace station::log

#endif
