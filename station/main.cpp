// quentar: the station program. It answers a test station's questions about the Atheros adapter
// and the wireless interface through the library, for a person or a sequencer (--json). One table
// drives the commands, their options and the help.
#include <cerrno>
#include <iostream>

#include <CLI/CLI.hpp>

#include "station/arguments.h"
#include "station/commands.h"
#include "station/exit_status.h"
#include "station/seam.h"
#include "station/limits_file.h"
#include "station/output.h"
#include "quentar.h"
#ifdef _WIN32
#include "station/serve_bridge.h"
#endif

namespace station {

namespace {

using Options = void (*)(CLI::App &command, Arguments *arguments);

constexpr unsigned MaxCount = 1000000000;

struct Command {
    const char *name;
    const char *summary;
    Options options;
    bool (*prepare)(Arguments *arguments, std::string *why); // after parsing, before anything runs; or null
    int (*run)(const Context &context, const Arguments &arguments);
    bool usesLibrary = true; // false: runs without loading the library (reading the log)
};

void AntennaOption(CLI::App &command, Arguments *arguments)
{
    command.add_option("--antenna", arguments->antenna, "the antenna to measure: 0, 1 or both (default both)")
        ->check(NonEmpty())
        ->check(CLI::IsMember({"0", "1", "both"}));
}

void RssiOptions(CLI::App &command, Arguments *arguments)
{
    AntennaOption(command, arguments);
}

// A level in dBm kept in an optional: present only when the option is given.
void LevelOption(CLI::App &command, const char *name, std::optional<std::int32_t> *level, const std::string &what)
{
    command
        .add_option_function<std::int32_t>(
            name, [level](const std::int32_t &dbm) { *level = dbm; }, what)
        ->transform(Decimal())
        ->type_name("LEVEL");
}

// "none" (no adapter found) or a level, decimal as every integer of the command line.
std::string ReadingError(std::string &text)
{
    std::int32_t level = 0;
    if (text == "none")
        return "";
    const std::string given = text;
    return Decimal()(text).empty() && CLI::detail::lexical_cast(text, level)
               ? ""
               : "expected a level in dBm or none, got " + given;
}

void CheckOptions(CLI::App &command, Arguments *arguments)
{
    LevelOption(command, "--min", &arguments->minDbm,
                "the lowest level either antenna may have, in dBm (required, unless the limits file gives it)");
    LevelOption(command, "--max", &arguments->maxDbm, "the highest level either antenna may have, in dBm");
    command
        .add_option_function<std::int64_t>(
            "--max-imbalance", [arguments](const std::int64_t &delta) { arguments->maxImbalanceDb = delta; },
            "the largest difference between the antennas, in dB")
        ->transform(Decimal())
        ->check(CLI::Range(std::int64_t{0}, MaxImbalanceDb))
        ->type_name("DELTA");
    LevelOption(command, "--plausible-min", &arguments->plausibleMinDbm,
                "below this a value is not believed: INVALID (default " + std::to_string(PlausibleMinDbm) + ")");
    LevelOption(command, "--plausible-max", &arguments->plausibleMaxDbm,
                "above this a value is not believed: INVALID (default " + std::to_string(PlausibleMaxDbm) + ")");
    command.add_option("--limits", arguments->limits, "the limits in a JSON file; options given here override it")
        ->type_name("FILE");
    command
        .add_option("--readings", arguments->readings,
                    "judge the levels of antennas 0 and 1 (dBm or none) that a host of the library measured; the "
                    "driver is still probed")
        ->delimiter(',')
        ->expected(2)
        ->check(CLI::Validator(ReadingError, "LEVEL|none"))
        ->type_name("A,B");
    log::AddRecordOptions(command, &arguments->record);
}

void MonitorOptions(CLI::App &command, Arguments *arguments)
{
    AntennaOption(command, arguments);
    command
        .add_option_function<unsigned>(
            "--count", [arguments](const unsigned &count) { arguments->count = count; },
            "stop after N measurements (default: at Ctrl-C)")
        ->transform(Decimal())
        ->check(CLI::Range(1u, MaxCount))
        ->type_name("N");
    command.add_option("--csv", arguments->csv, "also write the time and values to FILE, for plotting")
        ->check(NonEmpty())
        ->type_name("FILE");
}

void ConnectOptions(CLI::App &command, Arguments *arguments)
{
    command.add_option("NAME", arguments->network, "the open network (SSID) to join, 1 to 32 bytes")
        ->required()
        ->check(NetworkName());
}

void NoOptions(CLI::App &, Arguments *) {}

void LogOptions(CLI::App &command, Arguments *arguments)
{
    log::AddLogCommands(command, &arguments->logging);
}

void ReportOptions(CLI::App &command, Arguments *arguments)
{
    report::AddReportOptions(command, &arguments->report);
}

const Command Commands[] = {
    {"rssi", "measure the signal of one antenna or both", RssiOptions, nullptr, RunRssi},
    {"check", "measure both antennas and judge them: PASS, FAIL or INVALID with every reason", CheckOptions,
     PrepareCheck, RunCheck},
    {"monitor", "measure again and again, as a live chart on a terminal", MonitorOptions, nullptr, RunMonitor},
    {"connect", "connect the wireless interface to an open network", ConnectOptions, nullptr, RunConnect},
    {"disconnect", "disconnect the wireless interface", NoOptions, nullptr, RunDisconnect},
    {"status", "what the library would find: devices, the adapter, wireless interfaces", NoOptions, nullptr, RunStatus},
    {"diagnose", "ask the adapter's driver each request of a measurement once, and say what it answers", NoOptions,
     nullptr, RunDiagnose},
    {"log", "the station log: show or export its records, send the outbox", LogOptions, nullptr, RunLog, false},
    {"report", "the line report from the log: distributions, control charts, drift flags", ReportOptions, nullptr,
     RunReport, false},
#ifdef _WIN32
    {bridge_wire::ServeCommand, "", NoOptions, nullptr, RunServeBridge}, // no summary: hidden, for QUENTAR64.dll alone
#endif
};

std::string Footer()
{
    std::string footer = "Exit status:";
    for (const ExitStatus &exit : ExitStatuses)
        footer += std::string(&exit == ExitStatuses ? " " : "; ") + std::to_string(exit.status) + " " + exit.meaning;
    return footer + ".";
}

int Run(int argc, char **argv)
{
    CLI::App app{"quentar: measure the antennas of the Atheros adapter and connect the wireless interface",
                 "quentar"};
    app.set_version_flag("--version", "quentar " QUENTAR_VERSION, "print the version and exit");
    app.require_subcommand(1);
    app.footer(Footer());
    bool json = false;
    app.add_flag("--json", json, "write one JSON object per result on standard output, and nothing else there");
    HostOptions host;
    AddHostOptions(app, &host);

    Arguments arguments;
    const Command *chosen = nullptr;
    for (const Command &command : Commands) {
        CLI::App *sub = app.add_subcommand(command.name, command.summary);
        sub->fallthrough();
        if (*command.summary == '\0')
            sub->group("");
        command.options(*sub, &arguments);
        sub->callback([&chosen, &command, &arguments] {
            chosen = &command;
            std::string why;
            if (command.prepare != nullptr && !command.prepare(&arguments, &why))
                throw CLI::ValidationError(command.name, why);
        });
    }

    try {
        app.parse(argc, argv);
    } catch (const CLI::Success &done) {
        errno = 0;
        const int status = app.exit(done);
        if (!std::cout.flush())
            NoteWriteFailure("standard output", errno);
        return status;
    } catch (const CLI::ParseError &error) {
        const auto parsed = app.get_subcommands();
        // CLI11 says only "A subcommand is required" of a misspelt command: name it.
        const std::vector<std::string> left = app.remaining();
        if (parsed.empty() && !left.empty() && left.front().rfind('-', 0) != 0)
            Complain("unknown command '" + left.front() + "'");
        else
            Complain(error.what());
        Write(stderr, parsed.empty() ? app.help() : parsed.front()->help(app.get_name()));
        return ExitUsage;
    }

    Context context;
    context.json = json;
    context.progress = !json && IsTerminal(stderr);
    if (!chosen->usesLibrary)
        return chosen->run(context, arguments);
    std::string why;
    switch (OpenLibrary(host, &context.library, &why)) {
    case Opened::Ready:
        break;
    case Opened::BadUsage:
        Complain(why);
        return ExitUsage;
    case Opened::NotLoadable:
        Complain(why);
        return ExitUnavailable;
    }
    return chosen->run(context, arguments);
}

int Main(int argc, char **argv)
{
    // Before anything opens a file: a closed standard descriptor would otherwise be the file's.
    OpenClosedStandardStreams();
    return Finish(Run(argc, argv));
}

} // namespace

} // namespace station

int main(int argc, char **argv)
{
    return station::Main(argc, argv);
}
