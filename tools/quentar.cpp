// quentar: the library on the simulated machine, from the command line.
//
//   quentar rssi              measure antenna 0 and antenna 1
//   quentar connect NAME      connect the wireless interface to the open network NAME
//   quentar disconnect        disconnect it
//
// The machine is a laptop with one Atheros 0x002A adapter and one wireless interface, in range of
// the open networks "QUENTAR-TEST" and "Production-Line-AP". Waits are real. --trace shows the
// library's debugger output on standard error.
#include <cstdio>
#include <cstring>

#include "quentar.h"
#include "sim.h"

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: quentar [--trace] rssi | connect NAME | disconnect\n");
    return 2;
}

int Rssi()
{
    for (unsigned short antenna = 0; antenna < 2; ++antenna) {
        int value = 0;
        GetAntRSSI(antenna, &value);
        std::printf("antenna %u: %d\n", antenna, value);
    }
    return 0;
}

int Connect(const char *name)
{
    const int connected = Wlan_Connect(name);
    std::printf("Wlan_Connect(\"%s\") = %d\n", name, connected);
    return connected == 1 ? 0 : 1;
}

int Disconnect()
{
    std::printf("Wlan_Disconnect() = %d\n", Wlan_Disconnect());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    bool trace = false;
    int first = 1;
    if (first < argc && std::strcmp(argv[first], "--trace") == 0) {
        trace = true;
        ++first;
    }
    if (first >= argc)
        return Usage();

    sim::LoadDefaultMachine();
    sim::UseRealTime(true);
    sim::EchoText(true, trace);

    const char *command = argv[first];
    const int operands = argc - first - 1;
    if (std::strcmp(command, "rssi") == 0 && operands == 0)
        return Rssi();
    if (std::strcmp(command, "connect") == 0 && operands == 1)
        return Connect(argv[first + 1]);
    if (std::strcmp(command, "disconnect") == 0 && operands == 0)
        return Disconnect();
    return Usage();
}
