// The Windows kernel operations the library calls, served by the simulated machine.
#include <cstring>

#include "sim/model/adapter_contract.h"
#include "sim/native/call_log.h"
#include "sim/native/clock.h"
#include "sim/native/faults.h"
#include "sim/native/kernel_state.h"
#include "src/platform/little_endian.h"
#include "src/platform/native_api.h"
#include "sim/native/text_channels.h"

namespace sim::detail {

KernelState &Kernel()
{
    // Built on first use, so it is ready even for callers that run during static initialisation.
    static KernelState state;
    return state;
}

void ResetKernel()
{
    // Adapters and open handles must go together, since the handle map holds indexes into the
    // adapter vector. Handle numbering starts over at 0x100 too, so a handle kept across a reset
    // may equal a new one.
    Kernel() = KernelState{};
}

} // namespace sim::detail

using sim::Op;
using sim::detail::Kernel;
using sim::detail::LoggedCall;
using sim::detail::ShouldFail;

namespace {

constexpr char DevicePrefix[] = "\\\\.\\";

std::string DeviceListBytes()
{
    // A raw list replaces the names built from the devices, but CreateFileA still looks in the
    // devices.
    if (Kernel().rawDeviceList)
        return *Kernel().rawDeviceList;
    std::string bytes;
    for (const auto &device : Kernel().devices) {
        bytes += device.name;
        bytes += '\0';
    }
    // The second NUL closes the list: names "ab" and "c" give ab, NUL, c, NUL, NUL, 6 bytes. With
    // no devices the list is this one NUL.
    bytes += '\0';
    return bytes;
}

} // namespace

extern "C" DWORD WINAPI QueryDosDeviceA(LPCSTR lpDeviceName, LPSTR lpTargetPath, DWORD ucchMax)
{
    LoggedCall call{Op::QueryDosDeviceA};
    call.code = ucchMax;
    call.nullArgument = lpDeviceName == nullptr;
    // ShouldFail comes first so that the call is counted even when another condition refuses it.
    // Only the full listing is served, so a non-null device name answers 0.
    if (ShouldFail() || Kernel().failDeviceList || lpDeviceName != nullptr || lpTargetPath == nullptr)
        return 0;
    const std::string bytes = DeviceListBytes();
    std::size_t count = bytes.size();
    // A raw list is cut to the capacity, which lets a test present a list without its closing
    // NULs. A built list must fit whole or the call answers 0.
    if (Kernel().rawDeviceList)
        count = std::min<std::size_t>(count, ucchMax);
    else if (count > ucchMax)
        return 0; // ERROR_INSUFFICIENT_BUFFER
    std::memcpy(lpTargetPath, bytes.data(), count);
    call.result = static_cast<DWORD>(count);
    return call.result;
}

extern "C" HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                                     LPSECURITY_ATTRIBUTES, DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes,
                                     HANDLE)
{
    LoggedCall call{Op::CreateFileA};
    call.text = lpFileName != nullptr ? lpFileName : "";
    call.access = dwDesiredAccess;
    call.share = dwShareMode;
    call.disposition = dwCreationDisposition;
    call.attributes = dwFlagsAndAttributes;
    if (ShouldFail() || lpFileName == nullptr || std::strncmp(lpFileName, DevicePrefix, 4) != 0)
        return INVALID_HANDLE_VALUE;
    const char *name = lpFileName + 4;
    for (const auto &device : Kernel().devices) {
        // The comparison is exact, case included. A listed name without an adapter is passed over,
        // so a later entry of the same name that has one still opens.
        if (device.name == name && device.adapterId) {
            HANDLE handle = reinterpret_cast<HANDLE>(Kernel().nextHandle);
            // Handles run 0x100, 0x104, 0x108 and are not reused before a reset, so a stale handle
            // is not mistaken for a newer one.
            Kernel().nextHandle += 4;
            Kernel().open[handle] = *device.adapterId;
            call.handle = reinterpret_cast<std::uintptr_t>(handle);
            return handle;
        }
    }
    return INVALID_HANDLE_VALUE;
}

extern "C" BOOL WINAPI DeviceIoControl(HANDLE hDevice, DWORD dwIoControlCode, LPVOID lpInBuffer, DWORD nInBufferSize,
                                       LPVOID lpOutBuffer, DWORD nOutBufferSize, LPDWORD lpBytesReturned,
                                       LPOVERLAPPED lpOverlapped)
{
    LoggedCall call{Op::DeviceIoControl};
    call.code = dwIoControlCode;
    const auto *input = static_cast<const std::uint8_t *>(lpInBuffer);
    if (input != nullptr)
        call.input.assign(input, input + nInBufferSize);
    auto *output = static_cast<std::uint8_t *>(lpOutBuffer);
    call.outputLength = nOutBufferSize;
    // Copied before the request is served, so the log holds what the caller put into the output
    // buffer. A set request carries its record there.
    if (output != nullptr)
        call.output.assign(output, output + nOutBufferSize);
    call.outputAddress = reinterpret_cast<std::uintptr_t>(lpOutBuffer);
    call.handle = reinterpret_cast<std::uintptr_t>(hDevice);
    if (ShouldFail())
        return FALSE;
    const auto open = Kernel().open.find(hDevice);
    // These refusals leave lpBytesReturned untouched. The input must be exactly the 4 bytes of the
    // OID.
    if (open == Kernel().open.end() || dwIoControlCode != ADAPTER_IOCTL_QUERY_GLOBAL_STATS || input == nullptr ||
        nInBufferSize != 4 || lpOverlapped != nullptr) {
        return FALSE;
    }
    const std::uint32_t oid = ReadLittleEndian32(input);
    std::uint32_t reported = 0;
    const bool ok = Kernel().adapters[open->second].Serve(oid, output, nOutBufferSize, call.outputAddress,
                                                          &reported);
    // Written even when the adapter fails the request, so a failure can come with a byte count.
    if (lpBytesReturned != nullptr)
        *lpBytesReturned = reported;
    call.result = ok;
    return ok ? TRUE : FALSE;
}

extern "C" BOOL WINAPI CloseHandle(HANDLE hObject)
{
    LoggedCall call{Op::CloseHandle};
    call.handle = reinterpret_cast<std::uintptr_t>(hObject);
    // Erasing the entry makes a second close of the same handle count as a bad one.
    if (Kernel().open.erase(hObject) == 0) {
        ++Kernel().badCloses;
        return FALSE;
    }
    return TRUE;
}

extern "C" VOID WINAPI Sleep(DWORD dwMilliseconds)
{
    LoggedCall call{Op::Sleep};
    call.code = dwMilliseconds;
    // Sleep has no result to fail with, so the answer is dropped; the call still counts, and a
    // fault of kind Throw leaves here before the clock moves.
    ShouldFail();
    sim::detail::Advance(dwMilliseconds);
}

extern "C" VOID WINAPI OutputDebugStringA(LPCSTR lpOutputString)
{
    LoggedCall call{Op::OutputDebugStringA};
    call.text = lpOutputString != nullptr ? lpOutputString : "";
    ShouldFail();
    sim::detail::EchoDebugLine(lpOutputString != nullptr ? lpOutputString : "");
}
