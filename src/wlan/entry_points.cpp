#include <cstring>

#include "src/module/buffers.h"
#include "src/module/heap_array.h"
#include "quentar.h"
#include "src/wlan/command.h"

namespace quentar {

namespace {

constexpr int SlotCount = 5;
constexpr std::size_t SlotSize = 128;
constexpr std::size_t NetworkNameSize = 40;
constexpr std::size_t NetworkNameMax = 32;
constexpr int ConnectAttempts = 3;
constexpr DWORD PauseAfterRequest = 1000;

// The command words go into argv[0] before every handler call although no handler reads them:
// the handlers keep the convention of commands on a command line, and argv[0] names the command.
constexpr char EnumInterfaceWord[] = "EnumInterface";
constexpr char QueryInterfaceWord[] = "QueryInterface";
constexpr char DiscoverWord[] = "Discover";
constexpr char InfrastructureWord[] = "i";
constexpr char UnsecureWord[] = "u";

// The argument vector: five slots, reused for every handler call of one entry-point call.
struct ArgumentSlots {
    unique_heap_array<char> slots[SlotCount];
    char *argv[SlotCount] = {};

    bool Obtain()
    {
        for (int i = 0; i < SlotCount; ++i) {
            slots[i].reset(NewArray<char>(SlotSize));
            if (!slots[i])
                return false;
            argv[i] = slots[i].get();
        }
        return true;
    }

    void Put(int slot, const char *text)
    {
        const std::size_t length = strnlen(text, SlotSize - 1);
        std::memcpy(argv[slot], text, length);
        argv[slot][length] = '\0';
    }
};

int ConnectToNetwork(const char *name)
{
    if (name == nullptr)
        return 0;
    char networkName[NetworkNameSize];
    std::memset(networkName, 0, sizeof networkName);
    ArgumentSlots args;
    if (!args.Obtain())
        return 0;

    args.Put(0, EnumInterfaceWord);
    EnumInterface(1, args.argv);
    std::strncpy(networkName, name, NetworkNameMax);

    for (int attempt = 0; attempt < ConnectAttempts; ++attempt) {
        args.Put(0, QueryInterfaceWord);
        args.Put(1, CurrentInterfaceGuid);
        const StatusCode status = QueryInterface(2, args.argv);
        // Spelt so on purpose: hosts search their captured output for this very line.
        platform::Print("Iscconect AP return value: %d\n", static_cast<int>(status));
        if (status == ERROR_SUCCESS)
            return 1;

        args.Put(0, DiscoverWord);
        args.Put(1, CurrentInterfaceGuid);
        args.Put(2, networkName);
        args.Put(3, InfrastructureWord);
        args.Put(4, UnsecureWord);
        Discover(5, args.argv);
        Sleep(PauseAfterRequest);
    }
    return 0;
}

int DisconnectInterface()
{
    ArgumentSlots args;
    if (!args.Obtain())
        return 1;
    args.Put(0, EnumInterfaceWord);
    EnumInterface(1, args.argv);
    args.Put(1, CurrentInterfaceGuid);
    Disconnect(2, args.argv);
    return 1;
}

} // namespace

} // namespace quentar

extern "C" int QUENTAR_CALL Wlan_Connect(const char *name)
{
    return quentar::ConnectToNetwork(name);
}

extern "C" int QUENTAR_CALL Wlan_Disconnect(void)
{
    return quentar::DisconnectInterface();
}
