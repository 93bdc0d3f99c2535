// What the library would find, without measuring: the listed devices of vendor 0x168C, the one that
// discovery would open, and the wireless interfaces. Discovery's own operations do the work, so
// the answer follows the library's rules; on Windows the calls go to the system.
#ifndef QUENTAR_TOOLS_STATUS_H
#define QUENTAR_TOOLS_STATUS_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace station {

struct ListedDevice {
    std::string name;
    std::uint16_t deviceId = 0;
    bool supported = false;
    bool chosen = false;
    bool opens = false;
};

struct InterfaceReport {
    std::string guid;
    std::string description;
    std::int32_t state = 0;
};

struct StatusReport {
    bool deviceListRead = false;
    std::vector<ListedDevice> devices;
    std::optional<std::size_t> chosen; // index into devices of the one discovery opens
    std::vector<InterfaceReport> interfaces;
    std::optional<std::uint32_t> wlanError; // the service could not be asked
};

StatusReport Survey();
// The devices and the adapter discovery opens, without asking the wireless LAN service.
StatusReport SurveyAdapter();

// "connected", ..., or "unknown(N)".
std::string StateName(std::int32_t state);

} // namespace station

#endif
