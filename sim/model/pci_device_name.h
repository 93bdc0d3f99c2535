// The name under which the system lists a PCI network adapter among the MS-DOS devices, as the
// simulated machine and the Windows host list their adapters.
#ifndef QUENTAR_SIM_PCI_DEVICE_NAME_H
#define QUENTAR_SIM_PCI_DEVICE_NAME_H

#include <cstdint>
#include <cstdio>
#include <string>

namespace sim {

constexpr char DefaultPciInstance[] = "4&2b8e0c1f&0&00E1";
constexpr std::uint16_t AtherosVendorId = 0x168C;

inline std::string PciDeviceName(std::uint16_t deviceId, const std::string &instance = DefaultPciInstance,
                                 std::uint16_t vendorId = AtherosVendorId)
{
    char name[160];
    std::snprintf(name, sizeof name,
                  "PCI#VEN_%04X&DEV_%04X&SUBSYS_3A6F1A3B&REV_01#%s#{ad498944-762f-11d0-8dcb-00c04fc3358c}",
                  vendorId, deviceId, instance.c_str());
    return name;
}

} // namespace sim

#endif
