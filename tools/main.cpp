// quentar: the station program. It answers a test station's questions about the Atheros adapter
// and the wireless interface through the library, for a person or a sequencer (--json). One table
// drives the commands, their options and the help.
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <CLI/CLI.hpp>

#include "commands.h"
#include "exit_status.h"
#include "host.h"
#include "quentar.h"

namespace station {

namespace {

using Options = void (*)(CLI::App &command, Arguments *arguments);

// This limit and the next are enforced by CLI::Range during parsing, so a value beyond them ends
// as a usage error before any command runs.
constexpr std::int64_t MaxImbalanceDb = 1000;
constexpr unsigned MaxCount = 1000000000;

// One row of the command table. Main calls options while it builds the parser, to bind the
// command's options to the shared Arguments, and calls run after the whole line is parsed.
struct Command {
    const char *name;
    const char *summary;
    Options options;
    int (*run)(const Context &context, const Arguments &arguments);
    bool usesLibrary = true; // false: runs without loading the library (reading the log)
};

void AntennaOption(CLI::App &command, Arguments *arguments)
{
    // IsMember refuses other text during parsing. Without the option the field keeps the value
    // Arguments gave it.
    command.add_option("--antenna", arguments->antenna, "the antenna to measure: 0, 1 or both (default both)")
        ->check(CLI::IsMember({"0", "1", "both"}));
}

void RssiOptions(CLI::App &command, Arguments *arguments)
{
    AntennaOption(command, arguments);
}

// "A0,A1": two decimal integers in the range of a measurement.
bool MeasuredLevels(const std::string &values, std::vector<Reading> *readings)
{
    // Splits at the first comma. A further one stays in the second value, where strtoll stops at
    // it: "-40,-42,-44" fails on "-42,-44".
    const std::size_t comma = values.find(',');
    if (comma == std::string::npos)
        return false;
    // The vector must already hold two readings, since they are assigned by index. When the second
    // value is bad the first has already been written, so the result is usable only when true is
    // returned.
    for (int antenna = 0; antenna < 2; ++antenna) {
        const std::string value = antenna == 0 ? values.substr(0, comma) : values.substr(comma + 1);
        char *end = nullptr;
        errno = 0;
        const long long dbm = std::strtoll(value.c_str(), &end, 10);
        // Empty text needs its own test, because strtoll leaves end on the terminator there, as it
        // does after a good number. errno catches values too large for long long, and the range
        // test guards the cast to 32 bits.
        if (value.empty() || *end != '\0' || errno != 0 || dbm < INT32_MIN || dbm > INT32_MAX)
            return false;
        (*readings)[antenna] = Reading{antenna, true, static_cast<std::int32_t>(dbm)};
    }
    return true;
}

// The two options bound through functions assign their fields only when they occur on the command
// line, so without them the fields stay as Arguments set them.
void CheckOptions(CLI::App &command, Arguments *arguments)
{
    command.add_option("--min", arguments->minDbm, "the lowest level either antenna may have, in dBm")
        ->required()
        ->type_name("LEVEL");
    command
        .add_option_function<std::int64_t>(
            "--max-imbalance", [arguments](const std::int64_t &delta) { arguments->maxImbalanceDb = delta; },
            "the largest difference between the antennas, in dB")
        ->check(CLI::Range(std::int64_t{0}, MaxImbalanceDb))
        ->type_name("DELTA");
    // A host that measured through the library itself has the same rule judge, and log, its values.
    command
        .add_option_function<std::string>(
            "--measured",
            [arguments](const std::string &values) {
                // Both readings start as not valid, and "none" leaves them so.
                std::vector<Reading> readings{{0, false, 0}, {1, false, 0}};
                if (values != "none" && !MeasuredLevels(values, &readings))
                    throw CLI::ValidationError("--measured", "expected A0,A1 in dBm or none, got " + values);
                arguments->measured = readings;
            },
            "judge (and log) these levels instead of measuring: A0,A1 in dBm, or none for no adapter")
        ->type_name("A0,A1");
    log::AddRecordOptions(command, &arguments->record);
}

// A count of 0 is refused by the range; running without an end is asked for by leaving the option
// out.
void MonitorOptions(CLI::App &command, Arguments *arguments)
{
    AntennaOption(command, arguments);
    command
        .add_option_function<unsigned>(
            "--count", [arguments](const unsigned &count) { arguments->count = count; },
            "stop after N measurements (default: at Ctrl-C)")
        ->check(CLI::Range(1u, MaxCount))
        ->type_name("N");
    command.add_option("--csv", arguments->csv, "also write the time and values to FILE, for plotting")
        ->type_name("FILE");
}

void ConnectOptions(CLI::App &command, Arguments *arguments)
{
    // A name without dashes makes this a positional argument.
    command.add_option("NAME", arguments->network, "the open network (SSID) to join")->required();
}

// Fills the table's options field for commands without any, because Main calls it without testing
// for null.
void NoOptions(CLI::App &, Arguments *) {}

void LogOptions(CLI::App &command, Arguments *arguments)
{
    log::AddLogCommands(command, &arguments->logging);
}

void ReportOptions(CLI::App &command, Arguments *arguments)
{
    report::AddReportOptions(command, &arguments->report);
}

// A new command needs only a row here, and its row order is the order in which it is registered.
// The last field is given only where it is false.
const Command Commands[] = {
    {"rssi", "measure the signal of one antenna or both", RssiOptions, RunRssi},
    {"check", "measure both antennas and judge them: PASS or FAIL with every reason", CheckOptions, RunCheck},
    {"monitor", "measure again and again, as a live chart on a terminal", MonitorOptions, RunMonitor},
    {"connect", "connect the wireless interface to an open network", ConnectOptions, RunConnect},
    {"disconnect", "disconnect the wireless interface", NoOptions, RunDisconnect},
    {"status", "what the library would find: devices, the adapter, wireless interfaces", NoOptions, RunStatus},
    {"log", "the station log: show or export its records, send the outbox", LogOptions, RunLog, false},
    {"report", "the line report from the log: distributions, control charts, drift flags", ReportOptions, RunReport,
     false},
};

// The numbers are written out as text, so a change to an exit status must be repeated here.
constexpr char Footer[] = "Exit status: 0 success, PASS or connected; 1 FAIL, not connected, or a report with a flag; 2 no supported "
                          "adapter; 64 bad usage; 66 no such log; 69 library, or the log's server, not usable; 73 the "
                          "log or the report cannot be written.";

// Parses the whole line first, then opens the library only if the chosen command uses it, and runs
// the command last. Usage errors are therefore reported without touching the library.
int Main(int argc, char **argv)
{
    CLI::App app{"quentar: measure the antennas of the Atheros adapter and connect the wireless interface",
                 "quentar"};
    app.set_version_flag("--version", "quentar " QUENTAR_VERSION, "print the version and exit");
    // Exactly one command is required, so chosen is set whenever parsing succeeds; the code after
    // the parse relies on that when it dereferences it.
    app.require_subcommand(1);
    app.footer(Footer);
    bool json = false;
    app.add_flag("--json", json, "write one JSON object per result on standard output, and nothing else there");
    HostOptions host;
    AddHostOptions(app, &host);

    Arguments arguments;
    const Command *chosen = nullptr;
    for (const Command &command : Commands) {
        CLI::App *sub = app.add_subcommand(command.name, command.summary);
        // Lets the program's own options follow the command's name: "quentar rssi --json" works
        // like "quentar --json rssi".
        sub->fallthrough();
        command.options(*sub, &arguments);
        // Only notes the choice; the command runs after parsing, when all options are known. The
        // captured row lives in the static table, so the pointer outlasts the loop.
        sub->callback([&chosen, &command] { chosen = &command; });
    }

    try {
        app.parse(argc, argv);
    } catch (const CLI::Success &done) {
        // Help and version requests arrive here as exceptions. Success derives from ParseError, so
        // it must be caught first, or asking for help would exit as bad usage.
        return app.exit(done);
    } catch (const CLI::ParseError &error) {
        std::fprintf(stderr, "quentar: %s\n", error.what());
        // Shows the help of the command that was named, or the program's when parsing failed
        // before one was found.
        const auto parsed = app.get_subcommands();
        std::fputs((parsed.empty() ? app.help() : parsed.front()->help(app.get_name())).c_str(), stderr);
        return ExitUsage;
    }

    Context context;
    context.json = json;
    // Progress is kept out of JSON runs and out of a redirected standard error.
    context.progress = !json && IsTerminal(stderr);
    if (!chosen->usesLibrary)
        return chosen->run(context, arguments);
    std::string why;
    // Each failure prints its cause and returns its own status, so run is reached only with the
    // library open.
    switch (OpenLibrary(host, &context.library, &why)) {
    case Opened::Ready:
        break;
    case Opened::BadUsage:
        std::fprintf(stderr, "quentar: %s\n", why.c_str());
        return ExitUsage;
    case Opened::NotLoadable:
        std::fprintf(stderr, "quentar: %s\n", why.c_str());
        return ExitUnavailable;
    }
    return chosen->run(context, arguments);
}

} // namespace

} // namespace station

int main(int argc, char **argv)
{
    return station::Main(argc, argv);
}
