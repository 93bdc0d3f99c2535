// Every faultable call of a measurement, made to fail and made to throw in turn: GetAntRSSI leaves
// nothing open or allocated, runs its measurement to the end once the adapter is open, and lets a
// thrown exception through to its caller with *result untouched.
#include <cstdint>
#include <string>

#include "tests/cases/measurement_cases.h"
#include "quentar.h"
#include "tests/support/sim_test.h"

namespace {

// Sweeps a fault over a whole measurement on several simulated machines. A clean run first counts
// the calls that can fail; then the measurement is repeated once per call and per kind of fault,
// each time on a freshly built machine. What is expected of each run is taken from the call log
// and the fault's recorded outcome. Marker is the value *result holds beforehand, so it shows
// whether anything was written.
constexpr int Marker = static_cast<int>(0xdeadbeef);

// The load function has to rebuild the machine from nothing, since it runs again after every
// reset.
struct Machine {
    const char *name;
    std::uint16_t deviceId; // of the adapter that opens; 0 when none does
    void (*load)();
};

const Machine Machines[] = {
    {"0x001C", 0x001C,
     [] {
         const int id = sim::AddAdapter(0x001C);
         sim::ListDevice(sim::PciDeviceName(0x001C), id);
         sim::AdapterAt(id)
             .AnswersForAntenna(measurement_cases::OidAntennaRssi, 2, {sim::Value(-50)})
             .AnswersForAntenna(measurement_cases::OidAntennaRssi, 1, {sim::Value(40)});
     }},
    {"0x002A", 0x002A,
     [] {
         const int id = sim::AddAdapter(0x002A);
         sim::ListDevice("C:");
         sim::ListDevice(sim::PciDeviceName(0x002A), id);
         sim::AdapterAt(id)
             .Answers(measurement_cases::Oid80211Rssi, {sim::Value(-58)})
             .RxStatsSamples({30, 31, 29}, {20, 21, 19});
     }},
    {"0x002B behind a name that does not open", 0x002B,
     [] {
         const int id = sim::AddAdapter(0x002B);
         sim::ListDevice(sim::PciDeviceName(0x002B, "4&dead&0&00E1"));
         sim::ListDevice(sim::PciDeviceName(0x002B), id);
         sim::AdapterAt(id)
             .Answers(measurement_cases::Oid80211Rssi, {sim::Value(-58)})
             .RxStatsSamples({30}, {20});
     }},
    {"the device list unreadable", 0,
     [] {
         sim::ListDevice(sim::PciDeviceName(0x002A), sim::AddAdapter(0x002A));
         sim::FailDeviceList();
     }},
};

const char *KindName(sim::Fault kind)
{
    return kind == sim::Fault::Fail ? "fail" : "throw";
}

// Decides from the log whether an open succeeded, as a failed one is logged with handle 0. The
// fault may hit the open itself, so the machine's deviceId alone cannot tell.
bool AdapterOpened()
{
    for (const sim::Call &call : sim::CallsOf(sim::Op::CreateFileA)) {
        if (call.handle != 0)
            return true;
    }
    return false;
}

class MeasurementFaultsTest : public SimTest {};

TEST_F(MeasurementFaultsTest, EveryFaultableCall)
{
    for (const Machine &machine : Machines) {
        sim::Reset();
        machine.load();
        int reference = Marker;
        GetAntRSSI(1, &reference);
        // This run serves only to count. A faulted run is identical to it up to call n, so each n
        // from 1 to this count is sure to be reached.
        const std::uint32_t faultable = sim::FaultableCalls();
        ASSERT_GT(faultable, 0u) << machine.name;

        for (const sim::Fault kind : {sim::Fault::Fail, sim::Fault::Throw}) {
            for (std::uint32_t n = 1; n <= faultable; ++n) {
                SCOPED_TRACE(std::string(machine.name) + ", " + KindName(kind) + " at call " + std::to_string(n) +
                             " of " + std::to_string(faultable));
                sim::Reset();
                machine.load();
                sim::InjectFault(n, kind);
                int result = Marker;
                int returned = 0;
                bool threw = false;

                try {
                    returned = GetAntRSSI(1, &result);
                } catch (const sim::InjectedFault &) {
                    threw = true;
                }

                const sim::FaultOutcome outcome = sim::LastFaultOutcome();
                ASSERT_NE(outcome, sim::FaultOutcome::Pending) << "the fault never went off";
                // Compared with what the fault actually did, not with the kind asked for, so an
                // injected throw that did not surface as an exception is judged like a failure.
                EXPECT_EQ(threw, outcome == sim::FaultOutcome::Thrown);
                EXPECT_TRUE(NothingOutstanding());
                // Holds after an exception as well: an opened adapter is closed exactly once on
                // every way out.
                EXPECT_EQ(sim::CountOf(sim::Op::CloseHandle), AdapterOpened() ? 1u : 0u);
                if (threw) {
                    EXPECT_EQ(result, Marker) << "expected *result untouched";
                    continue;
                }
                // The return value is 1 even when a call failed or no adapter was found; only
                // *result shows whether there was a measurement.
                EXPECT_EQ(returned, 1);
                if (AdapterOpened()) {
                    const measurement_cases::DeviceProcedure *procedure =
                        measurement_cases::ProcedureOf(machine.deviceId);
                    ASSERT_NE(procedure, nullptr) << "an adapter opened on a machine without one";
                    EXPECT_NE(result, Marker) << "expected a value written";
                    // Failed requests must not shorten the measurement: the waits still add up to
                    // the device's full total.
                    EXPECT_EQ(sim::TotalWait(), procedure->totalWait) << "the measurement runs to its end";
                } else {
                    EXPECT_EQ(result, Marker) << "expected *result untouched";
                    EXPECT_EQ(sim::CountOf(sim::Op::DeviceIoControl), 0u);
                }
            }
        }
    }
}

} // namespace
