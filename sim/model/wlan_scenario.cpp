/*
 * Turns the wireless LAN object of a scenario file into the Scenario that the service model loads.
 * ReadWlanScenario checks the permitted keys, hands each list to ReadList with a reader for one
 * element, and finally compares the interfaces with each other. Every step passes along the path
 * of the value it reads, so that an error can name the exact place. Reading stops at the first
 * error, and what was read before it stays in the target, so a caller should not use the scenario
 * after a false result.
 */
#include "sim/model/wlan_scenario.h"

#include <cstring>

#include "sim/model/guid_text.h"
#include "sim/model/interface_state_names.h"

namespace wlansim {

namespace {

using scenario_json::json;
using scenario_json::Reader;

// Ties the name a failure rule gives in the file to the operation the model counts.
struct OperationName {
    const char *name;
    WlanOp op;
};

// WlanFreeMemory answers nothing, so it cannot be failed.
constexpr OperationName OperationNames[] = {
    {"WlanOpenHandle", WlanOp::Open},     {"WlanCloseHandle", WlanOp::Close},
    {"WlanEnumInterfaces", WlanOp::Enum}, {"WlanConnect", WlanOp::Connect},
    {"WlanDisconnect", WlanOp::Disconnect}, {"WlanQueryInterface", WlanOp::Query},
};

// Ten minutes; the bound also keeps the delay well inside the 32-bit field it is cast to.
constexpr std::int64_t MaxDelayMs = 600000;
// Limits the block that a state query allocates for its answer.
constexpr std::int64_t MaxAnswerSize = 1024;

// Leaves *state to the name lookup; for an unknown name the message lists the accepted ones, so it
// follows the table without upkeep here.
bool ReadState(const json &value, const std::string &at, Reader &reader, std::int32_t *state)
{
    std::string name;
    if (!reader.String(value, at, &name))
        return false;
    if (!quentar::InterfaceStateFromName(name.c_str(), state)) {
        std::string known;
        for (const auto &entry : quentar::InterfaceStateNames)
            known += std::string(known.empty() ? "" : ", ") + entry.name;
        return reader.Fail(at, "unknown interface state \"" + name + "\" (one of " + known + ")");
    }
    return true;
}

// Only the GUID is required. A key that is absent leaves the default of InterfaceSpec in place,
// such as a delay of 1500 ms. Both "state" and "states" may be given, but a list that is not empty
// then decides what the model answers.
bool ReadInterface(const json &value, const std::string &at, Reader &reader, InterfaceSpec *made)
{
    if (!reader.Object(value, at, {"guid", "description", "state", "states", "connect_delay_ms"}))
        return false;
    std::string guid;
    if (!value.contains("guid"))
        return reader.Fail(at, "an interface needs its \"guid\"");
    if (!reader.String(value["guid"], Reader::Child(at, "guid"), &guid))
        return false;
    if (!GuidFromText(guid, &made->guid))
        return reader.Fail(Reader::Child(at, "guid"), "\"" + guid + "\" is not a GUID (8-4-4-4-12 hexadecimal digits)");
    if (value.contains("description") &&
        !reader.String(value["description"], Reader::Child(at, "description"), &made->description))
        return false;
    if (value.contains("state") && !ReadState(value["state"], Reader::Child(at, "state"), reader, &made->initialState))
        return false;
    if (value.contains("states")) {
        const std::string statesAt = Reader::Child(at, "states");
        if (!reader.Array(value["states"], statesAt))
            return false;
        // The index becomes part of the path, so a bad name is reported at its own element and not
        // at the list.
        for (std::size_t i = 0; i < value["states"].size(); ++i) {
            std::int32_t state = 0;
            if (!ReadState(value["states"][i], Reader::Child(statesAt, i), reader, &state))
                return false;
            made->states.push_back(state);
        }
    }
    if (value.contains("connect_delay_ms")) {
        std::int64_t delay = 0;
        if (!reader.Integer(value["connect_delay_ms"], Reader::Child(at, "connect_delay_ms"), 0, MaxDelayMs, &delay))
            return false;
        made->connectDelayMs = static_cast<std::uint32_t>(delay);
    }
    return true;
}

bool ReadFailure(const json &value, const std::string &at, Reader &reader, FailRule *rule)
{
    if (!reader.Object(value, at, {"operation", "call", "code"}))
        return false;
    std::string name;
    if (!value.contains("operation") || !value.contains("code"))
        return reader.Fail(at, "a failure needs its \"operation\" and \"code\"");
    if (!reader.String(value["operation"], Reader::Child(at, "operation"), &name))
        return false;
    const OperationName *found = nullptr;
    // The loop runs on after a match, which is harmless because the names in the table are
    // distinct.
    for (const OperationName &entry : OperationNames)
        found = name == entry.name ? &entry : found;
    if (found == nullptr)
        return reader.Fail(Reader::Child(at, "operation"), "\"" + name + "\" is not an operation that can fail");
    // Without "call" the rule keeps 0 and applies to every call. A code must be at least 1,
    // because the model takes 0 from a rule as no failure and carries on with the call.
    std::int64_t call = 0, code = 0;
    if (value.contains("call") && !reader.Integer(value["call"], Reader::Child(at, "call"), 0, UINT32_MAX, &call))
        return false;
    if (!reader.Number(value["code"], Reader::Child(at, "code"), 1, UINT32_MAX, &code))
        return false;
    *rule = FailRule{found->op, static_cast<std::uint32_t>(call), static_cast<DWORD>(code)};
    return true;
}

// An absent key is no error and leaves the list as it was. Elements are appended, so the target
// list should start empty, and an element enters it only after it has been read in full.
template <typename T, typename ReadOne>
bool ReadList(const json &object, const char *key, const std::string &at, Reader &reader, std::vector<T> *out,
              ReadOne readOne)
{
    if (!object.contains(key))
        return true;
    const std::string listAt = Reader::Child(at, key);
    if (!reader.Array(object[key], listAt))
        return false;
    for (std::size_t i = 0; i < object[key].size(); ++i) {
        T item{};
        if (!readOne(object[key][i], Reader::Child(listAt, i), reader, &item))
            return false;
        out->push_back(item);
    }
    return true;
}

// The limit counts bytes, not characters: 17 letters of two bytes each make 34 and are refused. A
// longer name could never match, since the model's Connect rejects such a length. An empty name
// passes.
bool ReadNetwork(const json &value, const std::string &at, Reader &reader, std::string *name)
{
    if (!reader.String(value, at, name))
        return false;
    return name->size() <= DOT11_SSID_MAX_LENGTH ||
           reader.Fail(at, "a network name has at most 32 bytes, \"" + *name + "\" has " +
                               std::to_string(name->size()));
}

} // namespace

bool ReadWlanScenario(const json &wlan, const std::string &at, Reader &reader, Scenario *scenario)
{
    if (!reader.Object(wlan, at, {"service_running", "interfaces", "networks_in_range", "failures", "state_answer_size"}))
        return false;
    if (wlan.contains("service_running") &&
        !reader.Boolean(wlan["service_running"], Reader::Child(at, "service_running"), &scenario->serviceAvailable))
        return false;
    if (!ReadList(wlan, "interfaces", at, reader, &scenario->interfaces, ReadInterface) ||
        !ReadList(wlan, "networks_in_range", at, reader, &scenario->networksInRange, ReadNetwork) ||
        !ReadList(wlan, "failures", at, reader, &scenario->failures, ReadFailure))
        return false;
    if (wlan.contains("state_answer_size")) {
        std::int64_t size = 0;
        // Sizes from 0 to 3 are accepted as well, which lets a scenario present a client with an
        // answer too short to hold a state.
        if (!reader.Integer(wlan["state_answer_size"], Reader::Child(at, "state_answer_size"), 0, MaxAnswerSize, &size))
            return false;
        scenario->stateAnswerSize = static_cast<DWORD>(size);
    }
    // The model finds an interface by the first matching GUID, so a duplicate could never be
    // reached. Each entry is compared with those before it: if 0 and 2 are equal, the error is
    // placed at 2 and names 0.
    for (std::size_t i = 0; i < scenario->interfaces.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (std::memcmp(&scenario->interfaces[i].guid, &scenario->interfaces[j].guid, sizeof(GUID)) == 0)
                return reader.Fail(Reader::Child(Reader::Child(Reader::Child(at, "interfaces"), i), "guid"),
                                   "the same GUID as interface " + std::to_string(j));
        }
    }
    return true;
}

} // namespace wlansim
