// The simulated adapter against the driver contract's table, the rows that the Windows host runs on
// the kernel-mode driver under Wine.
#include "tests/support/driver_contract_requests.h"
#include "sim/model/pci_device_name.h"
#include "tests/support/sim_test.h"

namespace {

namespace dc = driver_contract_cases;
namespace mc = measurement_cases;

// One row on an adapter of its own, opened as the library opens it.
dc::Outcome RunRow(const dc::DriverContractCase &row)
{
    sim::Reset();
    const int id = sim::AddAdapter(dc::DeviceId);
    sim::AdapterAt(id)
        .Answers(mc::OidAntennaRssi, {sim::Value(dc::UnselectedRssi)})
        .AnswersForAntenna(mc::OidAntennaRssi, 1, {sim::Value(dc::Selection1Rssi)})
        .AnswersForAntenna(mc::OidAntennaRssi, 2, {sim::Value(dc::Selection2Rssi)});
    sim::ListDevice(sim::PciDeviceName(dc::DeviceId), id);
    const HANDLE adapter = CreateFileA(("\\\\.\\" + sim::PciDeviceName(dc::DeviceId)).c_str(), GENERIC_READ,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_READONLY, nullptr);
    EXPECT_NE(adapter, INVALID_HANDLE_VALUE);

    const dc::Outcome outcome = dc::SendRequests(adapter, row);
    CloseHandle(adapter);
    return outcome;
}

TEST(DriverContract, EveryRow)
{
    for (const dc::DriverContractCase &row : dc::DriverContractCases) {
        SCOPED_TRACE(row.name);
        const dc::Outcome outcome = RunRow(row);
        if (row.set.sent) {
            EXPECT_EQ(outcome.setTaken != FALSE, row.setTaken) << "the set";
        }
        EXPECT_EQ(outcome.answered != FALSE, row.answered) << "the query";
        if (row.answered) {
            EXPECT_EQ(outcome.bytesReturned, row.bytesReturned) << "bytes returned";
            EXPECT_EQ(outcome.outputWord, row.outputWord) << "the output's first word";
        }
        EXPECT_TRUE(NothingOutstanding());
    }
}

} // namespace
