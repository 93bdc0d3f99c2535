// quentar: the station program. It answers a test station's questions about the Atheros adapter
// and the wireless interface through the library, for a person or a sequencer (--json). One table
// drives the commands, their options and the help.
#include <cerrno>
#include <charconv>
#include <iostream>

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

using Options = void (*)(cli::Command command, Arguments *arguments);

// Fits a 32-bit unsigned, whose highest value is 4294967295.
constexpr unsigned MaxCount = 1000000000;

// One row of the table below. `options` and `run` are called without a test and must be set; only
// `prepare` may be null.
struct Command {
    const char *name;
    const char *summary;
    Options options;
    bool (*prepare)(Arguments *arguments, std::string *why); // after parsing, before anything runs; or null
    int (*run)(const Context &context, const Arguments &arguments);
    bool usesLibrary = true; // false: runs without loading the library (reading the log)
};

void AntennaOption(cli::Command command, Arguments *arguments)
{
    command.Text("--antenna", &arguments->antenna, "the antenna to measure: 0, 1 or both (default both)")
        .Check(NonEmpty())
        .OneOf({"0", "1", "both"});
}

void RssiOptions(cli::Command command, Arguments *arguments)
{
    AntennaOption(command, arguments);
}

// A level in dBm kept in an optional: present only when the option is given.
void LevelOption(cli::Command command, const char *name, std::optional<std::int32_t> *level, const std::string &what)
{
    // The callback runs only when the option is given, so an empty optional still means "not
    // given" later and no level has to serve as a marker for that.
    command.OnInt32(name, [level](std::int32_t dbm) { *level = dbm; }, what).Transform(Decimal()).TypeName("LEVEL");
}

// "none" (no adapter found) or a level, decimal as every integer of the command line.
std::string ReadingError(std::string &text)
{
    std::int32_t level = 0;
    if (text == "none")
        return "";
    // Copied before the test, which takes the text by reference and could rewrite it; the
    // complaint then quotes what was typed.
    const std::string given = text;
    // The second half catches numbers that are decimal but too large: 3000000000 does not fit 32
    // bits, from_chars reports it as out of range, and the value is refused.
    if (Decimal().test(text).empty() && std::from_chars(text.data(), text.data() + text.size(), level).ec == std::errc())
        return "";
    return "expected a level in dBm or none, got " + given;
}

// No level is marked Required() here, not even --min, because the limits file may supply it and
// the parser cannot know that. The row for "check" has a prepare step, which runs once the command
// line has been parsed.
void CheckOptions(cli::Command command, Arguments *arguments)
{
    LevelOption(command, "--min", &arguments->minDbm,
                "the lowest level either antenna may have, in dBm (required, unless the limits file gives it)");
    LevelOption(command, "--max", &arguments->maxDbm, "the highest level either antenna may have, in dBm");
    // Zero is allowed and means that both antennas must read the same. The lower bound keeps out
    // negative differences.
    command
        .OnInt64(
            "--max-imbalance", [arguments](std::int64_t delta) { arguments->maxImbalanceDb = delta; },
            "the largest difference between the antennas, in dB")
        .Transform(Decimal())
        .Within(std::int64_t{0}, std::int64_t{MaxImbalanceDb})
        .TypeName("DELTA");
    LevelOption(command, "--plausible-min", &arguments->plausibleMinDbm,
                "below this a value is not believed: INVALID (default " + std::to_string(PlausibleMinDbm) + ")");
    LevelOption(command, "--plausible-max", &arguments->plausibleMaxDbm,
                "above this a value is not believed: INVALID (default " + std::to_string(PlausibleMaxDbm) + ")");
    command.Text("--limits", &arguments->limits, "the limits in a JSON file; options given here override it")
        .TypeName("FILE");
    // One argument split at the comma into exactly two values, each checked by ReadingError:
    // "-48,none" gives -48 for antenna 0 and none for antenna 1.
    command
        .Texts("--readings", &arguments->readings,
               "judge the levels of antennas 0 and 1 (dBm or none) that a host of the library measured; the "
               "driver is still probed")
        .Values(',', 2)
        .Check({ReadingError, "LEVEL|none", ""})
        .TypeName("A,B");
    log::AddRecordOptions(command, &arguments->record);
}

void MonitorOptions(cli::Command command, Arguments *arguments)
{
    AntennaOption(command, arguments);
    // The range starts at 1, so 0 is a usage error and not another way to ask for an endless run.
    command
        .OnUnsigned(
            "--count", [arguments](unsigned count) { arguments->count = count; },
            "stop after N measurements (default: at Ctrl-C)")
        .Transform(Decimal())
        .Within(1u, MaxCount)
        .TypeName("N");
    command.Text("--csv", &arguments->csv, "also write the time and values to FILE, for plotting")
        .Check(NonEmpty())
        .TypeName("FILE");
}

void ConnectOptions(cli::Command command, Arguments *arguments)
{
    command.Text("NAME", &arguments->network, "the open network (SSID) to join, 1 to 32 bytes")
        .Required()
        .Check(NetworkName());
}

// Fills the `options` column for commands without any, since Run calls that pointer without
// testing it.
void NoOptions(cli::Command, Arguments *) {}

void LogOptions(cli::Command command, Arguments *arguments)
{
    log::AddLogCommands(command, &arguments->logging);
}

void ReportOptions(cli::Command command, Arguments *arguments)
{
    report::AddReportOptions(command, &arguments->report);
}

// Each row becomes a subcommand in Run. `usesLibrary` is true where a row leaves it out; "log" and
// "report" set it to false. The table has static storage, so Run may keep a pointer to the chosen
// row.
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
    // The first entry is known by its address, which is why the loop takes references: a copy
    // would never compare equal. It follows the colon after a space, the later ones follow a
    // semicolon, and the full stop comes after the loop.
    for (const ExitStatus &exit : ExitStatuses)
        footer += std::string(&exit == ExitStatuses ? " " : "; ") + std::to_string(exit.status) + " " + exit.meaning;
    return footer + ".";
}

// Builds the parser from the table, parses, and then runs the one chosen command with the library
// opened if it needs it. The result is the program's exit status.
int Run(int argc, char **argv)
{
    cli::Program program("quentar: measure the antennas of the Atheros adapter and connect the wireless interface",
                         "quentar", "quentar " QUENTAR_VERSION, Footer());
    cli::Command top = program.Top();
    bool json = false;
    top.Flag("--json", &json, "write one JSON object per result on standard output, and nothing else there");
    HostOptions host;
    AddHostOptions(top, &host);

    // All subcommands write into this one object through pointers set before parsing, so it has to
    // outlive Parse.
    Arguments arguments;
    const Command *chosen = nullptr;
    for (const Command &command : Commands) {
        cli::Command sub = top.Sub(command.name, command.summary);
        command.options(sub, &arguments);
        // Called for the subcommand on the command line. It notes the row and runs its prepare
        // step, if there is one; an empty string accepts the arguments, anything else is the
        // complaint.
        sub.OnChosen([&chosen, &command, &arguments] {
            chosen = &command;
            std::string why;
            return command.prepare != nullptr && !command.prepare(&arguments, &why) ? why : std::string();
        });
    }
    const cli::Parsed parsed = program.Parse(argc, argv);
    if (!parsed.run) {
        // No complaint means that the parser itself completed the request, as for help. Flushing
        // here brings out a failed write, such as a full disk, while errno still tells the cause.
        if (parsed.complaint.empty()) {
            if (!std::cout.flush())
                NoteWriteFailure("standard output", errno);
        } else {
            // Complaint and help go to standard error, so a sequencer that reads standard output
            // finds no stray text there.
            Complain(parsed.complaint);
            Write(stderr, parsed.help);
        }
        return parsed.status;
    }

    Context context;
    context.json = json;
    // Progress is meant for a person watching: it is off with --json and when standard error goes
    // to a file or a pipe.
    context.progress = !json && IsTerminal(stderr);
    // `chosen` is used without a null test, so Parse may report `run` only after a subcommand was
    // chosen. Returning before OpenLibrary lets the log and the report work on a machine where the
    // library cannot be loaded.
    if (!chosen->usesLibrary)
        return chosen->run(context, arguments);
    std::string why;
    // The two failures keep separate exit statuses, so a caller can tell wrong options from a
    // library that did not load.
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
    // Run's locals, the context with the library among them, are destroyed before Finish receives
    // the status.
    return Finish(Run(argc, argv));
}

} // namespace

} // namespace station

int main(int argc, char **argv)
{
    return station::Main(argc, argv);
}
