// What the station log's tests share: the program run as a child with its output apart (safe from
// several threads at once), the databases' own clients, and the record fields a check was given.
#ifndef QUENTAR_TESTS_LOG_TEST_SUPPORT_H
#define QUENTAR_TESTS_LOG_TEST_SUPPORT_H

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace logtest {

using nlohmann::json;

struct Outcome {
    int status = -1; // exit status, or -signal
    std::string out;
    std::string err;
};

inline std::string ReadFile(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

inline void WriteFile(const std::string &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
}

inline const std::string &Scratch()
{
    static const std::string folder = [] {
        char pattern[] = "/tmp/quentar-log-XXXXXX";
        const char *made = mkdtemp(pattern);
        return std::string(made != nullptr ? made : "/tmp");
    }();
    return folder;
}

inline std::string Fresh(const std::string &name)
{
    static std::atomic<int> counter{0};
    return Scratch() + "/" + std::to_string(++counter) + "-" + name;
}

// Starts the program; the caller waits (or kills) with Finish.
inline pid_t Start(const std::vector<std::string> &arguments, const std::string &out, const std::string &err,
                   const std::vector<std::string> &environment = {})
{
    const pid_t child = fork();
    if (child == 0) {
        dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDOUT_FILENO);
        dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDERR_FILENO);
        unsetenv("QUENTAR_SIM_SCENARIO");
        unsetenv("QUENTAR_LOG");
        setenv("QUENTAR_SIM_CLOCK", "virtual", 1);
        for (const std::string &entry : environment) {
            const std::size_t equals = entry.find('=');
            setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
        }
        std::vector<char *> argv{const_cast<char *>(QUENTAR_TOOL)};
        for (const std::string &argument : arguments)
            argv.push_back(const_cast<char *>(argument.c_str()));
        argv.push_back(nullptr);
        execv(QUENTAR_TOOL, argv.data());
        _exit(127);
    }
    return child;
}

inline int Finish(pid_t child)
{
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return -1000;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

inline Outcome Quentar(const std::vector<std::string> &arguments, const std::vector<std::string> &environment = {})
{
    const std::string out = Fresh("out"), err = Fresh("err");
    Outcome run;
    run.status = Finish(Start(arguments, out, err, environment));
    run.out = ReadFile(out);
    run.err = ReadFile(err);
    std::remove(out.c_str());
    std::remove(err.c_str());
    return run;
}

// A command line's standard output (a database's own client).
inline std::string Shell(const std::string &command)
{
    std::string text;
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return text;
    char buffer[4096];
    for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        text.append(buffer, got);
    pclose(pipe);
    return text;
}

inline std::string Quoted(const std::string &text)
{
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

inline std::vector<json> Lines(const std::string &text)
{
    std::vector<json> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(json::parse(line, nullptr, false));
    return lines;
}

inline std::size_t LineCount(const std::string &text)
{
    std::size_t count = 0;
    for (const char c : text)
        count += c == '\n' ? 1 : 0;
    return count;
}

// The options of a check that sets every field of the record a person gives, and what each becomes.
struct GivenField {
    const char *option;
    const char *field;
    std::string value;
};

inline const std::vector<GivenField> &EveryGivenField()
{
    static const std::vector<GivenField> fields = {
        {"--serial", "serial", "SN-0001"},      {"--part", "part", "PN-77"},       {"--station", "station", "ST-3"},
        {"--line", "line", "L2"},               {"--operator", "operator", "Ada"}, {"--fixture", "fixture", "FX-9"},
        {"--cable", "cable", "CB-12"},          {"--purpose", "purpose", "golden"},
    };
    return fields;
}

inline std::vector<std::string> CheckWithEveryField(const std::string &target)
{
    std::vector<std::string> arguments{"--json", "check", "--min", "-70", "--max-imbalance", "10", "--log", target};
    for (const GivenField &field : EveryGivenField()) {
        arguments.push_back(field.option);
        arguments.push_back(field.value);
    }
    return arguments;
}

// Every field of the record that `check` above must leave, as `log show --json` gives it: the fields
// given, the measurement of the default laptop and the limits; times and versions by their form.
inline std::string EveryFieldFault(const json &record, const std::string &uuid)
{
    std::string fault;
    const auto expect = [&](const char *field, const json &expected) {
        if (!record.contains(field))
            fault += std::string("missing ") + field + "; ";
        else if (record[field] != expected)
            fault += std::string(field) + ": expected " + expected.dump() + ", got " + record[field].dump() + "; ";
    };
    expect("command", "log show");
    expect("uuid", uuid);
    for (const GivenField &field : EveryGivenField())
        expect(field.field, field.value);
    expect("attempt", 1);
    expect("program_version", QUENTAR_VERSION);
    expect("library_version", QUENTAR_VERSION);
    expect("adapter_device_id", 42);
    expect("adapter_name",
           "PCI#VEN_168C&DEV_002A&SUBSYS_3A6F1A3B&REV_01#4&2b8e0c1f&0&00E1#{ad498944-762f-11d0-8dcb-00c04fc3358c}");
    expect("antenna0_dbm", -57);
    expect("antenna1_dbm", -64);
    expect("imbalance_db", 7);
    expect("min_dbm", -70);
    expect("max_imbalance_db", 10);
    expect("verdict", "pass");
    expect("reasons", json::array());
    const std::string iso = "^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3}Z$";
    for (const char *time : {"start_utc", "end_utc"}) {
        if (!record.contains(time) || !record[time].is_string() || record[time].get<std::string>().size() != 24)
            fault += std::string(time) + ": not a UTC time with milliseconds; ";
    }
    if (fault.empty() && record["end_utc"].get<std::string>() < record["start_utc"].get<std::string>())
        fault += "end_utc before start_utc; ";
    if (!record.contains("utc_offset_min") || !record["utc_offset_min"].is_number_integer())
        fault += "utc_offset_min: not an integer; ";
    // Limits this check did not have are there, as null.
    for (const char *limit : {"max_dbm", "plausible_min_dbm", "plausible_max_dbm", "limits_file", "limits_sha256"})
        if (!record.contains(limit))
            fault += std::string("missing ") + limit + "; ";
    return fault;
}

// Values a record field must keep byte for byte.
struct ExactValue {
    const char *name;
    std::string value;
};

inline const std::vector<ExactValue> &ExactValues()
{
    static const std::vector<ExactValue> values = {
        {"quotes", "O'Brien \"the tester\"; DROP TABLE check_record; --"},
        {"newlines", "first line\nsecond\r\nthird,\"x\""},
        {"UTF-8", "Jürgen Øster 测试 🙂"},
        {"10 KB", std::string(10240, 'k') + "end"},
    };
    return values;
}

// Runs `processes` programs at once, each running `checks` checks one after another; true when every
// check exited 0. Each check's command line comes from `arguments`.
inline bool RunAtOnce(int processes, int checks, const std::vector<std::string> &arguments)
{
    std::vector<pid_t> workers;
    for (int p = 0; p < processes; ++p) {
        const pid_t worker = fork();
        if (worker == 0) {
            for (int c = 0; c < checks; ++c) {
                if (Finish(Start(arguments, "/dev/null", "/dev/null")) != 0)
                    _exit(1);
            }
            _exit(0);
        }
        workers.push_back(worker);
    }
    bool all = true;
    for (const pid_t worker : workers)
        all = Finish(worker) == 0 && all;
    return all;
}

} // namespace logtest

#endif
