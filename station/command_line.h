// The station program's command line: its commands, options, rules for values, help and parse.
// CLI11 does the work behind these few calls, in command_line.cpp alone: its header costs some ten
// seconds of compiling in every file that includes it.
#ifndef QUENTAR_STATION_COMMAND_LINE_H
#define QUENTAR_STATION_COMMAND_LINE_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace CLI {
class App;
class Option;
} // namespace CLI

namespace station::cli {

// A rule a value follows: it gives "" for a good value (which it may rewrite, as a transform), else
// why not. `description` and `name` are what the help shows of it.
struct Rule {
    std::function<std::string(std::string &)> test;
    std::string description;
    std::string name;
};

class Option {
public:
    explicit Option(CLI::Option *option) : option_(option) {}
    Option &Check(const Rule &rule);     // the value is tested, not changed
    Option &Transform(const Rule &rule); // the value is tested and may be rewritten
    Option &OneOf(const std::vector<std::string> &values);
    // The bounds' type is the value's, which the help names ("INT", "UINT").
    Option &Within(std::int64_t low, std::int64_t high);
    Option &Within(unsigned low, unsigned high);
    Option &Within(unsigned long low, unsigned long high); // std::size_t, where it is not unsigned
    Option &TypeName(const std::string &name);
    Option &Required();
    // `count` values, given as one argument separated by `delimiter`.
    Option &Values(char delimiter, int count);

private:
    CLI::Option *option_;
};

class Command {
public:
    explicit Command(CLI::App *app) : app_(app) {}
    Option Text(const std::string &name, std::string *value, const std::string &help);
    Option Texts(const std::string &name, std::vector<std::string> *values, const std::string &help);
    Option Count(const std::string &name, std::size_t *value, const std::string &help);
    Option Flag(const std::string &name, bool *value, const std::string &help);
    // Options whose value is handed to `given` only when the option is given.
    Option OnText(const std::string &name, std::function<void(const std::string &)> given, const std::string &help);
    Option OnInt32(const std::string &name, std::function<void(std::int32_t)> given, const std::string &help);
    Option OnInt64(const std::string &name, std::function<void(std::int64_t)> given, const std::string &help);
    Option OnUnsigned(const std::string &name, std::function<void(unsigned)> given, const std::string &help);
    // A command under this one; its parent's options may follow it. An empty summary hides it.
    Command Sub(const std::string &name, const std::string &summary);
    void RequireSub();
    // Runs when the command was chosen, after its options were read; a reason it gives refuses the
    // command line.
    void OnChosen(std::function<std::string()> chosen);

private:
    CLI::App *app_;
};

// What reading the command line came to.
struct Parsed {
    bool run = false; // the command line is good and a command is to run
    int status = 0;   // otherwise the status to exit with
    // For bad usage: one line for standard error, and the help to follow it there. Empty after the help
    // or the version, which went to standard output (std::cout) with errno cleared before.
    std::string complaint;
    std::string help;
};

// The whole program: its own options and commands, read from the command line.
class Program {
public:
    Program(const std::string &description, const std::string &name, const std::string &version,
            const std::string &footer);
    ~Program();
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

    Command Top();
    Parsed Parse(int argc, char **argv);

private:
    std::unique_ptr<CLI::App> app_;
};

} // namespace station::cli

#endif
