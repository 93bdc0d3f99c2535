/*
 * Builds device names from a running counter alone, with no stored state, so the same size gives
 * the same names each time. One function takes names until the next would overrun the byte budget,
 * and the other joins names into list form, adding the same NULs that the budget counted.
 */
#include "bench/device_names.h"

#include <cstdio>

namespace bench {

namespace {

// The i-th name. Among them, now and then, another Atheros device and the same vendor's other
// devices, whose names share most of a supported pattern.
std::string NameAt(unsigned i)
{
    char name[192];
    // The product wraps modulo 2^32, and as the factor is odd, different i give different a:
    // scattered digits that still repeat from run to run.
    const unsigned a = i * 2654435761u;
    // Nine kinds take turns, so i / 9 + 1 counts without gaps: i = 0 and 9 give HarddiskVolume1
    // and 2, i = 7 and 16 give COM1 and COM2.
    switch (i % 9) {
    case 0:
        std::snprintf(name, sizeof name, "HarddiskVolume%u", i / 9 + 1);
        break;
    case 1:
        std::snprintf(name, sizeof name,
                      "PCI#VEN_8086&DEV_%04X&SUBSYS_%08X&REV_%02X#3&11583659&0&%02X#{ad498944-762f-11d0-8dcb-00c04fc3358c}",
                      a >> 16, a, i % 256, (i * 8) % 256);
        break;
    case 2:
        std::snprintf(name, sizeof name, "USB#VID_%04X&PID_%04X#%08X#{a5dcbf10-6530-11d2-901f-00c04fb951ed}", a >> 20,
                      a & 0xFFFF, a);
        break;
    case 3:
        std::snprintf(name, sizeof name,
                      "STORAGE#Volume#{%08x-%04x-11ee-a1b2-806e6f6e6963}#%016X#{53f5630d-b6bf-11d0-94f2-00a0c91efb8b}", a,
                      i & 0xFFFF, i * 0x100000u);
        break;
    case 4:
        std::snprintf(name, sizeof name,
                      "SWD#MMDEVAPI#{0.0.%u.00000000}.{%08x-1d2c-4f3e-9a8b-%012x}#{e6327cad-dcec-4949-ae8a-991e976a79d2}",
                      i % 2, a, i);
        break;
    case 5:
        std::snprintf(name, sizeof name, "ACPI#PNP0C0A#%u#{72631e54-78a4-11d0-bcf7-00aa00b7b32a}", i);
        break;
    // Device numbers stay within 0x0030 to 0x003F (i = 6 gives 0x0036), clear of the 0x001C,
    // 0x002A and 0x002B that the benchmarks list as adapters.
    case 6:
        // The same vendor, devices the library does not serve.
        std::snprintf(name, sizeof name,
                      "PCI#VEN_168C&DEV_%04X&SUBSYS_%08X&REV_01#4&2b8e0c1f&0&00E1#{ad498944-762f-11d0-8dcb-00c04fc3358c}",
                      0x0030 + i % 16, a);
        break;
    case 7:
        std::snprintf(name, sizeof name, "COM%u", i / 9 + 1);
        break;
    default:
        std::snprintf(name, sizeof name, "Global\\{%08x-8f2b-4b21-9d3c-%012x}", a, i);
        break;
    }
    return name;
}

} // namespace

std::vector<std::string> OtherDeviceNames(std::size_t bytes)
{
    std::vector<std::string> names;
    std::size_t used = 1; // the closing NUL
    for (unsigned i = 0;; ++i) {
        std::string name = NameAt(i);
        // The first name that does not fit ends the list, even if a later one would. 17 bytes hold
        // just HarddiskVolume1 (15 characters, its NUL, the closing NUL); 16 give no names.
        if (used + name.size() + 1 > bytes)
            return names;
        used += name.size() + 1;
        names.push_back(std::move(name));
    }
}

std::string ListBytes(const std::vector<std::string> &names)
{
    std::string bytes;
    for (const std::string &name : names) {
        bytes += name;
        bytes += '\0';
    }
    bytes += '\0';
    return bytes;
}

} // namespace bench
