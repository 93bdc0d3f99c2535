// The simulated machine a test or the tool describes: its MS-DOS device names, the adapters behind
// them and how each adapter's driver answers. Reset() gives an empty machine, a virtual clock, an
// empty log and no fault armed.
#ifndef QUENTAR_SIM_MACHINE_H
#define QUENTAR_SIM_MACHINE_H

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sim/model/pci_device_name.h"

namespace sim {

// One answer of the driver to one query.
struct Answer {
    std::vector<std::uint8_t> bytes;     // written to the start of the output buffer, as far as it reaches
    std::optional<std::uint32_t> reported; // the byte count reported; by default the bytes written
    bool fail = false;                   // the request fails (DeviceIoControl answers FALSE)
};

Answer Value(std::int32_t value);
Answer RxStats(std::int32_t chain0, std::int32_t chain1);
Answer Failure(std::uint32_t reported = 0);
Answer WithReported(Answer answer, std::uint32_t reported);

class Adapter {
public:
    explicit Adapter(std::uint16_t deviceId) : deviceId_(deviceId) {}

    std::uint16_t DeviceId() const { return deviceId_; }

    // Answers to successive queries of `oid`; the last one repeats. A query of an OID without
    // answers fails.
    Adapter &Answers(std::uint32_t oid, std::vector<Answer> sequence);
    // Answers while the antenna selection `selection` (1 or 2) is in force; they take precedence.
    Adapter &AnswersForAntenna(std::uint32_t oid, std::uint32_t selection, std::vector<Answer> sequence);
    // Receive statistics answered sample by sample, one value per chain and sample.
    Adapter &RxStatsSamples(const std::vector<std::int32_t> &chain0, const std::vector<std::int32_t> &chain1);
    Adapter &RejectSets(bool reject = true);
    // After the last answer of a sequence the first comes again, instead of the last repeating.
    Adapter &CycleAnswers(bool cycle = true);

    // The antenna selection in force: 0 before any, else 1 or 2.
    std::uint32_t SelectedAntenna() const { return selected_; }

    // Serves one request; fills `output` and `reported`, answers success.
    bool Serve(std::uint32_t oid, std::uint8_t *output, std::uint32_t outputLength, std::uintptr_t outputAddress,
               std::uint32_t *reported);

private:
    struct Sequence {
        std::vector<Answer> answers;
        std::size_t next = 0;
    };
    bool ServeSet(const std::uint8_t *record, std::uint32_t length, std::uintptr_t address);

    std::uint16_t deviceId_;
    std::map<std::uint32_t, Sequence> answers_;
    std::map<std::pair<std::uint32_t, std::uint32_t>, Sequence> antennaAnswers_;
    bool rejectSets_ = false;
    bool cycle_ = false;
    std::uint32_t selected_ = 0;
};

void Reset();

// The adapter's id, for ListDevice and AdapterAt.
int AddAdapter(std::uint16_t deviceId);
Adapter &AdapterAt(int id);

// Adds a name to the device list, in order. With an adapter id it opens to that adapter; without,
// it is listed but does not open.
void ListDevice(const std::string &name, std::optional<int> adapterId = std::nullopt);
// The list answers with exactly these bytes (as far as the capacity reaches), closing NULs or not.
void SetRawDeviceList(const std::string &bytes);
// Listing the devices fails (QueryDosDeviceA answers 0).
void FailDeviceList(bool fail = true);

// Adapter handles open now, and closes of handles that were not open.
std::size_t OpenHandles();
std::size_t BadCloses();

// The default laptop (examples/scenarios/default-laptop.json): one 0x002A adapter in a room with a
// test access point.
void LoadDefaultMachine();

} // namespace sim

#endif
