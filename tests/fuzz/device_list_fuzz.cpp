// Any bytes the system may write as the MS-DOS device list: the walk stays inside the buffer, opens
// only names that begin with a supported pattern, and leaves nothing open.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "src/adapter/supported_devices.h"
#include "quentar.h"
#include "sim/native/sim.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    sim::Reset();
    // Names a fuzzed list may reach: one per supported device, each behind an adapter.
    for (const quentar::SupportedDevice &device : quentar::SupportedDeviceIds) {
        char name[32];
        std::snprintf(name, sizeof name, "PCI#VEN_168C&DEV_%04X", device.deviceId);
        sim::ListDevice(name, sim::AddAdapter(device.deviceId));
    }
    // An odd first byte fills the rest of the capacity with one unterminated name, so the walk
    // meets the end of the buffer.
    std::string list(reinterpret_cast<const char *>(data), size);
    constexpr std::size_t Capacity = 65535;
    if (size != 0 && data[0] % 2 == 1 && list.size() < Capacity)
        list.append(Capacity - list.size(), 'x');
    sim::SetRawDeviceList(list);

    int result = 0x5eed;
    if (GetAntRSSI(size % 2, &result) != 1 || sim::OpenHandles() != 0)
        std::abort();
    for (const sim::Call &call : sim::CallsOf(sim::Op::CreateFileA)) {
        if (call.text.compare(0, 21, "\\\\.\\PCI#VEN_168C&DEV_") != 0 || call.text.size() > 259)
            std::abort();
    }
    return 0;
}
