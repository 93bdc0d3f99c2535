// The driver probe: the adapter that discovery opens is asked, once, what a measurement would ask
// it (the antenna selection, the signal query of its procedure) without sampling or waiting, so
// that a driver which refuses or fails them is found before its values are believed.
#ifndef QUENTAR_TOOLS_PROBE_H
#define QUENTAR_TOOLS_PROBE_H

#include <cstdint>
#include <optional>
#include <vector>

#include "adapter/supported_devices.h"

namespace station {

struct ProbeRequest {
    bool selection = false;     // the antenna selection (a set); otherwise the signal query
    std::uint32_t oid = 0;      // what was set or queried
    std::uint32_t selected = 0; // the selection value sent, or the one in force for a query (0: none)
    bool accepted = false;
    std::uint32_t bytes = 0;         // queries: the count the driver reported (0 when it failed)
    std::uint32_t expectedBytes = 0; // queries: the size the measurement reads
    std::vector<std::int32_t> values; // queries: as received; both chains of the receive statistics
};

struct ProbedAdapter {
    std::uint16_t deviceId = 0;
    quentar::Procedure procedure = quentar::Procedure::BothChains;
};

struct ProbeReport {
    std::optional<ProbedAdapter> adapter; // none: no supported adapter opens
    std::vector<ProbeRequest> requests;
};

ProbeReport ProbeDriver();

} // namespace station

#endif
