/*
 * Gathers a report on the listed adapters and, in the full survey, on the wireless interfaces as
 * well. Device names are copied into the report first, then each device is opened once to see
 * whether it can be, and last the library's own discovery decides which entry is marked as chosen.
 * The interface part needs nothing from the device part and records a failed service call as an
 * error code in the report.
 */
#include "station/status.h"


#include "src/adapter/discovery.h"
#include "src/adapter/handles.h"
#include "src/adapter/supported_devices.h"
#include "src/wlan/command.h"
#include "sim/model/interface_state_names.h"
#include "src/wlan/wlan_handles.h"

namespace station {

namespace {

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
    // The names are taken before anything is opened: discovery below lists the devices again.
    quentar::DeviceListCursor cursor;
    for (quentar::ListedName name; quentar::NextListedName(&cursor, &name);) {
        ListedDevice device;
        if (!quentar::VendorDeviceIdOf(name, &device.deviceId))
            continue;
        device.name.assign(name.text, name.length);
        device.supported = Supported(device.deviceId);
        report->devices.push_back(device);
    }
    for (ListedDevice &device : report->devices) {
        // The handle lasts for one pass only, so this survey holds no device open when discovery
        // tries them below.
        quentar::unique_adapter_handle opened(quentar::OpenListedDevice(device.name.c_str(), device.name.size()));
        device.opens = static_cast<bool>(opened);
    }

    quentar::unique_adapter_handle adapter;
    const std::int32_t index = quentar::FindAdapter(adapter.put());
    // Past this check the index is used as a subscript into SupportedDeviceIds.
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

// Stops at the terminator or after `room` characters, so an array filled to its end is not
// overrun. Each unit from 0x80 up becomes one '?', so a surrogate pair gives two.
std::string Narrow(const WCHAR *text, std::size_t room)
{
    std::string narrow;
    for (std::size_t i = 0; i < room && text[i] != 0; ++i)
        narrow += text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
    return narrow;
}

} // namespace

void SurveyInterfaces(StatusReport *report)
{
    quentar::unique_wlan_client client;
    if (const quentar::StatusCode status = quentar::OpenClientHandle(client.put())) {
        report->wlanError = status;
        return;
    }
    quentar::unique_wlan_memory<WLAN_INTERFACE_INFO_LIST> list;
    if (const DWORD status = WlanEnumInterfaces(client.get(), nullptr, list.put())) {
        report->wlanError = status;
        return;
    }
    // Success without a list leaves the interfaces empty and sets no error.
    if (!list)
        return;
    const WLAN_INTERFACE_INFO *entries = list.get()->InterfaceInfo;
    for (DWORD i = 0; i < list.get()->dwNumberOfItems; ++i) {
        InterfaceReport entry;
        // Copied because UuidToStringA takes a pointer to non-const; if the conversion fails, the
        // interface is still reported, without its GUID text.
        GUID guid = entries[i].InterfaceGuid;
        quentar::unique_rpc_string text;
        if (UuidToStringA(&guid, text.put()) == RPC_S_OK && text)
            entry.guid = reinterpret_cast<const char *>(text.get());
        entry.description = Narrow(entries[i].strInterfaceDescription,
                                   sizeof entries[i].strInterfaceDescription / sizeof(WCHAR));
        entry.state = static_cast<std::int32_t>(entries[i].isState);
        report->interfaces.push_back(entry);
    }
}

StatusReport SurveyAdapters()
{
    StatusReport report;
    SurveyDevices(&report);
    return report;
}

StatusReport Survey()
{
    StatusReport report;
    SurveyDevices(&report);
    SurveyInterfaces(&report);
    return report;
}

// A state without a name keeps its number: 42, if unnamed, gives "unknown(42)".
std::string StateName(std::int32_t state)
{
    const char *name = quentar::NameOfInterfaceState(state);
    return name != nullptr ? name : "unknown(" + std::to_string(state) + ")";
}

} // namespace station
