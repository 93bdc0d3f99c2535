// Simulated adapters: each one is a service of the simulated driver, described in its service key
// and started for the cases that need it. The driver's log is read back through the device.
#ifndef QUENTAR_WIN_ADAPTERS_H
#define QUENTAR_WIN_ADAPTERS_H

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sim/wine/driver/adapter_protocol.h"

struct DriverAnswer {
    std::vector<std::uint8_t> bytes;
    bool fail = false;
    bool reportedGiven = false;
    std::uint32_t reported = 0;
};

struct AnswerSequence {
    std::uint32_t oid;
    std::uint32_t selection; // 0: whatever the antenna selection
    std::vector<DriverAnswer> answers;
};

struct AdapterSpec {
    std::uint16_t deviceId;
    std::string dosName;
    bool rejectSets = false;
    std::vector<AnswerSequence> sequences;
};

DriverAnswer ValueAnswer(std::int32_t value);
DriverAnswer RxStatsAnswer(std::int32_t chain0, std::int32_t chain1);
DriverAnswer FailedAnswer();
DriverAnswer FailedAnswerReporting(std::uint32_t reported);


// Starts one driver service per adapter; stops them when it goes.
class RunningAdapters {
public:
    RunningAdapters() = default;
    RunningAdapters(const RunningAdapters &) = delete;
    RunningAdapters &operator=(const RunningAdapters &) = delete;
    ~RunningAdapters();

    bool Start(const std::vector<AdapterSpec> &adapters, std::string *why);
    // The log of adapter `index` as its driver kept it; reading empties it.
    bool ReadLog(std::size_t index, ADAPTER_LOG *log, std::string *why) const;

private:
    std::vector<std::string> dosNames_;
    std::vector<SC_HANDLE> services_;
    SC_HANDLE manager_ = nullptr;
};

// Deletes the driver services this host created.
void RemoveAdapterServices();

// Creates the driver services, not started, when they do not exist. In a 64-bit prefix a 64-bit
// program does this for the 32-bit hosts: Wine then starts them in its 64-bit device host, which
// loads the x86-64 driver, as a 64-bit Windows would.
bool CreateAdapterServices(std::string *why);

#endif
