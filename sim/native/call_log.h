// Every platform call the library makes, in order, with what it passed.
#ifndef QUENTAR_SIM_CALL_LOG_H
#define QUENTAR_SIM_CALL_LOG_H

#include <cstdint>
#include <string>
#include <vector>

#include "src/platform/operations.h"
#include "sim/model/wlan_model.h"

namespace sim {

enum class Op {
#define QUENTAR_OP(module, result, name, parameters, arguments) name,
    QUENTAR_PLATFORM_OPERATIONS(QUENTAR_OP)
#undef QUENTAR_OP
    StandardOutput,
    StandardError,
};

const char *OpName(Op op);

using ConnectRequest = wlansim::ConnectRequest;

struct Call {
    explicit Call(Op what) : op(what) {}

    Op op;
    // CreateFileA: the path; text channels and OutputDebugStringA: the text;
    // UuidFromStringA: the text passed; UuidToStringA: the text made.
    std::string text;
    // DeviceIoControl: the control code; Sleep: the wait; QueryDosDeviceA: the capacity;
    // WlanOpenHandle: the client version; WlanQueryInterface: the opcode.
    std::uint32_t code = 0;
    std::vector<std::uint8_t> input;  // DeviceIoControl input bytes
    std::uint32_t outputLength = 0;   // DeviceIoControl output length
    std::vector<std::uint8_t> output; // DeviceIoControl output bytes as the library sent them
    std::uintptr_t outputAddress = 0;
    std::uintptr_t handle = 0; // the handle a call made, used or closed
    std::uint32_t access = 0, share = 0, disposition = 0, attributes = 0; // CreateFileA
    bool nullArgument = false; // QueryDosDeviceA: no device name; Wlan*: null reserved pointer
    std::uint32_t result = 0;  // what the call answered (status, BOOL, count)
    std::string guid;          // Wlan calls on an interface: the GUID as text
    ConnectRequest request;    // WlanConnect
};

const std::vector<Call> &Calls();
std::vector<Call> CallsOf(Op op);
std::size_t CountOf(Op op);

// Texts of the three channels, each joined in order.
std::string StandardOutputText();
std::string StandardErrorText();
std::vector<std::string> DebugLines();

// Every Sleep, in order, and their sum.
std::vector<std::uint32_t> Waits();
std::uint64_t TotalWait();

// Programs that run for long and never read the log (the tool, library hosts) keep it bounded:
// it starts afresh once it holds `count` calls. 0, as after a reset, keeps every call.
void KeepLatestCalls(std::size_t count);

// A line a call, for failure messages.
std::string Describe(const std::vector<Call> &calls);

namespace detail {

void Record(Call call);
void ClearLog();
// Defined with the host machine (host_machine.h).
void ChooseHostMachine();

// A call being served: filled in while its stand-in runs and entered in the log when the stand-in
// returns or throws, so that no reference into the log is held while the log grows.
struct LoggedCall : Call {
    // A library host's machine is chosen before its first call is served, not when it is logged.
    explicit LoggedCall(Op what) : Call(what) { ChooseHostMachine(); }
    LoggedCall(const LoggedCall &) = delete;
    LoggedCall &operator=(const LoggedCall &) = delete;
    ~LoggedCall() { Record(std::move(static_cast<Call &>(*this))); }
};

} // namespace detail

} // namespace sim

#endif
