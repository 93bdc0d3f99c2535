// Wlan_Connect runs described as plain data: the machine before the call, the name passed, and what a
// host sees afterwards. The native tests and the Windows conformance host both run this table, each
// building the machine its own way. Line ends in the texts are single line feeds.
#ifndef QUENTAR_TESTS_CONNECT_CASES_H
#define QUENTAR_TESTS_CONNECT_CASES_H

#include <cstddef>

namespace connect_cases {

// The one wireless interface of the machine, and the code of a refused connection request
// (ERROR_INVALID_STATE).
constexpr char InterfaceGuid[] = "6c2d4f8a-1b3e-4c5d-9e7f-0a1b2c3d4e5f";
constexpr unsigned RefusalCode = 5023;

// The wireless LAN service of the machine.
struct Machine {
    bool serviceAvailable;
    bool interfaceListed;       // the interface InterfaceGuid is listed
    bool connectedAtStart;      // it is connected (to some network) when the call starts
    const char *networkInRange; // the one open infrastructure network in range
    unsigned connectDelayMs;    // a request for that network connects this long after it was made
    unsigned refusedRequests;   // the first n WlanConnect calls answer RefusalCode and change nothing
};

struct ConnectCase {
    const char *scenario;
    Machine machine;
    // The interface GUID string the library remembers from an earlier call: "" in a fresh process,
    // InterfaceGuid after an earlier call on a machine that listed the interface.
    const char *remembered;
    const char *name; // passed to Wlan_Connect
    int result;
    const char *output; // the whole standard output of the call
    unsigned requests;  // WlanConnect calls made
    const char *requestedSsid; // the network name every WlanConnect carries, when requests > 0
    unsigned pauses;           // waits of 1000 ms
    unsigned totalWaitMs;      // all waits together, the polls' included
    // A second Wlan_Connect(name) right after the first, on the same machine; -1: none is made.
    int nextResult;
    const char *nextOutput;
};

#define QUENTAR_CHECK_CONNECTED "check for connection...Connected\n"
#define QUENTAR_CHECK_NOT_CONNECTED "check for connection...Disconnected\n"
#define QUENTAR_STATUS(n) "Iscconect AP return value: " #n "\n"
#define QUENTAR_NOT_CONNECTED_ATTEMPT QUENTAR_CHECK_NOT_CONNECTED QUENTAR_STATUS(1)
#define QUENTAR_NO_GUID_ATTEMPT "Invalid GUID \n" QUENTAR_STATUS(87) "Invalid GUID \n"

constexpr char TestNetwork[] = "QUENTAR-TEST";
constexpr char Network32[] = "Production-Line-07-Station-12-AP";
constexpr char Network40[] = "Production-Line-07-Station-12-AP-backup";

constexpr ConnectCase Cases[] = {
    {"connected at once",
     {true, true, true, TestNetwork, 500, 0},
     "",
     TestNetwork,
     1,
     QUENTAR_CHECK_CONNECTED QUENTAR_STATUS(0),
     0, "", 0, 0,
     -1, ""},
    {"connected at once, to another network than the one named",
     {true, true, true, TestNetwork, 500, 0},
     "",
     "Not-In-Range",
     1,
     QUENTAR_CHECK_CONNECTED QUENTAR_STATUS(0),
     0, "", 0, 0,
     -1, ""},
    {"connected by the first request",
     {true, true, false, TestNetwork, 500, 0},
     "",
     TestNetwork,
     1,
     QUENTAR_NOT_CONNECTED_ATTEMPT QUENTAR_CHECK_CONNECTED QUENTAR_STATUS(0),
     1, TestNetwork, 1, 2000,
     -1, ""},
    {"connected only by the third request",
     {true, true, false, TestNetwork, 500, 2},
     "",
     TestNetwork,
     0,
     QUENTAR_NOT_CONNECTED_ATTEMPT QUENTAR_NOT_CONNECTED_ATTEMPT QUENTAR_NOT_CONNECTED_ATTEMPT,
     3, TestNetwork, 3, 6000,
     1, QUENTAR_CHECK_CONNECTED QUENTAR_STATUS(0)},
    {"name of exactly 32 characters, used whole",
     {true, true, false, Network32, 500, 0},
     "",
     Network32,
     1,
     QUENTAR_NOT_CONNECTED_ATTEMPT QUENTAR_CHECK_CONNECTED QUENTAR_STATUS(0),
     1, Network32, 1, 2000,
     -1, ""},
    {"name of 39 characters, cut to its first 32",
     {true, true, false, Network32, 500, 0},
     "",
     Network40,
     1,
     QUENTAR_NOT_CONNECTED_ATTEMPT QUENTAR_CHECK_CONNECTED QUENTAR_STATUS(0),
     1, Network32, 1, 2000,
     -1, ""},
    {"empty name, never connected",
     {true, true, false, TestNetwork, 500, 0},
     "",
     "",
     0,
     QUENTAR_NOT_CONNECTED_ATTEMPT QUENTAR_NOT_CONNECTED_ATTEMPT QUENTAR_NOT_CONNECTED_ATTEMPT,
     3, "", 3, 6000,
     -1, ""},
    {"no interface: service unavailable, nothing remembered",
     {false, true, false, TestNetwork, 500, 0},
     "",
     TestNetwork,
     0,
     QUENTAR_NO_GUID_ATTEMPT QUENTAR_NO_GUID_ATTEMPT QUENTAR_NO_GUID_ATTEMPT,
     0, "", 3, 3000,
     -1, ""},
    {"no interface: service unavailable, interface remembered",
     {false, true, false, TestNetwork, 500, 0},
     InterfaceGuid,
     TestNetwork,
     0,
     QUENTAR_STATUS(1062) QUENTAR_STATUS(1062) QUENTAR_STATUS(1062),
     0, "", 3, 3000,
     -1, ""},
    {"no interface: none listed, nothing remembered",
     {true, false, false, TestNetwork, 500, 0},
     "",
     TestNetwork,
     0,
     QUENTAR_NO_GUID_ATTEMPT QUENTAR_NO_GUID_ATTEMPT QUENTAR_NO_GUID_ATTEMPT,
     0, "", 3, 3000,
     -1, ""},
    {"no interface: the remembered interface is gone",
     {true, false, false, TestNetwork, 500, 0},
     InterfaceGuid,
     TestNetwork,
     0,
     "check for connection..." QUENTAR_STATUS(1168) "check for connection..." QUENTAR_STATUS(1168)
     "check for connection..." QUENTAR_STATUS(1168),
     3, TestNetwork, 3, 3000,
     -1, ""},
};

#undef QUENTAR_CHECK_CONNECTED
#undef QUENTAR_CHECK_NOT_CONNECTED
#undef QUENTAR_STATUS
#undef QUENTAR_NOT_CONNECTED_ATTEMPT
#undef QUENTAR_NO_GUID_ATTEMPT

} // namespace connect_cases

#endif
