/*
 * Declares the options of the report command and runs it. RunReport streams the log into an
 * Analysis, finishes it into one Report, and draws all output from that: first the page, then the
 * optional SVG files, then JSON Lines or a short text on standard output. The first step that
 * fails ends the run with a message on standard error and its own exit status, so files written
 * before it stay in place.
 */
#include "station/report/report_command.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "station/report/analysis.h"
#include "station/report/html_page.h"
#include "station/report/json_lines.h"
#include "station/log/log_commands.h"
#include "station/log/postgresql_store.h"
#include "station/report/log_source.h"

namespace station::report {

namespace {

// 0 and 1 are both successful runs that differ only in whether flags were raised; 73 and 74 follow
// the sysexits convention for output that cannot be created and for I/O errors.
constexpr int ExitNoFlag = 0;
constexpr int ExitFlagged = 1;
constexpr int ExitUsage = 64;
constexpr int ExitCantCreate = 73;
constexpr int ExitIoError = 74;
constexpr std::size_t MaxBaseline = 100000;

// The page goes to a file beside the target first, and takes its name only when whole, so that a
// failed write leaves an older report as it was.
bool WriteWhole(const std::string &path, const std::string &text, std::string *why)
{
    // The partial file sits in the target's own directory, so the rename stays within one file
    // system and can replace the old file in one step.
    const std::string partial = path + ".partial";
    {
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        if (!file) {
            *why = path + ": cannot write: " + std::strerror(errno);
            return false;
        }
        file.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Closing flushes the buffer, so a full disk may only show up now. The check must come
        // after the close, not just after the write.
        file.close();
        if (!file) {
            *why = path + ": cannot write: " + std::strerror(errno);
            std::remove(partial.c_str());
            return false;
        }
    }
    // The block above has ended, so the stream is closed before the file is renamed; Windows can
    // refuse to rename an open file.
    std::error_code error;
    std::filesystem::rename(partial, path, error);
    if (error) {
        *why = path + ": cannot write: " + error.message();
        std::remove(partial.c_str());
        return false;
    }
    return true;
}

int Refused(const std::string &why, int status)
{
    std::fprintf(stderr, "quentar: report: %s\n", why.c_str());
    return status;
}


} // namespace

void AddReportOptions(cli::Command command, ReportArguments *arguments)
{
    // The options keep pointers into `arguments`, which must therefore outlive the parsing of the
    // command line.
    command.Text("--log", &arguments->log, "the log: an SQLite file or a postgresql:// connection string "
                                           "(default: $QUENTAR_LOG)")
        .TypeName("SOURCE");
    const cli::Rule moment = log::UtcMoment("");
    // `field` is captured by value because the handler runs after this function has returned. An
    // option that is not given leaves its filter field empty.
    const auto filter = [&command](const char *name, std::optional<std::string> *field, const char *help) {
        return command.OnText(name, [field](const std::string &value) { *field = value; }, help);
    };
    filter("--since", &arguments->filter.since, "only checks started at or after this UTC time")
        .Check(moment)
        .TypeName("UTC");
    filter("--until", &arguments->filter.until, "only checks started before this UTC time")
        .Check(moment)
        .TypeName("UTC");
    filter("--station", &arguments->filter.station, "only this station's checks").TypeName("STATION");
    command.Text("--out", &arguments->out, "the page to write (default report.html)").TypeName("FILE");
    command.Text("--svg", &arguments->svgDir, "also write each chart as its own SVG file into DIR").TypeName("DIR");
    // Two is the lower bound because a single reading gives no spread: there is no step to a
    // neighbour and no sample deviation.
    command
        .Count("--baseline", &arguments->baseline,
               "production records of each series that set its centre and control limits (default 30)")
        .Within(std::size_t{2}, std::size_t{MaxBaseline})
        .TypeName("N");
}

int RunReport(bool json, const ReportArguments &arguments)
{
    std::string target = arguments.log;
    // The option wins over the environment. With neither, the target stays empty and goes to
    // ReadLog as it is.
    if (target.empty()) {
        const char *fromEnvironment = std::getenv("QUENTAR_LOG");
        target = fromEnvironment != nullptr ? fromEnvironment : "";
    }
    Analysis analysis(arguments.baseline);
    // The whole log is read before anything is written, so a read that fails leaves an earlier
    // page untouched.
    if (log::Status status = ReadLog(target, arguments.filter, [&analysis](const Record &r) { analysis.Add(r); });
        !status.ok())
        return Refused(status.why, status.exit);
    const Report report = analysis.Finish();

    // The page gets this display form and not `target`, since a connection string can carry a
    // password.
    std::string shown = log::Shown(target);
    if (shown.find("password") != std::string::npos) // a keyword=value string keeps it in the open
        shown = "the line's server";
    std::string why;
    if (!WriteWhole(arguments.out, Page(report, shown), &why))
        return Refused(why, ExitCantCreate);
    if (!arguments.svgDir.empty()) {
        std::error_code error;
        std::filesystem::create_directories(arguments.svgDir, error);
        if (error)
            return Refused(arguments.svgDir + ": cannot create: " + error.message(), ExitCantCreate);
        // The chart's name becomes the file name, so two charts with the same name would overwrite
        // each other.
        for (const Chart &chart : Charts(report))
            if (!WriteWhole((std::filesystem::path(arguments.svgDir) / (chart.name + ".svg")).string(), chart.svg,
                            &why))
                return Refused(why, ExitCantCreate);
    }
    if (json) {
        std::fputs(JsonLines(report).c_str(), stdout);
    } else {
        std::printf("%s: %ld records, %ld units, first-pass yield %s, %zu flag%s\n", arguments.out.c_str(),
                    report.records, report.line.units, Percent(report.line.firstPass, report.line.units).c_str(),
                    report.flags.size(), report.flags.size() == 1 ? "" : "s");
        for (const FlagReport &flag : report.flags)
            std::printf("FLAG %s: %s, first at %s (%s)\n", Label(flag.key).c_str(),
                        FactsOf(flag.attribution.cause).text, flag.firstTime.c_str(), FactsOf(flag.rule).id);
    }
    // Standard output is buffered, so a failed write may only surface at this flush. It is checked
    // before the flag status, so that lost output is not reported as a plain 0 or 1.
    if (std::fflush(stdout) != 0)
        return Refused("cannot write standard output", ExitIoError);
    return report.flags.empty() ? ExitNoFlag : ExitFlagged;
}

} // namespace station::report
