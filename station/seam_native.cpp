// The station program on the simulated machine: libquentar.so, linked, on the machine that
// --scenario, QUENTAR_SIM_SCENARIO or the default laptop describes.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "station/arguments.h"
#include "station/seam.h"
#include "sim/native/sim.h"
#include "sim/native/environment_machine.h"
#include "sim/native/scenario.h"

namespace station {

namespace {

// The program reads no call log; a long monitor run must not grow it without end.
constexpr std::size_t CallLogLength = 4096;

} // namespace

void AddHostOptions(cli::Command app, HostOptions *options)
{
    app.Text("--scenario", &options->scenario,
             "the simulated machine, a scenario file (default: $QUENTAR_SIM_SCENARIO, else the default laptop)")
        .Check(NonEmpty())
        .TypeName("FILE");
    app.Flag("--trace", &options->trace, "show the library's debugger output on standard error");
}

Opened OpenLibrary(const HostOptions &options, Library *library, std::string *why)
{
    const std::string file = options.scenario.empty() ? sim::ScenarioFromEnvironment() : options.scenario;
    const bool loaded = file.empty() ? sim::LoadScenario(sim::DefaultScenarioText, sim::DefaultScenarioOrigin, why)
                                     : sim::LoadScenarioFile(file, why);
    if (!loaded)
        return Opened::BadUsage;
    bool real = true;
    if (!sim::RealTimeFromEnvironment(&real, why))
        return Opened::BadUsage;
    sim::UseRealTime(real);
    sim::EchoText(true, options.trace);
    sim::KeepLatestCalls(CallLogLength);
    library->GetAntRSSI = GetAntRSSI;
    library->Wlan_Connect = Wlan_Connect;
    library->Wlan_Disconnect = Wlan_Disconnect;
    library->version = QUENTAR_VERSION; // libquentar.so carries no file version: the build's own
    return Opened::Ready;
}

void OpenClosedStandardStreams()
{
    for (const int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free descriptor is this one, as the lower ones are open by now.
        const int opened = open("/dev/null", descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != descriptor) {
            dup2(opened, descriptor);
            close(opened);
        }
    }
}

double NowSeconds()
{
    return static_cast<double>(sim::NowMs()) / 1000.0;
}

bool IsTerminal(std::FILE *stream)
{
    return isatty(fileno(stream)) != 0;
}

StdoutToStderr::StdoutToStderr()
{
    std::fflush(stdout);
    saved_ = dup(STDOUT_FILENO);
    dup2(STDERR_FILENO, STDOUT_FILENO);
}

StdoutToStderr::~StdoutToStderr()
{
    std::fflush(stdout);
    if (saved_ >= 0) {
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
    }
}

} // namespace station
