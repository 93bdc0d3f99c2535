/*
 * Opens the adapter through discovery, sends it the requests of its procedure and records every
 * answer in the report. An adapter whose procedure selects antennas gets a selection and then a
 * query for each selection value; another gets a single query. The order matters, because a query
 * is recorded under the selection sent just before it. The handle closes when ProbeDriver returns.
 */
#include "probe.h"

#include <cstring>

#include "adapter/discovery.h"
#include "adapter/driver_interface.h"
#include "adapter/handles.h"
#include "adapter/request_channel.h"
#include "measure/antenna_rssi.h"

namespace station {

namespace {

// The selection values of antennas 0 and 1, as the measurement sends them.
constexpr std::uint32_t SelectionValues[] = {1, 2};

ProbeRequest Query(HANDLE adapter, quentar::Procedure procedure, std::uint32_t selected)
{
    const quentar::SampleQuery query = quentar::SampleQueryOf(procedure);
    quentar::VENDOR_RX_STATS answer;
    // Zeroed so that a failed or short answer reads as 0 and not as leftover stack contents.
    std::memset(&answer, 0, sizeof answer);
    ProbeRequest request;
    request.oid = query.oid;
    request.selected = selected;
    request.expectedBytes = query.length;
    request.bytes = quentar::QueryOid(adapter, query.oid, &answer, query.length);
    // Any count but 0 is accepted, even one that differs from expectedBytes; the report keeps both
    // for comparison.
    request.accepted = request.bytes != 0;
    request.values.push_back(answer.dwRxLastFrameRssi00);
    // The second value lies in the full structure, so a shorter query yields one value only.
    if (query.length == sizeof answer)
        request.values.push_back(answer.dwRxLastFrameRssi01);
    return request;
}

} // namespace

// Query passes the query's length as the room in its local answer, so a longer one would overrun
// it.
static_assert(quentar::SampleQueryOf(quentar::Procedure::ByAntennaOid).length <= sizeof(quentar::VENDOR_RX_STATS) &&
                  quentar::SampleQueryOf(quentar::Procedure::BothChains).length <= sizeof(quentar::VENDOR_RX_STATS),
              "every sampled answer fits the probe's buffer");

ProbeReport ProbeDriver()
{
    ProbeReport report;
    quentar::unique_adapter_handle adapter;
    const std::int32_t index = quentar::FindAdapter(adapter.put());
    // Guards the table lookup below; the report then goes back without adapter or requests.
    if (index < 0 || index >= quentar::SupportedDeviceCount)
        return report;
    const quentar::SupportedDevice &device = quentar::SupportedDeviceIds[index];
    report.adapter = ProbedAdapter{device.deviceId, device.procedure};
    if (!quentar::SelectsAntenna(device.procedure)) {
        report.requests.push_back(Query(adapter.get(), device.procedure, 0));
        return report;
    }
    for (const std::uint32_t value : SelectionValues) {
        ProbeRequest selection;
        selection.selection = true;
        selection.oid = quentar::OID_VENDOR_ANTENNA_SELECT;
        selection.selected = value;
        selection.accepted = quentar::SelectAntenna(adapter.get(), value) != 0;
        report.requests.push_back(selection);
        // Sent even when the selection was refused, so the report shows both outcomes.
        report.requests.push_back(Query(adapter.get(), device.procedure, value));
    }
    return report;
}

} // namespace station
