/*
 * Gathers what the library would find on this machine, without measuring or connecting. The device
 * survey reads the library's device list, keeps the names that match the vendor's pattern, tries
 * to open each, and then marks the one discovery picks. The interface survey asks the WLAN service
 * for its interfaces. Survey runs both into one report, and a failure in one does not stop the
 * other; SurveyAdapter runs the first alone.
 */
#include "status.h"

#include <cstring>

#include "adapter/discovery.h"
#include "adapter/handles.h"
#include "adapter/supported_devices.h"
#include "frame/buffers.h"
#include "wlan/command.h"
#include "wlan/interface_state_names.h"
#include "wlan/wlan_handles.h"

namespace station {

namespace {

constexpr std::size_t DeviceIdDigits = 4;

// Upper case only: a lower-case digit gives -1, and VendorDeviceId then rejects the name.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A name discovery would take for some device id of the vendor: the pattern of that id, whatever follows.
std::optional<std::uint16_t> VendorDeviceId(const std::string &name)
{
    // The pattern for id 0 serves only for its length and for the part before its four final
    // digits, which is the same for each id.
    char pattern[32];
    const std::size_t length = static_cast<std::size_t>(quentar::NamePattern(0, pattern));
    const std::size_t idAt = length - DeviceIdDigits;
    // The length is tested first, so the digit loop below stays inside the name.
    if (name.size() < length || name.compare(0, idAt, pattern, idAt) != 0)
        return std::nullopt;
    unsigned id = 0;
    for (std::size_t i = idAt; i < length; ++i) {
        const int digit = HexDigit(name[i]);
        if (digit < 0)
            return std::nullopt;
        // "002A" builds up as 0, 0, 2, 0x2A. Four digits fill 16 bits at most, so the cast below
        // loses nothing.
        id = id << 4 | static_cast<unsigned>(digit);
    }
    return static_cast<std::uint16_t>(id);
}

bool Supported(std::uint16_t deviceId)
{
    for (const quentar::SupportedDevice &supported : quentar::SupportedDeviceIds) {
        if (supported.deviceId == deviceId)
            return true;
    }
    return false;
}

void SurveyDevices(StatusReport *report)
{
    report->deviceListRead = quentar::ListDevices();
    if (!report->deviceListRead)
        return;
    std::vector<std::string> names;
    // The list is a run of null-terminated names closed by an empty one. The names are copied out
    // before any device is opened.
    const std::size_t size = sizeof quentar::DosDeviceList;
    for (std::size_t offset = 0; offset < size && quentar::DosDeviceList[offset] != '\0';) {
        const std::size_t length = strnlen(quentar::DosDeviceList + offset, size - offset);
        // No terminator before the buffer's end means a name cut short, which is dropped.
        if (length == size - offset)
            break;
        names.emplace_back(quentar::DosDeviceList + offset, length);
        offset += length + 1;
    }
    for (const std::string &name : names) {
        const std::optional<std::uint16_t> id = VendorDeviceId(name);
        if (!id)
            continue;
        ListedDevice device;
        device.name = name;
        device.deviceId = *id;
        device.supported = Supported(*id);
        // Closes at the end of each turn, so no device is still held from here when FindAdapter
        // opens one below.
        quentar::unique_adapter_handle opened(quentar::OpenListedDevice(name.c_str(), name.size()));
        device.opens = static_cast<bool>(opened);
        report->devices.push_back(device);
    }

    quentar::unique_adapter_handle adapter;
    const std::int32_t index = quentar::FindAdapter(adapter.put());
    // Must come before index is used on the table.
    if (index == quentar::NoAdapter)
        return;
    // Discovery takes the first listed name of the winning id that opens.
    for (std::size_t i = 0; i < report->devices.size(); ++i) {
        ListedDevice &device = report->devices[i];
        if (device.deviceId == quentar::SupportedDeviceIds[index].deviceId && device.opens) {
            device.chosen = true;
            report->chosen = i;
            return;
        }
    }
}

// Stops at the terminator or after room characters, so an unterminated array is not overrun. Each
// unit outside ASCII becomes a question mark.
std::string Narrow(const WCHAR *text, std::size_t room)
{
    std::string narrow;
    for (std::size_t i = 0; i < room && text[i] != 0; ++i)
        narrow += text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
    return narrow;
}

void SurveyInterfaces(StatusReport *report)
{
    quentar::unique_wlan_client client;
    // A status other than zero is an error; it is kept in the report and the interface list stays
    // empty.
    if (const quentar::StatusCode status = quentar::OpenClientHandle(client.put())) {
        report->wlanError = status;
        return;
    }
    quentar::unique_wlan_memory<WLAN_INTERFACE_INFO_LIST> list;
    if (const DWORD status = WlanEnumInterfaces(client.get(), nullptr, list.put())) {
        report->wlanError = status;
        return;
    }
    if (!list)
        return;
    const WLAN_INTERFACE_INFO *entries = list.get()->InterfaceInfo;
    for (DWORD i = 0; i < list.get()->dwNumberOfItems; ++i) {
        InterfaceReport entry;
        // A copy, because UuidToStringA takes a pointer to a non-const UUID and the entries are
        // const.
        GUID guid = entries[i].InterfaceGuid;
        quentar::unique_rpc_string text;
        // If the conversion fails, the interface is still reported, without its GUID text.
        if (UuidToStringA(&guid, text.put()) == RPC_S_OK && text)
            entry.guid = reinterpret_cast<const char *>(text.get());
        // The room is counted in characters, not bytes, hence the division.
        entry.description = Narrow(entries[i].strInterfaceDescription,
                                   sizeof entries[i].strInterfaceDescription / sizeof(WCHAR));
        entry.state = static_cast<std::int32_t>(entries[i].isState);
        report->interfaces.push_back(entry);
    }
}

} // namespace

StatusReport Survey()
{
    StatusReport report;
    SurveyDevices(&report);
    SurveyInterfaces(&report);
    return report;
}

StatusReport SurveyAdapter()
{
    StatusReport report;
    SurveyDevices(&report);
    return report;
}

std::string StateName(std::int32_t state)
{
    // A state without a name keeps its number in the text: 42 would give "unknown(42)".
    const char *name = quentar::NameOfInterfaceState(state);
    return name != nullptr ? name : "unknown(" + std::to_string(state) + ")";
}

} // namespace station
