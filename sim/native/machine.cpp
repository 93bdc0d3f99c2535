/*
 * Describes the simulated adapters and devices and plays back scripted driver answers. Tests or
 * the scenario loader build answers, queue them on an adapter per OID, and list device names that
 * lead to it; DeviceIoControl then reaches Adapter::Serve, which steps through the queues. An
 * accepted set request changes the antenna selection, and that decides which queue later queries
 * use. Devices and adapters live in the shared kernel state, so an adapter must be added before a
 * device can name its id, and Reset discards both.
 */
#include "sim/native/machine.h"

#include <cstring>
#include <stdexcept>

#include "sim/model/adapter_contract.h"
#include "sim/native/call_log.h"
#include "sim/native/clock.h"
#include "sim/native/faults.h"
#include "sim/native/heap.h"
#include "sim/native/environment_machine.h"
#include "sim/native/kernel_state.h"
#include "src/platform/little_endian.h"
#include "sim/native/scenario.h"
#include "sim/native/text_channels.h"

namespace sim {

namespace {

void Put32(std::vector<std::uint8_t> &bytes, std::size_t offset, std::uint32_t value)
{
    // There is no bounds check: the vector must already hold offset + 4 bytes.
    WriteLittleEndian32(bytes.data() + offset, value);
}

} // namespace

Answer Value(std::int32_t value)
{
    Answer answer;
    answer.bytes.resize(4);
    // Negative values go out as two's complement, low byte first: -60 is 0xFFFFFFC4, written C4 FF
    // FF FF.
    Put32(answer.bytes, 0, static_cast<std::uint32_t>(value));
    return answer;
}

Answer RxStats(std::int32_t chain0, std::int32_t chain1)
{
    Answer answer;
    answer.bytes.resize(ADAPTER_RX_STATS_SIZE);
    Put32(answer.bytes, 0, static_cast<std::uint32_t>(chain0));
    Put32(answer.bytes, 4, static_cast<std::uint32_t>(chain1));
    // The words the library does not read carry counters, as a driver's would.
    for (std::size_t word = 2; word < ADAPTER_RX_STATS_WORDS; ++word)
        Put32(answer.bytes, word * 4, static_cast<std::uint32_t>(1000 * word));
    return answer;
}

Answer Failure(std::uint32_t reported)
{
    Answer answer;
    answer.fail = true;
    answer.reported = reported;
    return answer;
}

Answer WithReported(Answer answer, std::uint32_t reported)
{
    answer.reported = reported;
    return answer;
}

Adapter &Adapter::Answers(std::uint32_t oid, std::vector<Answer> sequence)
{
    // Replaces any earlier sequence for this OID and starts again at its first answer.
    answers_[oid] = Sequence{std::move(sequence), 0};
    return *this;
}

Adapter &Adapter::AnswersForAntenna(std::uint32_t oid, std::uint32_t selection, std::vector<Answer> sequence)
{
    antennaAnswers_[{oid, selection}] = Sequence{std::move(sequence), 0};
    return *this;
}

Adapter &Adapter::RxStatsSamples(const std::vector<std::int32_t> &chain0, const std::vector<std::int32_t> &chain1)
{
    // Checked before anything is stored, so a mismatch leaves the earlier answers in place. Chains
    // {1, 2} and {3, 4} become the answers (1, 3) and (2, 4).
    if (chain0.size() != chain1.size())
        throw std::invalid_argument("one value per chain and sample");
    std::vector<Answer> sequence;
    for (std::size_t i = 0; i < chain0.size(); ++i)
        sequence.push_back(RxStats(chain0[i], chain1[i]));
    return Answers(ADAPTER_OID_RX_STATS, std::move(sequence));
}

Adapter &Adapter::RejectSets(bool reject)
{
    rejectSets_ = reject;
    return *this;
}

Adapter &Adapter::CycleAnswers(bool cycle)
{
    cycle_ = cycle;
    return *this;
}

bool Adapter::ServeSet(const std::uint8_t *record, std::uint32_t length, std::uintptr_t address)
{
    // When sets are rejected the record is not looked at, and the selection in force stays as it
    // was.
    return !rejectSets_ && AdapterTakeSet(record, length, 1,
                                          static_cast<std::uint32_t>(address + ADAPTER_SET_HEADER_SIZE), &selected_);
}

bool Adapter::Serve(std::uint32_t oid, std::uint8_t *output, std::uint32_t outputLength, std::uintptr_t outputAddress,
                    std::uint32_t *reported)
{
    *reported = 0;
    // A set passes its record in through the output buffer and uses no scripted answer; the
    // reported count stays 0.
    if (oid == ADAPTER_OID_SET_TUNNEL)
        return ServeSet(output, outputLength, outputAddress);

    Sequence *sequence = nullptr;
    // Before any set the selection is 0, so queues scripted for antenna 1 or 2 do not match and
    // the plain ones serve. An antenna queue that exists but is empty fails the query; it does not
    // fall back to the plain queue.
    const auto forAntenna = antennaAnswers_.find({oid, selected_});
    if (forAntenna != antennaAnswers_.end())
        sequence = &forAntenna->second;
    else if (const auto plain = answers_.find(oid); plain != answers_.end())
        sequence = &plain->second;
    if (sequence == nullptr || sequence->answers.empty())
        return false;

    // The reference stays good while the position moves on, because only the index changes.
    // Answers A, B, C are served as A, B, C, C, or as A, B, C, A when cycling.
    const Answer &answer = sequence->answers[sequence->next];
    if (sequence->next + 1 < sequence->answers.size())
        ++sequence->next;
    else if (cycle_)
        sequence->next = 0;
    // A 4-byte answer to a 2-byte buffer writes 2 bytes and, unless a count was scripted, reports
    // 2. A failing answer still writes its bytes and its count.
    const std::size_t written = std::min<std::size_t>(answer.bytes.size(), output != nullptr ? outputLength : 0);
    if (written != 0)
        std::memcpy(output, answer.bytes.data(), written);
    *reported = answer.reported.value_or(static_cast<std::uint32_t>(written));
    return !answer.fail;
}

void Reset()
{
    detail::ClearLog();
    detail::ResetFaults();
    detail::ResetClock();
    detail::ResetTextChannels();
    detail::ResetKernel();
    detail::ResetWlanService();
    detail::ResetRpc();
    detail::ResetHeap();
    detail::NoteMachineChosen();
}

int AddAdapter(std::uint16_t deviceId)
{
    // The id is the index in the vector. Growing the vector may move the adapters, so a reference
    // from AdapterAt must not be kept across this call.
    detail::Kernel().adapters.emplace_back(deviceId);
    return static_cast<int>(detail::Kernel().adapters.size() - 1);
}

Adapter &AdapterAt(int id)
{
    return detail::Kernel().adapters.at(static_cast<std::size_t>(id));
}

void ListDevice(const std::string &name, std::optional<int> adapterId)
{
    // DeviceIoControl later indexes the adapters with this id unchecked, so a bad one has to be
    // stopped here.
    if (adapterId && (*adapterId < 0 || static_cast<std::size_t>(*adapterId) >= detail::Kernel().adapters.size()))
        throw std::out_of_range("no such adapter");
    detail::Kernel().devices.push_back({name, adapterId});
}

void SetRawDeviceList(const std::string &bytes)
{
    detail::Kernel().rawDeviceList = bytes;
}

void FailDeviceList(bool fail)
{
    detail::Kernel().failDeviceList = fail;
}

std::size_t OpenHandles()
{
    return detail::Kernel().open.size();
}

std::size_t BadCloses()
{
    return detail::Kernel().badCloses;
}

void LoadDefaultMachine()
{
    std::string error;
    // The text is built in, so a failure is a programming error and is thrown instead of returned.
    if (!LoadScenario(DefaultScenarioText, DefaultScenarioOrigin, &error))
        throw std::logic_error(error);
}

} // namespace sim
