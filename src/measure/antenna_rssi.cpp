/*
 * Measures the signal of one antenna for GetAntRSSI. MeasureAntenna has FindAdapter open the first
 * supported device that it can, takes the procedure from that device's row and lets Measure run
 * it. Each procedure takes RSSI_SAMPLES samples with a pause after each, keeps them in the
 * process-wide buffers and returns an average with RSSI_OFFSET worked in. Because those buffers
 * are shared, two measurements must not overlap.
 */
#include "measure/antenna_rssi.h"

#include <cstdio>
#include <cstring>
#include <limits>

#include "adapter/discovery.h"
#include "adapter/driver_interface.h"
#include "adapter/handles.h"
#include "adapter/request_channel.h"
#include "adapter/supported_devices.h"
#include "frame/buffers.h"
#include "quentar.h"

namespace quentar {

namespace {

static_assert(SampleQueryOf(Procedure::ByAntennaOid).length == sizeof(std::int32_t) &&
                  SampleQueryOf(Procedure::BothChains).length == sizeof RxStatsA &&
                  SampleQueryOf(Procedure::Chain0AfterSelection).length == sizeof RxStatsB,
              "the probe's answer sizes are the buffers the measurement samples into");

// Milliseconds for Sleep. The pauses alone come to about 15 * 30 = 450 ms, or 650 and 950 ms with
// the settling times added.
constexpr DWORD SampleInterval = 30;
constexpr DWORD SettleAntennaOid = 200;
constexpr DWORD SettleChain0 = 500;

// Driver values are not bounded, so sums are kept in 64 bits and what is stored is clamped.
std::int32_t Saturate(std::int64_t value)
{
    constexpr std::int64_t low = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t high = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value < low ? low : value > high ? high : value);
}

// The number is not checked for range: 0 selects 1, and every other value selects 2.
std::uint32_t SelectionValue(std::uint16_t antenna)
{
    return antenna == 0 ? 1 : 2;
}

// The count must not be 0; the callers pass 15. Division drops the fraction toward zero, so a sum
// of -899 over 15 samples gives -59.
std::int32_t Average(const std::int32_t *samples, std::int32_t count)
{
    std::int64_t sum = 0;
    for (std::int32_t i = 0; i < count; ++i)
        sum += samples[i];
    return Saturate(sum / count);
}

void QueryUnusedRssi(HANDLE adapter)
{
    std::int32_t unused = 0;
    QueryOid(adapter, OID_802_11_RSSI, &unused, sizeof unused);
}

void Trace(const char *format, int value)
{
    std::snprintf(DebugLine, sizeof DebugLine, format, value);
    OutputDebugStringA(DebugLine);
}

// Device 0x001C: the vendor's per-antenna signal, sampled after selecting the antenna.
std::int32_t MeasureByAntennaOid(HANDLE adapter, std::uint16_t antenna)
{
    SelectAntenna(adapter, SelectionValue(antenna));
    Sleep(SettleAntennaOid);
    // The offset enters the sum once, not once per sample: fifteen values of 40 give (-96 + 600) /
    // 15 = 33.
    std::int64_t sum = RSSI_OFFSET;
    for (int i = 0; i < RSSI_SAMPLES; ++i) {
        // Starts at 0 on each turn, so a query that writes nothing counts as 0 and does not repeat
        // the last value.
        std::int32_t value = 0;
        QueryOid(adapter, SampleQueryOf(Procedure::ByAntennaOid).oid, &value, sizeof value);
        SamplesChain0[i] = value;
        sum += value;
        Sleep(SampleInterval);
    }
    return Saturate(sum / RSSI_SAMPLES);
}

// Device 0x002A: both receive chains at once, with a trace of the raw values.
std::int32_t MeasureBothChains(HANDLE adapter, std::uint16_t antenna)
{
    QueryUnusedRssi(adapter);
    // The count outlives the call, so it must restart here; otherwise the next measurement would
    // go on storing behind the last one.
    SampleCount = 0;
    for (int i = 0; i < RSSI_SAMPLES; ++i) {
        // Clears the previous answer; if the query then writes nothing, both samples become -96.
        std::memset(&RxStatsA, 0, sizeof RxStatsA);
        const DWORD bytesReturned =
            QueryOid(adapter, SampleQueryOf(Procedure::BothChains).oid, &RxStatsA, sizeof RxStatsA);
        Trace("dwBytesReturn = %d", static_cast<int>(bytesReturned));
        Trace("dwRxLastFrameRssi00 = %d", RxStatsA.dwRxLastFrameRssi00);
        Trace("dwRxLastFrameRssi01 = %d", RxStatsA.dwRxLastFrameRssi01);
        // Widened before the addition, which could overflow 32 bits for values near the minimum. A
        // raw 40 is stored as -56.
        SamplesChain0[SampleCount] = Saturate(std::int64_t{RxStatsA.dwRxLastFrameRssi00} + RSSI_OFFSET);
        SamplesChain1[SampleCount] = Saturate(std::int64_t{RxStatsA.dwRxLastFrameRssi01} + RSSI_OFFSET);
        ++SampleCount;
        Sleep(SampleInterval);
    }
    // The antenna only picks the chain to average here; no selection is sent to the driver.
    return Average(antenna == 0 ? SamplesChain0 : SamplesChain1, SampleCount);
}

// Device 0x002B: chain 0 only, after selecting the antenna.
std::int32_t MeasureChain0AfterSelection(HANDLE adapter, std::uint16_t antenna)
{
    SelectAntenna(adapter, SelectionValue(antenna));
    Sleep(SettleChain0);
    QueryUnusedRssi(adapter);
    SampleCount = 0;
    for (int i = 0; i < RSSI_SAMPLES; ++i) {
        std::memset(&RxStatsB, 0, sizeof RxStatsB);
        QueryOid(adapter, SampleQueryOf(Procedure::Chain0AfterSelection).oid, &RxStatsB, sizeof RxStatsB);
        SamplesChain0[SampleCount] = Saturate(std::int64_t{RxStatsB.dwRxLastFrameRssi00} + RSSI_OFFSET);
        ++SampleCount;
        Sleep(SampleInterval);
    }
    return Average(SamplesChain0, SampleCount);
}

std::int32_t Measure(Procedure procedure, HANDLE adapter, std::uint16_t antenna)
{
    switch (procedure) {
    case Procedure::ByAntennaOid:
        return MeasureByAntennaOid(adapter, antenna);
    case Procedure::BothChains:
        return MeasureBothChains(adapter, antenna);
    case Procedure::Chain0AfterSelection:
        return MeasureChain0AfterSelection(adapter, antenna);
    }
    return 0;
}

int MeasureAntenna(std::uint16_t antenna, std::int32_t *result)
{
    if (result == nullptr)
        return 1;
    unique_adapter_handle adapter;
    const std::int32_t index = FindAdapter(adapter.put());
    // NoAdapter is negative and fails this test, and *result then keeps the caller's value. The
    // return value is 1 either way, so it does not tell whether anything was measured.
    if (index >= 0 && index < SupportedDeviceCount)
        *result = Measure(SupportedDeviceIds[index].procedure, adapter.get(), antenna);
    return 1;
}

} // namespace

} // namespace quentar

extern "C" int QUENTAR_CALL GetAntRSSI(unsigned short antenna, int *result)
{
    return quentar::MeasureAntenna(antenna, result);
}
