/*
 * Passes each declared command, option and rule on to one CLI11 app and turns the result of its
 * parse into a Parsed. Program owns the app; Command and Option are light handles that point into
 * it, so they may be copied but must not be used after the Program is gone. Everything has to be
 * declared before Parse, which fills the bound variables and runs the callbacks of the chosen
 * command.
 */
#include "station/command_line.h"

#include <cerrno>

#include <CLI/CLI.hpp>

#include "station/exit_status.h"

namespace station::cli {

namespace {

CLI::Validator ValidatorOf(const Rule &rule)
{
    return CLI::Validator(rule.test, rule.description, rule.name);
}

} // namespace

Option &Option::Check(const Rule &rule)
{
    option_->check(ValidatorOf(rule));
    return *this;
}

Option &Option::Transform(const Rule &rule)
{
    option_->transform(ValidatorOf(rule));
    return *this;
}

Option &Option::OneOf(const std::vector<std::string> &values)
{
    option_->check(CLI::IsMember(values));
    return *this;
}

Option &Option::Within(std::int64_t low, std::int64_t high)
{
    option_->check(CLI::Range(low, high));
    return *this;
}

Option &Option::Within(unsigned low, unsigned high)
{
    option_->check(CLI::Range(low, high));
    return *this;
}

Option &Option::Within(unsigned long low, unsigned long high)
{
    option_->check(CLI::Range(low, high));
    return *this;
}

Option &Option::TypeName(const std::string &name)
{
    option_->type_name(name);
    return *this;
}

Option &Option::Required()
{
    option_->required();
    return *this;
}

Option &Option::Values(char delimiter, int count)
{
    option_->delimiter(delimiter)->expected(count);
    return *this;
}

// CLI11 keeps a reference to the variable, so `value` must live until Parse has returned. What it
// holds beforehand stays as the default when the option is not given.
Option Command::Text(const std::string &name, std::string *value, const std::string &help)
{
    return Option(app_->add_option(name, *value, help));
}

Option Command::Texts(const std::string &name, std::vector<std::string> *values, const std::string &help)
{
    return Option(app_->add_option(name, *values, help));
}

Option Command::Count(const std::string &name, std::size_t *value, const std::string &help)
{
    return Option(app_->add_option(name, *value, help));
}

Option Command::Flag(const std::string &name, bool *value, const std::string &help)
{
    return Option(app_->add_flag(name, *value, help));
}

Option Command::OnText(const std::string &name, std::function<void(const std::string &)> given,
                       const std::string &help)
{
    return Option(app_->add_option_function<std::string>(name, std::move(given), help));
}

// The text is converted before `given` is called: 3000000000 does not fit the type and is refused
// as bad usage, without a call.
Option Command::OnInt32(const std::string &name, std::function<void(std::int32_t)> given, const std::string &help)
{
    return Option(app_->add_option_function<std::int32_t>(name, std::move(given), help));
}

Option Command::OnInt64(const std::string &name, std::function<void(std::int64_t)> given, const std::string &help)
{
    return Option(app_->add_option_function<std::int64_t>(name, std::move(given), help));
}

Option Command::OnUnsigned(const std::string &name, std::function<void(unsigned)> given, const std::string &help)
{
    return Option(app_->add_option_function<unsigned>(name, std::move(given), help));
}

Command Command::Sub(const std::string &name, const std::string &summary)
{
    CLI::App *sub = app_->add_subcommand(name, summary);
    // An option this command does not know is offered to its parent, so it may stand after the
    // command's name.
    sub->fallthrough();
    if (summary.empty())
        sub->group("");
    return Command(sub);
}

void Command::RequireSub()
{
    app_->require_subcommand(1);
}

void Command::OnChosen(std::function<std::string()> chosen)
{
    // The app's pointer is captured, not `this`: the Command handle may be gone by the time the
    // parse runs the callback.
    CLI::App *app = app_;
    app_->callback([app, chosen] {
        if (const std::string why = chosen(); !why.empty())
            throw CLI::ValidationError(app->get_name(), why);
    });
}

Program::Program(const std::string &description, const std::string &name, const std::string &version,
                 const std::string &footer)
    : app_(std::make_unique<CLI::App>(description, name))
{
    app_->set_version_flag("--version", version, "print the version and exit");
    app_->require_subcommand(1);
    app_->footer(footer);
}

// Defined here because deleting the app needs the full CLI::App type, which the header only
// declares.
Program::~Program() = default;

Command Program::Top()
{
    return Command(app_.get());
}

Parsed Program::Parse(int argc, char **argv)
{
    Parsed outcome;
    try {
        // The OnChosen callbacks run inside this call, so a refusal by one of them also arrives at
        // the handlers below, and `run` stays false.
        app_->parse(argc, argv);
        outcome.run = true;
    } catch (const CLI::Success &done) {
        // CLI::Success is itself a ParseError, so its handler must stand first. Clearing errno
        // before exit() prints keeps an older error from being taken for one of this output.
        errno = 0;
        outcome.status = app_->exit(done);
    } catch (const CLI::ParseError &error) {
        const auto chosen = app_->get_subcommands();
        // CLI11 says only "A subcommand is required" of a misspelt command: name it.
        const std::vector<std::string> left = app_->remaining();
        // For `chek --json` the first word left over is "chek", which is named as the unknown
        // command. A leftover that begins with a dash is an option, so CLI11's own message is
        // kept.
        if (chosen.empty() && !left.empty() && left.front().rfind('-', 0) != 0)
            outcome.complaint = "unknown command '" + left.front() + "'";
        else
            outcome.complaint = error.what();
        outcome.help = chosen.empty() ? app_->help() : chosen.front()->help(app_->get_name());
        outcome.status = ExitUsage;
    }
    return outcome;
}

} // namespace station::cli
