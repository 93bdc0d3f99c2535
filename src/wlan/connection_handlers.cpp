/*
 * Carries out the connect, disconnect and state query commands for one wireless interface. Each
 * handler first checks the count and converts the GUID through TakeInterface, then opens a client
 * handle of its own, makes its call and closes the handle on return through the owner. Nothing is
 * kept between calls, so the handlers can run in any order. The connect handler only sends the
 * request; whether the interface is connected is found out by the query handler, which polls for
 * it.
 */
#include <cstdint>
#include <cstring>

#include "src/wlan/command.h"
#include "src/wlan/wlan_handles.h"

namespace quentar {

namespace {

constexpr int DiscoverArgc = 5;
constexpr int InterfaceArgc = 2;
constexpr unsigned QueryPolls = 10;
constexpr DWORD QueryPollInterval = 100;
constexpr DWORD InterfaceStateSize = 4;

// The value is a plain int so that one table type and one lookup serve two different enumerations;
// the caller casts it back.
struct WordValue {
    const char *word;
    int value;
};

// Compared whole and without regard to ASCII case; the first match decides.
constexpr WordValue BssTypeWords[] = {
    {"adhoc", dot11_BSS_type_independent},
    {"a", dot11_BSS_type_independent},
    {"infrastructure", dot11_BSS_type_infrastructure},
    {"i", dot11_BSS_type_infrastructure},
};

constexpr WordValue ConnectionModeWords[] = {
    {"secure", wlan_connection_mode_discovery_secure},
    {"s", wlan_connection_mode_discovery_secure},
    {"unsecure", wlan_connection_mode_discovery_unsecure},
    {"u", wlan_connection_mode_discovery_unsecure},
};

// Plain arithmetic on A to Z, so the result does not depend on the C locale as tolower's does;
// other bytes pass unchanged.
char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameWordIgnoringCase(const char *a, const char *b)
{
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (AsciiLower(*a) != AsciiLower(*b))
            return false;
    }
    // At least one word has ended here. They match only if both have, so "in" does not match "i"
    // and an abbreviation counts only when the table lists it.
    return *a == *b;
}

// N is deduced from the table, so adding a word needs no change here. The output is written only
// on a match.
template <std::size_t N>
bool LookUpWord(const WordValue (&table)[N], const char *word, int *value)
{
    if (word == nullptr)
        return false;
    for (const WordValue &entry : table) {
        if (SameWordIgnoringCase(word, entry.word)) {
            *value = entry.value;
            return true;
        }
    }
    return false;
}

// The start all three handlers share: the count, then the interface GUID in argv[1].
StatusCode TakeInterface(int argc, char **argv, int expectedArgc, GUID *guid)
{
    // The count comes first because argv[1] may be read only once it is known to exist.
    if (argc != expectedArgc)
        return ERROR_INVALID_PARAMETER;
    if (UuidFromStringA(reinterpret_cast<RPC_CSTR>(argv[1]), guid) == RPC_S_OK)
        return ERROR_SUCCESS;
    // Only a GUID that fails to convert prints a line; a wrong count returns the same code
    // silently.
    platform::Print("Invalid GUID %s\n", argv[1]);
    return ERROR_INVALID_PARAMETER;
}

} // namespace

StatusCode Discover(int argc, char **argv)
{
    GUID guid;
    if (TakeInterface(argc, argv, DiscoverArgc, &guid) != ERROR_SUCCESS)
        return ERROR_INVALID_PARAMETER;
    DOT11_SSID ssid;
    std::memset(&ssid, 0, sizeof ssid);
    StatusCode status = SsidFromString(argv[2], &ssid);
    if (status != ERROR_SUCCESS)
        return status;
    // Both words are looked up before a handle is opened, so a wrong argument never reaches the
    // wireless LAN service.
    int bssType = 0;
    if (!LookUpWord(BssTypeWords, argv[3], &bssType))
        return ERROR_INVALID_PARAMETER;
    int connectionMode = 0;
    if (!LookUpWord(ConnectionModeWords, argv[4], &connectionMode))
        return ERROR_INVALID_PARAMETER;

    // Zeroed whole: no profile, no BSSID list, no flags.
    WLAN_CONNECTION_PARAMETERS request;
    std::memset(&request, 0, sizeof request);
    request.wlanConnectionMode = static_cast<WLAN_CONNECTION_MODE>(connectionMode);
    // The request holds only a pointer to the name, so ssid must live until WlanConnect has
    // returned.
    request.pDot11Ssid = &ssid;
    request.dot11BssType = static_cast<DOT11_BSS_TYPE>(bssType);

    unique_wlan_client client;
    status = OpenClientHandle(client.put());
    if (status != ERROR_SUCCESS)
        return status;
    return WlanConnect(client.get(), &guid, &request, nullptr);
}

StatusCode Disconnect(int argc, char **argv)
{
    GUID guid;
    if (TakeInterface(argc, argv, InterfaceArgc, &guid) != ERROR_SUCCESS)
        return ERROR_INVALID_PARAMETER;
    unique_wlan_client client;
    const StatusCode status = OpenClientHandle(client.put());
    if (status != ERROR_SUCCESS)
        return status;
    return WlanDisconnect(client.get(), &guid, nullptr);
}

StatusCode QueryInterface(int argc, char **argv)
{
    GUID guid;
    if (TakeInterface(argc, argv, InterfaceArgc, &guid) != ERROR_SUCCESS)
        return ERROR_INVALID_PARAMETER;
    unique_wlan_client client;
    const StatusCode opened = OpenClientHandle(client.put());
    if (opened != ERROR_SUCCESS)
        return opened;

    platform::Print("check for connection...");
    // A pause follows each poll, the last one included, so an interface that never connects takes
    // at least about 10 x 100 ms, one second, to be reported.
    for (unsigned poll = 0; poll < QueryPolls; ++poll) {
        DWORD size = 0;
        // A new owner for each poll: the API allocates every answer anew, and each return below
        // frees it.
        unique_wlan_memory<void> answer;
        const StatusCode status = WlanQueryInterface(client.get(), &guid, wlan_intf_opcode_interface_state, nullptr,
                                                     &size, answer.put(), nullptr);
        // A failed query ends the polling at once with the API's own code; only a state other than
        // connected is asked for again.
        if (status != ERROR_SUCCESS)
            return status;
        // Must come before the copy below, which reads four bytes from the answer whatever its
        // real size.
        if (size != InterfaceStateSize || !answer)
            return ERROR_INVALID_DATA;
        std::int32_t state = 0;
        // The answer is untyped memory, so its bytes are copied into an integer instead of being
        // read through a cast pointer.
        std::memcpy(&state, answer.get(), sizeof state);
        if (state == wlan_interface_state_connected) {
            platform::Print("Connected");
            platform::Print("\n");
            return ERROR_SUCCESS;
        }
        // Frees the answer before the pause; the owner alone would hold it until the end of the
        // loop body, after the sleep.
        answer.reset();
        Sleep(QueryPollInterval);
    }
    platform::Print("Disconnected");
    platform::Print("\n");
    return QueryNotConnected;
}

} // namespace quentar
