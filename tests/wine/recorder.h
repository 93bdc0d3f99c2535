// What QUENTAR.dll asks of the system, seen from inside the host process: its imports of the kernel
// calls, the C runtime's heap and the RPC strings are routed through recording wrappers that then
// call the real functions (Sleep only when the waits are real). The device list can be reordered or
// failed, as a fixture.
#ifndef QUENTAR_WIN_RECORDER_H
#define QUENTAR_WIN_RECORDER_H

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

struct DeviceRequest {
    HANDLE handle;
    DWORD controlCode;
    std::uintptr_t outputAddress; // the caller's output buffer, as it passed it
    DWORD outputLength;
    BOOL result;
    DWORD bytesReturned;
};

struct OpenedDevice {
    std::string path;
    DWORD access, share, disposition, attributes;
    bool securityNull, templateNull;
    HANDLE handle;
};

enum class DeviceList {
    Real,      // as the system lists it
    Reordered, // names beginning with a prefix of `listFirst` moved to the front, in that order
    Fail,      // QueryDosDeviceA answers 0
};

struct Recording {
    std::vector<OpenedDevice> opens;
    std::vector<DeviceRequest> requests;
    std::vector<HANDLE> closes;
    std::vector<DWORD> waits;
    std::vector<std::string> traceLines;
    std::vector<DWORD> listCapacities; // QueryDosDeviceA: the capacity of each call
    std::vector<bool> listNamesNull;   // QueryDosDeviceA: no device name given
    // Order of events, in the letters of CallOrder.
    std::string order;
};

// How the library's Sleep is answered: passed on to the system, or recorded and answered at once,
// the wait added to the host's clock and to the simulated wireless LAN service's instead.
enum class Waits { Real, Virtual };
void SetWaits(Waits waits);
Waits CurrentWaits();
// Milliseconds of the library's waits answered at once since the process started: the host's clock
// runs this much ahead of the system's.
std::uint64_t VirtualWaitedMs();

// With `real`, the library's waits are real while it lives; then they are as before again.
class RealWaits {
public:
    explicit RealWaits(bool real) : before_(CurrentWaits())
    {
        if (real)
            SetWaits(Waits::Real);
    }
    RealWaits(const RealWaits &) = delete;
    RealWaits &operator=(const RealWaits &) = delete;
    ~RealWaits() { SetWaits(before_); }

private:
    Waits before_;
};

// Routes the imports of `quentar` through the wrappers. False when one is missing.
bool RecordImports(HMODULE quentar);

// Empties the recording and sets the device list fixture for the calls that follow.
void StartRecording(DeviceList list = DeviceList::Real, std::vector<std::string> listFirst = {});
const Recording &Recorded();

// The n-th request for heap memory (counting from 1 since StartRecording) fails, or with `exhausted`
// every request from the n-th on; 0 fails none. And the number of requests made since StartRecording.
void FailHeapRequest(std::size_t n, bool exhausted = false);
std::size_t HeapRequests();

// Heap blocks and RPC strings that the library obtained through its imports and has not released.
std::size_t HeapBlocksOutstanding();
std::size_t RpcStringsOutstanding();
std::size_t RpcBadFrees();

#endif
