// The kernel side of the simulated machine, shared by its files.
#ifndef QUENTAR_SIM_KERNEL_STATE_H
#define QUENTAR_SIM_KERNEL_STATE_H

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sim/native/machine.h"

namespace sim::detail {

struct ListedDevice {
    std::string name;
    std::optional<int> adapterId;
};

struct KernelState {
    std::vector<Adapter> adapters;
    std::vector<ListedDevice> devices;
    std::optional<std::string> rawDeviceList;
    bool failDeviceList = false;
    std::map<void *, int> open; // adapter handle -> adapter id
    std::uintptr_t nextHandle = 0x100;
    std::size_t badCloses = 0;
};

KernelState &Kernel();
void ResetKernel();

void ResetWlanService();
void ResetRpc();

} // namespace sim::detail

#endif
