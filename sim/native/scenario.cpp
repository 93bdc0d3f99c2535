/*
 * Turns a JSON description of a machine into the simulated machine's state. The text is parsed,
 * then read from the top down into a plain Machine value, with one Reader passed through the
 * reading functions to hold the failure and a path that says where in the document it arose. Apply
 * runs only after the whole document has been accepted: it resets the simulation and then adds
 * adapters, devices and wireless state. A document that is refused therefore leaves the machine in
 * force as it was.
 */
#include "sim/native/scenario.h"

#include <vector>

#include "src/adapter/driver_interface.h"
#include "sim/model/json_document.h"
#include "sim/model/json_reader.h"
#include "sim/native/kernel_state.h"
#include "sim/native/machine.h"
#include "sim/native/wlan.h"
#include "sim/model/wlan_scenario.h"

namespace sim {

namespace {

using scenario_json::json;
using scenario_json::Reader;

struct OidName {
    const char *name;
    std::uint32_t oid;
};

constexpr OidName OidNames[] = {
    {"OID_802_11_RSSI", quentar::OID_802_11_RSSI},
    {"OID_VENDOR_ANTENNA_RSSI", quentar::OID_VENDOR_ANTENNA_RSSI},
    {"OID_VENDOR_RX_STATS", quentar::OID_VENDOR_RX_STATS},
};

// Bounds one answer given as "bytes"; 4096 bytes are 8192 hexadecimal digits.
constexpr std::int64_t MaxAnswerBytes = 4096;

struct Device {
    std::string name;
    // Empty for a name that is listed but does not open.
    std::optional<Adapter> adapter;
};

// Holds the description until it is known to be good. The initial values here are what a document
// gets for keys it leaves out.
struct Machine {
    std::vector<Device> devices;
    bool deviceListFails = false;
    Scenario wlan;
};

bool ReadOid(const std::string &key, const std::string &at, Reader &reader, std::uint32_t *oid)
{
    for (const OidName &entry : OidNames) {
        if (key == entry.name) {
            *oid = entry.oid;
            return true;
        }
    }
    std::int64_t value = 0;
    // Only the lower-case prefix is accepted, so "255" and "0XFF" are refused with the message
    // that lists the choices.
    if (key.rfind("0x", 0) != 0)
        return reader.Fail(at, "\"" + key +
                                   "\" is not an OID: one of OID_802_11_RSSI, OID_VENDOR_ANTENNA_RSSI, "
                                   "OID_VENDOR_RX_STATS or a number such as \"0xFF100018\"");
    // The key is wrapped as a JSON value so that the reader which checks device ids can also check
    // this one, here against the 32-bit range.
    if (!reader.Number(json(key), at, 0, UINT32_MAX, &value))
        return false;
    *oid = static_cast<std::uint32_t>(value);
    return true;
}

bool ReadBytes(const json &value, const std::string &at, Reader &reader, std::vector<std::uint8_t> *bytes)
{
    std::string hex;
    if (!reader.String(value, at, &hex))
        return false;
    // This check must precede the conversion below: std::stoul throws on a pair that does not
    // start with a digit. An empty text passes and gives an answer of no bytes.
    if (hex.size() % 2 != 0 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return reader.Fail(at, "expected hexadecimal digits, two a byte");
    if (static_cast<std::int64_t>(hex.size() / 2) > MaxAnswerBytes)
        return reader.Fail(at, "more than " + std::to_string(MaxAnswerBytes) + " bytes");
    // Two digits at a time, in order: "0aFF" gives 0x0A, then 0xFF. Bytes are appended, so the
    // caller passes an empty vector.
    for (std::size_t i = 0; i < hex.size(); i += 2)
        bytes->push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return true;
}

bool ReadAnswer(const json &value, const std::string &at, Reader &reader, Answer *answer)
{
    if (!reader.Object(value, at, {"value", "rx_stats", "bytes", "fails", "reported"}))
        return false;
    // Each test counts as 0 or 1, so the sum is the number of data forms present.
    const int data = value.contains("value") + value.contains("rx_stats") + value.contains("bytes");
    if (data > 1)
        return reader.Fail(at, "an answer has one of \"value\", \"rx_stats\" and \"bytes\", not several");
    // "fails" is enough by itself, even when false, which gives a successful answer of no bytes.
    // "reported" alone is not.
    if (data == 0 && !value.contains("fails"))
        return reader.Fail(at, "an answer needs \"value\", \"rx_stats\", \"bytes\" or \"fails\"");
    std::int64_t number = 0;
    if (value.contains("value")) {
        // Value and RxStats replace the whole answer, so they have to run before "fails" and
        // "reported" are stored; in the other order those two would be lost.
        if (!reader.Integer(value["value"], Reader::Child(at, "value"), INT32_MIN, INT32_MAX, &number))
            return false;
        *answer = Value(static_cast<std::int32_t>(number));
    }
    if (value.contains("rx_stats")) {
        const std::string statsAt = Reader::Child(at, "rx_stats");
        const json &stats = value["rx_stats"];
        if (!reader.Array(stats, statsAt))
            return false;
        if (stats.size() != 2)
            return reader.Fail(statsAt, "expected [chain 0, chain 1]");
        std::int64_t chain0 = 0, chain1 = 0;
        if (!reader.Integer(stats[0], Reader::Child(statsAt, 0), INT32_MIN, INT32_MAX, &chain0) ||
            !reader.Integer(stats[1], Reader::Child(statsAt, 1), INT32_MIN, INT32_MAX, &chain1))
            return false;
        *answer = RxStats(static_cast<std::int32_t>(chain0), static_cast<std::int32_t>(chain1));
    }
    if (value.contains("bytes") && !ReadBytes(value["bytes"], Reader::Child(at, "bytes"), reader, &answer->bytes))
        return false;
    if (value.contains("fails") && !reader.Boolean(value["fails"], Reader::Child(at, "fails"), &answer->fail))
        return false;
    if (value.contains("reported")) {
        if (!reader.Integer(value["reported"], Reader::Child(at, "reported"), 0, UINT32_MAX, &number))
            return false;
        // Set only when the key is present. Otherwise the adapter reports the number of bytes it
        // really wrote.
        answer->reported = static_cast<std::uint32_t>(number);
    }
    return true;
}

// {"OID": [answer, ...], ...}, each sequence handed to `take`.
template <typename Take>
bool ReadAnswerTable(const json &table, const std::string &at, Reader &reader, Take take)
{
    if (!table.is_object())
        return reader.Fail(at, "expected an object of OIDs and their answers");
    for (const auto &item : table.items()) {
        const std::string oidAt = Reader::Child(at, item.key());
        std::uint32_t oid = 0;
        // An empty array is accepted, and queries of that OID then fail.
        if (!ReadOid(item.key(), oidAt, reader, &oid) || !reader.Array(item.value(), oidAt))
            return false;
        std::vector<Answer> sequence;
        for (std::size_t i = 0; i < item.value().size(); ++i) {
            Answer answer;
            if (!ReadAnswer(item.value()[i], Reader::Child(oidAt, i), reader, &answer))
                return false;
            sequence.push_back(answer);
        }
        // Called once per key. If two keys mean the same OID, such as a name and its number, the
        // one visited later replaces the other's answers.
        take(oid, std::move(sequence));
    }
    return true;
}

bool ReadAdapter(const json &value, const std::string &at, Reader &reader, std::optional<Adapter> *adapter)
{
    if (!reader.Object(value, at, {"device_id", "rejects_sets", "cycle_answers", "answers", "antenna_answers"}))
        return false;
    if (!value.contains("device_id"))
        return reader.Fail(at, "an adapter needs its \"device_id\"");
    std::int64_t deviceId = 0;
    if (!reader.Number(value["device_id"], Reader::Child(at, "device_id"), 0, 0xFFFF, &deviceId))
        return false;
    // The adapter is made first and filled in place. When a later key is refused it stays half
    // configured, which does no harm because the caller gives up the whole document.
    adapter->emplace(static_cast<std::uint16_t>(deviceId));
    Adapter &made = **adapter;
    bool rejects = false;
    if (value.contains("rejects_sets") &&
        !reader.Boolean(value["rejects_sets"], Reader::Child(at, "rejects_sets"), &rejects))
        return false;
    made.RejectSets(rejects);
    bool cycle = false;
    if (value.contains("cycle_answers") &&
        !reader.Boolean(value["cycle_answers"], Reader::Child(at, "cycle_answers"), &cycle))
        return false;
    made.CycleAnswers(cycle);
    if (value.contains("answers") &&
        !ReadAnswerTable(value["answers"], Reader::Child(at, "answers"), reader,
                         [&](std::uint32_t oid, std::vector<Answer> sequence) { made.Answers(oid, sequence); }))
        return false;
    if (value.contains("antenna_answers")) {
        const std::string byAntennaAt = Reader::Child(at, "antenna_answers");
        if (!reader.Object(value["antenna_answers"], byAntennaAt, {"1", "2"}))
            return false;
        for (const auto &item : value["antenna_answers"].items()) {
            // Relies on the key check above: any key other than "1" would be taken as antenna 2.
            const std::uint32_t selection = item.key() == "1" ? 1 : 2;
            if (!ReadAnswerTable(item.value(), Reader::Child(byAntennaAt, item.key()), reader,
                                 [&](std::uint32_t oid, std::vector<Answer> sequence) {
                                     made.AnswersForAntenna(oid, selection, sequence);
                                 }))
                return false;
        }
    }
    return true;
}

bool ReadDevice(const json &value, const std::string &at, Reader &reader, Device *device)
{
    // A bare string is short for a device that is listed but does not open.
    if (value.is_string()) {
        device->name = value.get<std::string>();
    } else {
        if (!reader.Object(value, at, {"name", "opens", "adapter"}))
            return false;
        if (value.contains("name") && !reader.String(value["name"], Reader::Child(at, "name"), &device->name))
            return false;
        // Without "opens", the presence of an adapter decides. When the key is given it must agree
        // with that, so {"name": "X", "opens": true} is refused.
        bool opens = value.contains("adapter");
        if (value.contains("opens") && !reader.Boolean(value["opens"], Reader::Child(at, "opens"), &opens))
            return false;
        if (opens != value.contains("adapter"))
            return reader.Fail(at, opens ? "\"opens\" is true but no \"adapter\" answers behind the name"
                                         : "\"opens\" is false but an \"adapter\" is given");
        if (value.contains("adapter") && !ReadAdapter(value["adapter"], Reader::Child(at, "adapter"), reader,
                                                      &device->adapter))
            return false;
        // The adapter has to be read before this, because the name can be derived from its device
        // id. With neither a name nor an adapter there is nothing to derive it from.
        if (!value.contains("name")) {
            if (!device->adapter)
                return reader.Fail(at, "a device needs its \"name\"");
            device->name = PciDeviceName(device->adapter->DeviceId());
        }
    }
    // Applies to names from all three sources. In the NUL-separated list an empty name looks like
    // the closing NUL, and names after it would be missed.
    if (device->name.empty())
        return reader.Fail(at, "an empty name would end the device list");
    // A NUL inside a name would split it into two entries of the list.
    if (device->name.find('\0') != std::string::npos)
        return reader.Fail(at, "a device name cannot hold a NUL");
    return true;
}

bool ReadMachine(const json &document, Reader &reader, Machine *machine)
{
    if (!reader.Object(document, "", {"description", "device_list_fails", "devices", "wlan"}))
        return false;
    // The description is checked but not kept.
    if (document.contains("description") && !document["description"].is_string())
        return reader.Fail("/description", "expected a string");
    if (document.contains("device_list_fails") &&
        !reader.Boolean(document["device_list_fails"], "/device_list_fails", &machine->deviceListFails))
        return false;
    if (document.contains("devices")) {
        if (!reader.Array(document["devices"], "/devices"))
            return false;
        for (std::size_t i = 0; i < document["devices"].size(); ++i) {
            Device device;
            if (!ReadDevice(document["devices"][i], Reader::Child("/devices", i), reader, &device))
                return false;
            // Document order is kept; it becomes the order of the device list and, for devices
            // with an adapter, of the adapter ids.
            machine->devices.push_back(std::move(device));
        }
    }
    return !document.contains("wlan") || wlansim::ReadWlanScenario(document["wlan"], "/wlan", reader, &machine->wlan);
}

void Apply(const Machine &machine)
{
    // Must come first: it clears what the calls below set up, along with the log, the clock and
    // any armed fault.
    Reset();
    for (const Device &device : machine.devices) {
        std::optional<int> id;
        if (device.adapter) {
            id = AddAdapter(device.adapter->DeviceId());
            // The added adapter only supplies the id. This assignment copies the configured one
            // over it, with its answers and flags.
            AdapterAt(*id) = *device.adapter;
        }
        // ListDevice throws for an id that does not exist yet, so the adapter is added first.
        ListDevice(device.name, id);
    }
    FailDeviceList(machine.deviceListFails);
    LoadWlanScenario(machine.wlan);
}

// "line L, column C" of a byte offset, counted from 1.
std::string LineAndColumn(const std::string &text, std::size_t byte)
{
    std::size_t line = 1, column = 1;
    // In "ab", newline, "cd", offset 4 is the d and gives 2:2. An offset past the end stops at the
    // end of the text. Columns count bytes, so a character of several bytes advances by more than
    // one.
    for (std::size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return std::to_string(line) + ":" + std::to_string(column);
}

std::string WholeOr(const std::string &pointer)
{
    // An empty pointer stands for the document's root, which would leave a gap in the message.
    return pointer.empty() ? "(the whole file)" : pointer;
}

} // namespace

bool LoadScenario(const std::string &text, const std::string &origin, std::string *error)
{
    json document;
    scenario_json::ParseFault parseFault;
    if (!scenario_json::Parse(text, &document, &parseFault)) {
        // With a byte offset the message reads origin:line:column: reason; without one it names
        // the place in the document instead.
        const std::string place = parseFault.byte ? ":" + LineAndColumn(text, *parseFault.byte)
                                                  : ": " + WholeOr(parseFault.pointer);
        *error = origin + place + ": " + parseFault.reason;
        return false;
    }
    Reader reader;
    Machine machine;
    if (!ReadMachine(document, reader, &machine)) {
        const scenario_json::Fault &fault = reader.Failure();
        *error = origin + ": " + WholeOr(fault.pointer) + ": " + fault.reason;
        return false;
    }
    // Nothing before this line touches the simulation. The error text is written only on failure,
    // so a caller must go by the result.
    Apply(machine);
    return true;
}

bool LoadScenarioFile(const std::string &path, std::string *error)
{
    std::string text, reason;
    if (!scenario_json::ReadFileText(path, &text, &reason)) {
        *error = path + ": " + reason;
        return false;
    }
    // The path doubles as the origin, so messages start with the file's name.
    return LoadScenario(text, path, error);
}

} // namespace sim
