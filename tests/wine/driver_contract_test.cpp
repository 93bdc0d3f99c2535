// The kernel-mode driver against the driver contract's table, the rows that the native tests run
// on the simulated adapter. The host sends each row's requests itself, to an adapter started for it.
#include <windows.h>

#include <optional>
#include <string>

#include "tests/wine/adapters.h"
#include "sim/model/pci_device_name.h"
#include "tests/wine/report.h"
#include "tests/wine/suite.h"
#include "tests/support/driver_contract_requests.h"

namespace {

namespace dc = driver_contract_cases;
namespace mc = measurement_cases;

AdapterSpec ContractAdapter()
{
    AdapterSpec adapter{dc::DeviceId, sim::PciDeviceName(dc::DeviceId), false, {}};
    adapter.sequences.push_back({mc::OidAntennaRssi, 0, {ValueAnswer(dc::UnselectedRssi)}});
    adapter.sequences.push_back({mc::OidAntennaRssi, 1, {ValueAnswer(dc::Selection1Rssi)}});
    adapter.sequences.push_back({mc::OidAntennaRssi, 2, {ValueAnswer(dc::Selection2Rssi)}});
    return adapter;
}

std::optional<dc::Outcome> RunRow(const dc::DriverContractCase &row, std::string *why)
{
    RunningAdapters adapters;
    const AdapterSpec served = ContractAdapter();
    if (!adapters.Start({served}, why))
        return std::nullopt;
    const std::string path = "\\\\.\\" + served.dosName;
    const HANDLE adapter = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_READONLY, nullptr);
    if (adapter == INVALID_HANDLE_VALUE) {
        *why = "cannot open " + path;
        return std::nullopt;
    }
    const dc::Outcome outcome = dc::SendRequests(adapter, row);
    CloseHandle(adapter);
    return outcome;
}

} // namespace

void TestDriverContract()
{
    for (const dc::DriverContractCase &row : dc::DriverContractCases) {
        const std::string name = std::string("driver contract: ") + row.name;
        // The driver works on a copy of the caller's buffer in another process, so a pData that names
        // the wrong place in the caller's memory cannot be told from the right one here.
        const bool addressUnseen = row.set.sent && row.set.pData == dc::PData::PastData;
        Case c = addressUnseen ? Case(name, Case::PlatformGap) : Case(name);
        std::string why;
        const std::optional<dc::Outcome> outcome = RunRow(row, &why);
        if (!outcome) {
            c.Expect(false, "adapter", "started and open", why);
            continue;
        }
        if (row.set.sent)
            c.Equal("the set taken", row.setTaken, outcome->setTaken != FALSE);
        c.Equal("the query answered", row.answered, outcome->answered != FALSE);
        if (row.answered) {
            c.Equal("bytes returned", row.bytesReturned, outcome->bytesReturned);
            c.Hex("the output's first word", row.outputWord, outcome->outputWord);
        }
    }
}
