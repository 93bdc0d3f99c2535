// Discover, Disconnect and QueryInterface as their callers see them: status codes, the text on
// standard output, the requests made of the wireless LAN API, the waits, and what is left open.
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/sim_test.h"
#include "src/wlan/command.h"

namespace {

using quentar::StatusCode;

// Lower case and without braces, the form the handlers accept. The GUIDs in recorded calls are
// compared with this same text, so another spelling of the same GUID would fail those checks.
constexpr char Guid[] = "6c2d4f8a-1b3e-4c5d-9e7f-0a1b2c3d4e5f";
// Differs from ERROR_INVALID_PARAMETER and ERROR_INVALID_DATA, which the handlers return on their
// own account, so a row that expects it shows that the code came through from the API.
constexpr DWORD ApiFailure = 5023; // ERROR_INVALID_STATE

using Handler = StatusCode (*)(int, char **);

// Five writable slots, as the entry points hand them over.
struct Arguments {
    // Zero-filled, and the copy below takes at most 127 characters, so a slot stays terminated
    // whatever the length of the text.
    char slots[5][128] = {};
    // These point into this very object. A copied Arguments would still point at the slots of the
    // original, so build it in place and keep it alive for the whole call.
    char *argv[5] = {slots[0], slots[1], slots[2], slots[3], slots[4]};

    // The defaults make a valid Discover line with an empty name. The five slots are filled even
    // for handlers called with argc 2; the count passed to the handler is what limits it.
    Arguments(const char *word, const char *guid, const char *name = "", const char *bssType = "i",
              const char *mode = "u")
    {
        const char *texts[] = {word, guid, name, bssType, mode};
        for (int i = 0; i < 5; ++i)
            std::strncpy(slots[i], texts[i], sizeof slots[i] - 1);
    }
};

// Returns the scenario without loading it, so that a test can still add failures or an answer size
// before LoadWlanScenario. The states answer successive polls, and the last one repeats:
// {Associating} alone serves ten polls in the QueryInterface test.
sim::Scenario OneInterface(std::vector<std::int32_t> states = {})
{
    sim::Scenario scenario;
    sim::InterfaceSpec wireless;
    wireless.guid = sim::GuidFrom(Guid);
    wireless.states = std::move(states);
    scenario.interfaces.push_back(wireless);
    scenario.networksInRange.push_back("QUENTAR-TEST");
    return scenario;
}

// Gives a test one interface with the GUID above and one network in range. Tests that run through
// rows reset the simulation and load a scenario again for each row, so what one row leaves behind
// cannot count for the next.
class HandlerTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        sim::LoadWlanScenario(OneInterface());
    }
};

// Discover takes exactly 5 arguments and the other two exactly 2, the handler's own word included.
// The rows lie on both sides of these numbers, and argc 0 checks that an empty list is refused as
// well.
TEST_F(HandlerTest, WrongArgumentCounts)
{
    const struct {
        const char *handler;
        Handler call;
        int argc;
    } rows[] = {
        {"Discover", quentar::Discover, 4},        {"Discover", quentar::Discover, 6},
        {"Discover", quentar::Discover, 0},        {"Disconnect", quentar::Disconnect, 1},
        {"Disconnect", quentar::Disconnect, 3},    {"QueryInterface", quentar::QueryInterface, 1},
        {"QueryInterface", quentar::QueryInterface, 3},
    };
    for (const auto &row : rows) {
        sim::Reset();
        sim::LoadWlanScenario(OneInterface());
        // Bad in every slot, so that reading any argument would show.
        Arguments args(row.handler, "not a GUID", "", "bad", "bad");

        const StatusCode status = row.call(row.argc, args.argv);

        EXPECT_EQ(status, ERROR_INVALID_PARAMETER)
            << row.handler << " argc " << row.argc << ": expected 87, got " << status;
        // Converting a GUID is itself a recorded call, so an empty list shows that the count is
        // checked before the GUID is looked at.
        EXPECT_TRUE(sim::Calls().empty()) << row.handler << " argc " << row.argc << ": expected no call, got\n"
                                          << sim::Describe(sim::Calls());
    }
}

// Pairs four handler rows with four texts. The second Discover row also has a BSS word that is
// refused, so the expected message shows that the GUID is checked before the words.
TEST_F(HandlerTest, GuidsThatDoNotConvert)
{
    // The empty text, the valid GUID in braces, the valid GUID with 11 digits instead of 12 in its
    // last group, and a plain word.
    const char *const texts[] = {"", "{6c2d4f8a-1b3e-4c5d-9e7f-0a1b2c3d4e5f}", "6c2d4f8a-1b3e-4c5d-9e7f-0a1b2c3d4e5",
                                 "QUENTAR-TEST"};
    const struct {
        const char *handler;
        Handler call;
        int argc;
        const char *bssType; // a bad word as well: the GUID is reported first
    } handlers[] = {
        {"Discover", quentar::Discover, 5, "i"},
        {"Discover", quentar::Discover, 5, "infra"},
        {"Disconnect", quentar::Disconnect, 2, "i"},
        {"QueryInterface", quentar::QueryInterface, 2, "i"},
    };
    for (const auto &handler : handlers) {
        for (const char *text : texts) {
            sim::Reset();
            sim::LoadWlanScenario(OneInterface());
            Arguments args(handler.handler, text, "QUENTAR-TEST", handler.bssType, "u");

            const StatusCode status = handler.call(handler.argc, args.argv);

            const std::string row = std::string(handler.handler) + " with bss word " + handler.bssType + " and \"" +
                                    text + "\"";
            EXPECT_EQ(status, ERROR_INVALID_PARAMETER) << row << ": expected 87, got " << status;
            // The message repeats the argument as given, so the empty text leaves "Invalid GUID "
            // with its trailing space before the newline.
            EXPECT_EQ(sim::StandardOutputText(), "Invalid GUID " + std::string(text) + "\n") << row;
            EXPECT_EQ(sim::CountOf(sim::Op::WlanOpenHandle), 0u) << row;
            const std::vector<sim::Call> parsed = sim::CallsOf(sim::Op::UuidFromStringA);
            // Must stop the test on failure, because parsed[0] is read next. One call with the
            // unchanged text means that the handler neither strips the braces nor tries a second
            // form.
            ASSERT_EQ(parsed.size(), 1u) << row;
            EXPECT_EQ(parsed[0].text, text) << row;
        }
    }
}

// A word matches in full or by its single letter, in upper, lower or mixed case. A longer prefix
// is refused ("ad", "infra", "sec"), and so is a word with something added ("adhocx",
// "unsecured"). Unlike a bad GUID, a bad word prints nothing.
TEST_F(HandlerTest, DiscoverWords)
{
    const struct {
        const char *bssType;
        const char *mode;
        StatusCode status;
        // The two expected values are 0 in the refused rows and are not compared there, since the
        // loop moves on before it reaches them.
        std::uint32_t expectedBssType;
        std::uint32_t expectedMode;
    } rows[] = {
        {"i", "u", ERROR_SUCCESS, dot11_BSS_type_infrastructure, wlan_connection_mode_discovery_unsecure},
        {"I", "U", ERROR_SUCCESS, dot11_BSS_type_infrastructure, wlan_connection_mode_discovery_unsecure},
        {"Infrastructure", "Unsecure", ERROR_SUCCESS, dot11_BSS_type_infrastructure,
         wlan_connection_mode_discovery_unsecure},
        {"iNFRASTRUCTURE", "uNsEcUrE", ERROR_SUCCESS, dot11_BSS_type_infrastructure,
         wlan_connection_mode_discovery_unsecure},
        {"ADHOC", "SECURE", ERROR_SUCCESS, dot11_BSS_type_independent, wlan_connection_mode_discovery_secure},
        {"adhoc", "secure", ERROR_SUCCESS, dot11_BSS_type_independent, wlan_connection_mode_discovery_secure},
        {"A", "S", ERROR_SUCCESS, dot11_BSS_type_independent, wlan_connection_mode_discovery_secure},
        {"a", "s", ERROR_SUCCESS, dot11_BSS_type_independent, wlan_connection_mode_discovery_secure},
        {"ad", "u", ERROR_INVALID_PARAMETER, 0, 0},
        {"infra", "u", ERROR_INVALID_PARAMETER, 0, 0},
        {"", "u", ERROR_INVALID_PARAMETER, 0, 0},
        {"adhocx", "u", ERROR_INVALID_PARAMETER, 0, 0},
        {"ii", "u", ERROR_INVALID_PARAMETER, 0, 0},
        {"any", "u", ERROR_INVALID_PARAMETER, 0, 0},
        {"i", "insecure", ERROR_INVALID_PARAMETER, 0, 0},
        {"i", "sec", ERROR_INVALID_PARAMETER, 0, 0},
        {"i", "", ERROR_INVALID_PARAMETER, 0, 0},
        {"i", "unsecured", ERROR_INVALID_PARAMETER, 0, 0},
        {"i", "profile", ERROR_INVALID_PARAMETER, 0, 0},
        {"infra", "insecure", ERROR_INVALID_PARAMETER, 0, 0},
    };
    for (const auto &row : rows) {
        sim::Reset();
        sim::LoadWlanScenario(OneInterface());
        Arguments args("Discover", Guid, "QUENTAR-TEST", row.bssType, row.mode);

        const StatusCode status = quentar::Discover(5, args.argv);

        const std::string name = std::string("\"") + row.bssType + "\" \"" + row.mode + "\"";
        EXPECT_EQ(status, row.status) << name << ": expected " << row.status << ", got " << status;
        EXPECT_EQ(sim::StandardOutputText(), "") << name;
        const std::vector<sim::Call> requests = sim::CallsOf(sim::Op::WlanConnect);
        if (row.status != ERROR_SUCCESS) {
            EXPECT_EQ(sim::CountOf(sim::Op::WlanOpenHandle), 0u) << name << ": no handle before all arguments pass";
            EXPECT_TRUE(requests.empty()) << name;
            continue;
        }
        // A failed ASSERT leaves the whole test, not just this row, so later rows do not run. It
        // is needed here because requests[0] would not exist.
        ASSERT_EQ(requests.size(), 1u) << name;
        EXPECT_EQ(requests[0].request.bssType, row.expectedBssType)
            << name << ": expected BSS type " << row.expectedBssType << ", got " << requests[0].request.bssType;
        EXPECT_EQ(requests[0].request.mode, row.expectedMode)
            << name << ": expected mode " << row.expectedMode << ", got " << requests[0].request.mode;
        EXPECT_TRUE(NothingOutstanding()) << name;
    }
}

// The limit is 32 bytes, the longest SSID that 802.11 allows. An empty name is accepted and still
// sent as an SSID of length 0, while a null pointer is refused like a name that is too long,
// before a handle is opened.
TEST_F(HandlerTest, DiscoverRequest)
{
    // Must stay exactly 32 characters long: the added X then makes 33, the shortest length that is
    // refused.
    const std::string name32 = "Production-Line-07-Station-12-AP";
    const std::string name33 = name32 + "X";
    const struct {
        const char *row;
        const char *name; // nullptr: the slot itself is null
        StatusCode status;
    } rows[] = {
        {"ordinary name", "QUENTAR-TEST", ERROR_SUCCESS},
        {"empty name", "", ERROR_SUCCESS},
        {"exactly 32 bytes", name32.c_str(), ERROR_SUCCESS},
        {"33 bytes", name33.c_str(), ERROR_INVALID_PARAMETER},
        {"null name", nullptr, ERROR_INVALID_PARAMETER},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.row);
        sim::Reset();
        sim::LoadWlanScenario(OneInterface());
        // The constructor reads from its texts, so it cannot be given a null name. It gets an
        // empty one, and the slot is set to null afterwards.
        Arguments args("Discover", Guid, row.name != nullptr ? row.name : "", "i", "u");
        if (row.name == nullptr)
            args.argv[2] = nullptr;

        const StatusCode status = quentar::Discover(5, args.argv);

        EXPECT_EQ(status, row.status);
        EXPECT_EQ(sim::StandardOutputText(), "");
        EXPECT_TRUE(NothingOutstanding());
        const std::vector<sim::Call> requests = sim::CallsOf(sim::Op::WlanConnect);
        if (row.status != ERROR_SUCCESS) {
            EXPECT_EQ(sim::CountOf(sim::Op::WlanOpenHandle), 0u);
            EXPECT_TRUE(requests.empty());
            continue;
        }
        ASSERT_EQ(requests.size(), 1u);
        const sim::Call &connect = requests[0];
        const std::vector<sim::Call> opens = sim::CallsOf(sim::Op::WlanOpenHandle);
        ASSERT_EQ(opens.size(), 1u);
        // The request must go out on the handle that this call opened.
        EXPECT_EQ(connect.handle, opens[0].handle);
        EXPECT_EQ(connect.guid, Guid);
        EXPECT_TRUE(connect.nullArgument) << "reserved pointer";
        EXPECT_EQ(connect.request.mode, wlan_connection_mode_discovery_unsecure);
        EXPECT_FALSE(connect.request.hasProfile);
        ASSERT_TRUE(connect.request.hasSsid);
        EXPECT_EQ(connect.request.ssidLength, std::strlen(row.name));
        // Has the type of the recorded SSID and starts as zeros, so the comparison also covers the
        // bytes behind the name. For the 12 characters of "QUENTAR-TEST" the rest must be zero,
        // not leftovers from the stack.
        decltype(connect.request.ssid) bytes = {};
        std::memcpy(bytes.data(), row.name, std::strlen(row.name));
        EXPECT_EQ(connect.request.ssid, bytes) << "the name, then zero bytes";
        EXPECT_FALSE(connect.request.hasBssidList);
        EXPECT_EQ(connect.request.bssType, dot11_BSS_type_infrastructure);
        EXPECT_EQ(connect.request.flags, 0u);
        EXPECT_EQ(connect.result, ERROR_SUCCESS);
    }
}

// The codes of the client handle and of the API call itself come back unchanged.
TEST_F(HandlerTest, ApiFailuresPassThrough)
{
    // Opening the handle is made to fail for the three handlers, then the call that Discover and
    // Disconnect exist for. A failing state query has its own row in the QueryInterface test,
    // where the number of the poll matters.
    const struct {
        const char *handler;
        Handler call;
        int argc;
        sim::WlanOp failing;
        StatusCode status;
    } rows[] = {
        {"Discover", quentar::Discover, 5, sim::WlanOp::Open, ApiFailure},
        {"Discover", quentar::Discover, 5, sim::WlanOp::Connect, ApiFailure},
        {"Disconnect", quentar::Disconnect, 2, sim::WlanOp::Open, ApiFailure},
        {"Disconnect", quentar::Disconnect, 2, sim::WlanOp::Disconnect, ApiFailure},
        {"QueryInterface", quentar::QueryInterface, 2, sim::WlanOp::Open, ApiFailure},
    };
    for (const auto &row : rows) {
        sim::Reset();
        sim::Scenario scenario = OneInterface();
        // The middle value is the place where the QueryInterface test puts the number of the
        // failing poll. With 0, the one call of this kind that the handler makes fails.
        scenario.failures.push_back({row.failing, 0, ApiFailure});
        sim::LoadWlanScenario(scenario);
        Arguments args(row.handler, Guid, "QUENTAR-TEST");

        const StatusCode status = row.call(row.argc, args.argv);

        const std::string name = std::string(row.handler) + " with op " +
                                 std::to_string(static_cast<int>(row.failing)) + " failing";
        EXPECT_EQ(status, row.status) << name << ": expected " << row.status << ", got " << status;
        // Holds for QueryInterface too, so its "check for connection..." must not be printed
        // before the handle is open.
        EXPECT_EQ(sim::StandardOutputText(), "") << name;
        // When the request itself fails, the handle is already open and must still be closed.
        EXPECT_TRUE(NothingOutstanding()) << name;
    }
}

TEST_F(HandlerTest, DisconnectRequest)
{
    sim::LoadWlanScenario(OneInterface());
    // The first slot holds a word other than Disconnect and the call must still succeed: the
    // handler does not check argv[0].
    Arguments args("EnumInterface", Guid);

    EXPECT_EQ(quentar::Disconnect(2, args.argv), ERROR_SUCCESS);

    const std::vector<sim::Call> opens = sim::CallsOf(sim::Op::WlanOpenHandle);
    const std::vector<sim::Call> disconnects = sim::CallsOf(sim::Op::WlanDisconnect);
    ASSERT_EQ(opens.size(), 1u);
    ASSERT_EQ(disconnects.size(), 1u);
    EXPECT_EQ(disconnects[0].handle, opens[0].handle);
    EXPECT_EQ(disconnects[0].guid, Guid);
    EXPECT_TRUE(disconnects[0].nullArgument) << "reserved pointer";
    EXPECT_TRUE(NothingOutstanding());
}

// At most ten polls are made, and a wait of 100 ms follows each answer that is not connected.
// Success at poll n therefore takes n - 1 waits: the fifth poll gives 5 polls and 4 waits. Without
// success the tenth poll is followed by a wait as well, which makes 10 and 10.
TEST_F(HandlerTest, QueryInterface)
{
    constexpr std::int32_t Connected = wlan_interface_state_connected;
    constexpr std::int32_t Associating = wlan_interface_state_associating;
    const struct {
        const char *row;
        // The row for the tenth poll first passes through 0 and 2 to 7, so none of these states
        // may end the polling early. The row with an eleventh state shows that the handler stops
        // before reaching it.
        std::vector<std::int32_t> states;
        // Counts from 1: with 3, two polls succeed and are followed by waits, and the third ends
        // the call without another wait.
        std::uint32_t failingPoll; // 0: none
        // The state takes 4 bytes. A shorter or longer answer must be refused with
        // ERROR_INVALID_DATA at once, even though the state behind it is connected.
        DWORD answerSize;
        StatusCode status;
        std::size_t polls;
        std::size_t waits;
        const char *output;
    } rows[] = {
        {"connected at once", {Connected}, 0, 4, ERROR_SUCCESS, 1, 0, "check for connection...Connected\n"},
        {"connected at the fifth poll", {Associating, Associating, Associating, Associating, Connected}, 0, 4,
         ERROR_SUCCESS, 5, 4, "check for connection...Connected\n"},
        {"connected at the tenth poll", {4, 5, 6, 7, 0, 2, 3, 4, 5, Connected}, 0, 4, ERROR_SUCCESS, 10, 9,
         "check for connection...Connected\n"},
        {"never connected", {Associating}, 0, 4, quentar::QueryNotConnected, 10, 10,
         "check for connection...Disconnected\n"},
        {"connected only at an eleventh poll", {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, Connected}, 0, 4,
         quentar::QueryNotConnected, 10, 10, "check for connection...Disconnected\n"},
        {"the third poll fails", {Associating}, 3, 4, ApiFailure, 3, 2, "check for connection..."},
        {"an 8-byte answer", {Connected}, 0, 8, ERROR_INVALID_DATA, 1, 0, "check for connection..."},
        {"a 2-byte answer", {Connected}, 0, 2, ERROR_INVALID_DATA, 1, 0, "check for connection..."},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.row);
        sim::Reset();
        sim::Scenario scenario = OneInterface(row.states);
        scenario.stateAnswerSize = row.answerSize;
        // The failure is added for a nonzero number only, because 0 does not mean "none" to the
        // simulation: ApiFailuresPassThrough uses it to make a call fail.
        if (row.failingPoll != 0)
            scenario.failures.push_back({sim::WlanOp::Query, row.failingPoll, ApiFailure});
        sim::LoadWlanScenario(scenario);
        Arguments args("QueryInterface", Guid);

        const StatusCode status = quentar::QueryInterface(2, args.argv);

        EXPECT_EQ(status, row.status);
        // After a failed poll or an answer of the wrong size the line stays unfinished, with
        // neither a result nor a newline.
        EXPECT_EQ(sim::StandardOutputText(), row.output);
        const std::vector<sim::Call> polls = sim::CallsOf(sim::Op::WlanQueryInterface);
        EXPECT_EQ(polls.size(), row.polls);
        // Checks the number and the length of the waits together: 4 waits stand for {100, 100,
        // 100, 100}.
        EXPECT_EQ(sim::Waits(), std::vector<std::uint32_t>(row.waits, 100));
        const std::vector<sim::Call> opens = sim::CallsOf(sim::Op::WlanOpenHandle);
        ASSERT_EQ(opens.size(), 1u);
        std::size_t answers = 0;
        for (const sim::Call &poll : polls) {
            EXPECT_EQ(poll.handle, opens[0].handle);
            EXPECT_EQ(poll.guid, Guid);
            EXPECT_EQ(poll.code, static_cast<std::uint32_t>(wlan_intf_opcode_interface_state));
            EXPECT_TRUE(poll.nullArgument) << "reserved pointer";
            // Adds 1 for a poll that succeeded. A failed poll hands out no memory, so the row
            // whose third poll fails expects 3 polls but 2 releases.
            answers += poll.result == ERROR_SUCCESS;
        }
        EXPECT_EQ(sim::CountOf(sim::Op::WlanFreeMemory), answers) << "every answer released once";
        EXPECT_TRUE(NothingOutstanding());
    }
}

// Every answer is released before the wait that follows it, so no more than one is ever held.
TEST_F(HandlerTest, QueryInterfaceReleasesEachAnswerBeforeWaiting)
{
    sim::LoadWlanScenario(OneInterface({wlan_interface_state_associating}));
    Arguments args("QueryInterface", Guid);

    // The status is left aside here; the QueryInterface test checks it for the same run of states.
    quentar::QueryInterface(2, args.argv);

    std::vector<sim::Op> pollCycle;
    // Keeps the three kinds of call that make up a poll, in the order they were made. Opening and
    // closing the handle would break the groups of three below.
    for (const sim::Call &call : sim::Calls()) {
        if (call.op == sim::Op::WlanQueryInterface || call.op == sim::Op::WlanFreeMemory || call.op == sim::Op::Sleep)
            pollCycle.push_back(call.op);
    }
    // Ten polls of three calls each. The test must stop here on another number, since the loop
    // reads up to i + 2.
    ASSERT_EQ(pollCycle.size(), 30u);
    for (std::size_t i = 0; i < pollCycle.size(); i += 3) {
        EXPECT_EQ(pollCycle[i], sim::Op::WlanQueryInterface) << "poll " << i / 3;
        EXPECT_EQ(pollCycle[i + 1], sim::Op::WlanFreeMemory) << "poll " << i / 3;
        EXPECT_EQ(pollCycle[i + 2], sim::Op::Sleep) << "poll " << i / 3;
    }
    EXPECT_EQ(sim::Calls().back().op, sim::Op::WlanCloseHandle);
}

} // namespace
