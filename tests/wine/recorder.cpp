/*
 * Routes the library's imports through wrappers that keep an account of each call. RecordImports
 * swaps the imports and keeps the displaced functions in the real pointers; a wrapper then notes
 * the call in `recording` or in a set of live blocks or strings, and passes it on unless a fixture
 * answers instead. StartRecording empties the log and the fixtures, while the live sets, the wait
 * mode and the virtual clock carry on across it. All this state is shared by the whole process
 * without a lock, so calls must come one at a time.
 */
#include "tests/wine/recorder.h"

#include <rpc.h>
#include <wlanapi.h>

#include <cstdlib>
#include <cstring>
#include <set>

#include "tests/cases/call_order.h"
#include "bridge/import_patch.h"
#include "src/platform/operations.h"
#include "sim/wine/wlanapi/wlan_control.h"

namespace {

namespace CallOrder = measurement_cases::CallOrder;

Recording recording;
Waits waitMode = Waits::Real;
std::uint64_t virtualWaitedMs = 0;
DeviceList listMode = DeviceList::Real;
std::vector<std::string> listFirst;
// Addresses now live, not a log: StartRecording leaves them alone, so a block kept from an earlier
// call still counts as outstanding.
std::set<void *> heapBlocks;
std::set<void *> rpcStrings;
std::size_t rpcBadFrees = 0;
std::size_t heapRequests = 0;
std::size_t failingRequest = 0;
bool heapExhausted = false;

// Counts the request before deciding, so refused ones count too. With failingRequest 3, requests 1
// and 2 pass, 3 fails and 4 passes again; with heapExhausted set, 4 and all later ones fail as
// well.
bool HeapRequestFails()
{
    ++heapRequests;
    return failingRequest != 0 && (heapRequests == failingRequest || (heapExhausted && heapRequests > failingRequest));
}

using MallocFunction = void *(__cdecl *)(std::size_t);
using CallocFunction = void *(__cdecl *)(std::size_t, std::size_t);
using ReallocFunction = void *(__cdecl *)(void *, std::size_t);
using FreeFunction = void(__cdecl *)(void *);

MallocFunction realMalloc;
CallocFunction realCalloc;
ReallocFunction realRealloc;
FreeFunction realFree;
// The system's own operations, each as the library imports it.
#define QUENTAR_REAL(module, result, name, parameters, arguments) [[maybe_unused]] decltype(&name) real##name = nullptr;
// One pointer for each listed operation, null until RecordImports fills it; those without a
// wrapper stay null.
QUENTAR_PLATFORM_OPERATIONS(QUENTAR_REAL)
#undef QUENTAR_REAL

void Reorder(char *list, DWORD count)
{
    // The names are copied out first because the list is rewritten in place below.
    std::vector<std::string> names;
    // Names lie end to end, each with its own zero, and an empty name closes the list. "COM1"
    // therefore moves `at` on by 5.
    for (DWORD at = 0; at < count && list[at] != '\0';) {
        names.emplace_back(list + at);
        at += static_cast<DWORD>(names.back().size()) + 1;
    }
    std::vector<std::string> ordered;
    // Prefixes form the outer loop, so their order decides; names that share a prefix keep the
    // system's order among themselves.
    for (const std::string &prefix : listFirst) {
        for (const std::string &name : names) {
            if (name.compare(0, prefix.size(), prefix) == 0)
                ordered.push_back(name);
        }
    }
    for (const std::string &name : names) {
        bool moved = false;
        for (const std::string &prefix : listFirst)
            moved = moved || name.compare(0, prefix.size(), prefix) == 0;
        if (!moved)
            ordered.push_back(name);
    }
    char *to = list;
    for (const std::string &name : ordered) {
        std::memcpy(to, name.c_str(), name.size() + 1);
        to += name.size() + 1;
    }
}

DWORD WINAPI RecordQueryDosDeviceA(LPCSTR device, LPSTR list, DWORD capacity)
{
    recording.order += CallOrder::List;
    recording.listCapacities.push_back(capacity);
    recording.listNamesNull.push_back(device == nullptr);
    // The system is not asked at all here; the caller sees 0 and the error of a buffer that is too
    // small.
    if (listMode == DeviceList::Fail) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    const DWORD count = realQueryDosDeviceA(device, list, capacity);
    // Only a null device asks for the list of all names. A query for one name returns its target,
    // which must stay as it is, and a count of 0 leaves no list to reorder.
    if (count != 0 && listMode == DeviceList::Reordered && device == nullptr)
        Reorder(list, count);
    return count;
}

HANDLE WINAPI RecordCreateFileA(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                DWORD disposition, DWORD attributes, HANDLE templateFile)
{
    // The real call comes first because its handle belongs in the record; a failed open is
    // recorded too, with INVALID_HANDLE_VALUE.
    const HANDLE handle = realCreateFileA(path, access, share, security, disposition, attributes, templateFile);
    recording.order += CallOrder::Open;
    recording.opens.push_back({path != nullptr ? path : "", access, share, disposition, attributes, security == nullptr,
                               templateFile == nullptr, handle});
    return handle;
}

BOOL WINAPI RecordDeviceIoControl(HANDLE device, DWORD code, LPVOID input, DWORD inputLength, LPVOID output,
                                  DWORD outputLength, LPDWORD bytesReturned, LPOVERLAPPED overlapped)
{
    // Kept as a number for comparison only, since the caller's buffer may be gone when the record
    // is read.
    const auto outputAddress = reinterpret_cast<std::uintptr_t>(output);
    const BOOL result =
        realDeviceIoControl(device, code, input, inputLength, output, outputLength, bytesReturned, overlapped);
    recording.order += CallOrder::Request;
    recording.requests.push_back(
        {device, code, outputAddress, outputLength, result, bytesReturned != nullptr ? *bytesReturned : 0});
    return result;
}

BOOL WINAPI RecordCloseHandle(HANDLE handle)
{
    recording.order += CallOrder::Close;
    recording.closes.push_back(handle);
    return realCloseHandle(handle);
}

// The simulated service is looked up at each wait: the library loads and unloads it.
void AdvanceServiceClock(DWORD milliseconds)
{
    const HMODULE service = GetModuleHandleA("wlanapi.dll");
    const auto advance = service == nullptr ? nullptr
                                            : reinterpret_cast<wlancontrol::AdvanceClockFunction>(reinterpret_cast<void *>(
                                                  GetProcAddress(service, wlancontrol::AdvanceClockName)));
    // With no service loaded, or none that exports this function, only virtualWaitedMs moves on.
    if (advance != nullptr)
        advance(milliseconds);
}

VOID WINAPI RecordSleep(DWORD milliseconds)
{
    recording.order += CallOrder::Wait;
    recording.waits.push_back(milliseconds);
    if (waitMode == Waits::Real) {
        realSleep(milliseconds);
        return;
    }
    // Real waits never reach this sum. Virtual waits of 100 and 250 ms add 350 here and return
    // without sleeping.
    virtualWaitedMs += milliseconds;
    AdvanceServiceClock(milliseconds);
}

VOID WINAPI RecordOutputDebugStringA(LPCSTR text)
{
    recording.order += CallOrder::Trace;
    recording.traceLines.emplace_back(text != nullptr ? text : "");
    realOutputDebugStringA(text);
}

void *__cdecl RecordMalloc(std::size_t size)
{
    if (HeapRequestFails())
        return nullptr;
    void *block = realMalloc(size);
    if (block != nullptr)
        heapBlocks.insert(block);
    return block;
}

void *__cdecl RecordCalloc(std::size_t count, std::size_t size)
{
    if (HeapRequestFails())
        return nullptr;
    void *block = realCalloc(count, size);
    if (block != nullptr)
        heapBlocks.insert(block);
    return block;
}

void *__cdecl RecordRealloc(void *old, std::size_t size)
{
    if (HeapRequestFails())
        return nullptr;
    void *block = realRealloc(old, size);
    // A failed realloc leaves the old block valid, so it stays in the set; size 0 frees it and
    // returns null. The erase must precede the insert, because a block resized in place comes back
    // at the same address.
    if (block != nullptr || size == 0)
        heapBlocks.erase(old);
    if (block != nullptr)
        heapBlocks.insert(block);
    return block;
}

void __cdecl RecordFree(void *block)
{
    heapBlocks.erase(block);
    realFree(block);
}

RPC_STATUS RPC_ENTRY RecordUuidToStringA(UUID *uuid, RPC_CSTR *text)
{
    const RPC_STATUS status = realUuidToStringA(uuid, text);
    if (status == RPC_S_OK && text != nullptr && *text != nullptr)
        rpcStrings.insert(*text);
    return status;
}

RPC_STATUS RPC_ENTRY RecordRpcStringFreeA(RPC_CSTR *text)
{
    // Looked up before the real call, which frees the string and sets the caller's pointer to
    // null. A string that was never handed out, or was already freed through another copy of the
    // pointer, counts as a bad free; a null one does not.
    if (text != nullptr && *text != nullptr && rpcStrings.erase(*text) == 0)
        ++rpcBadFrees;
    return realRpcStringFreeA(text);
}

// The wrapper and `real` share one Function type, so a wrapper whose signature differs from the
// system's does not compile. `*real` is written only after the import is replaced, so the library
// must not run during routing.
template <typename Function>
bool Route(HMODULE module, const char *dll, const char *name, Function wrapper, Function *real)
{
    void *original = nullptr;
    if (!ReplaceImport(module, dll, name, reinterpret_cast<void *>(wrapper), &original))
        return false;
    *real = reinterpret_cast<Function>(original);
    return true;
}

} // namespace

bool RecordImports(HMODULE quentar)
{
    heapBlocks.clear();
    rpcStrings.clear();
    rpcBadFrees = 0;
    // `&=` does not short-circuit, so the remaining imports are still routed after one is missing.
    bool all = true;
    all &= Route(quentar, "KERNEL32.dll", "QueryDosDeviceA", RecordQueryDosDeviceA, &realQueryDosDeviceA);
    all &= Route(quentar, "KERNEL32.dll", "CreateFileA", RecordCreateFileA, &realCreateFileA);
    all &= Route(quentar, "KERNEL32.dll", "DeviceIoControl", RecordDeviceIoControl, &realDeviceIoControl);
    all &= Route(quentar, "KERNEL32.dll", "CloseHandle", RecordCloseHandle, &realCloseHandle);
    all &= Route(quentar, "KERNEL32.dll", "Sleep", RecordSleep, &realSleep);
    all &= Route(quentar, "KERNEL32.dll", "OutputDebugStringA", RecordOutputDebugStringA, &realOutputDebugStringA);
    all &= Route(quentar, "msvcrt.dll", "malloc", RecordMalloc, &realMalloc);
    all &= Route(quentar, "msvcrt.dll", "calloc", RecordCalloc, &realCalloc);
    all &= Route(quentar, "msvcrt.dll", "realloc", RecordRealloc, &realRealloc);
    all &= Route(quentar, "msvcrt.dll", "free", RecordFree, &realFree);
    all &= Route(quentar, "RPCRT4.dll", "UuidToStringA", RecordUuidToStringA, &realUuidToStringA);
    all &= Route(quentar, "RPCRT4.dll", "RpcStringFreeA", RecordRpcStringFreeA, &realRpcStringFreeA);
    return all;
}

// Also cancels a pending heap failure, so FailHeapRequest has to come after this call.
void StartRecording(DeviceList list, std::vector<std::string> first)
{
    recording = Recording{};
    heapRequests = 0;
    failingRequest = 0;
    heapExhausted = false;
    listMode = list;
    listFirst = std::move(first);
}

void SetWaits(Waits waits)
{
    waitMode = waits;
}

Waits CurrentWaits()
{
    return waitMode;
}

std::uint64_t VirtualWaitedMs()
{
    return virtualWaitedMs;
}

// Refers to the live log: later calls add to it and StartRecording empties it, so copy what must
// outlast them.
const Recording &Recorded()
{
    return recording;
}

// Does not restart the count. After five requests, n = 3 fails nothing more, but with `exhausted`
// the sixth and later ones fail.
void FailHeapRequest(std::size_t n, bool exhausted)
{
    failingRequest = n;
    heapExhausted = exhausted;
}

std::size_t HeapRequests()
{
    return heapRequests;
}

std::size_t HeapBlocksOutstanding()
{
    return heapBlocks.size();
}

std::size_t RpcStringsOutstanding()
{
    return rpcStrings.size();
}

std::size_t RpcBadFrees()
{
    return rpcBadFrees;
}
