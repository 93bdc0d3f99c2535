// Any words in the argument slots of the connection handlers: no crash, no read beyond a slot, and
// nothing left open or unreleased.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "sim/native/sim.h"
#include "src/wlan/command.h"

namespace {

constexpr int Slots = 5;
constexpr std::size_t SlotSize = 128;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    sim::Reset();
    sim::Scenario scenario;
    sim::InterfaceSpec wireless;
    wireless.guid = sim::GuidFrom("6c2d4f8a-1b3e-4c5d-9e7f-0a1b2c3d4e5f");
    wireless.states = {wlan_interface_state_associating, wlan_interface_state_connected};
    scenario.interfaces.push_back(wireless);
    scenario.networksInRange = {"QUENTAR-TEST"};
    sim::LoadWlanScenario(scenario);

    // The input is split at NULs into up to five words, each cut to a slot.
    static char slots[Slots][SlotSize];
    char *argv[Slots];
    std::size_t at = 0;
    for (int i = 0; i < Slots; ++i) {
        std::size_t length = 0;
        while (at < size && data[at] != 0 && length < SlotSize - 1)
            slots[i][length++] = static_cast<char>(data[at++]);
        slots[i][length] = '\0';
        while (at < size && data[at] != 0)
            ++at;
        ++at;
        argv[i] = slots[i];
    }
    const int argc = size == 0 ? 0 : data[0] % 7;

    quentar::Discover(argc, argv);
    quentar::QueryInterface(argc, argv);
    quentar::Disconnect(argc, argv);
    quentar::EnumInterface(argc, argv);

    const sim::Accounting account = sim::WlanAccount();
    if (account.handlesOpen != 0 || account.memoryOutstanding != 0 || account.badReleases != 0 ||
        sim::RpcStringsOutstanding() != 0)
        std::abort();
    return 0;
}
