/*
 * Sets up simulated adapters as driver services and takes them down again. RunningAdapters::Start
 * creates or opens a service for each spec, writes the prepared answers into its registry key and
 * then starts the driver. ReadLog goes the other way, through the device: it opens the DOS name
 * and asks the driver for its log. The destructor uses that log to wait for open handles before it
 * stops the services, which stay installed. CreateAdapterServices and RemoveAdapterServices work
 * on the same fixed set of names without a RunningAdapters object.
 */
#include "tests/wine/adapters.h"

#include <cstdio>
#include <cstring>

#include "tests/wine/host_path.h"
#include "src/platform/little_endian.h"

namespace {

constexpr char ServicePrefix[] = "QuentarAdapter";
constexpr char DriverFile[] = "quentar_adapter.sys";
constexpr char ServicesKey[] = "System\\CurrentControlSet\\Services\\";
// Services are numbered 0 to 3. Start refuses more, because RemoveAdapterServices looks for these
// names alone and would leave others behind.
constexpr int MaxAdapters = 4;
constexpr int StartAttempts = 4;
// Also limits the wait for a started driver to report that it is running.
constexpr DWORD StopTimeoutMs = 10000;
constexpr DWORD CloseTimeoutMs = 2000;
constexpr DWORD CloseSettleMs = 100;

std::string ServiceName(std::size_t index)
{
    return ServicePrefix + std::to_string(index);
}

std::string DriverPath()
{
    // Nothing is put between the two parts, so HostFolder must return a path that ends in a
    // separator.
    return HostFolder() + DriverFile;
}

void PutLittleEndian(std::vector<std::uint8_t> *bytes, std::uint32_t value)
{
    // The vector grows first and data() is taken afterwards, because growing can move the bytes.
    bytes->resize(bytes->size() + 4);
    WriteLittleEndian32(bytes->data() + bytes->size() - 4, value);
}

// Packs the answers one after another: flags, reported number and length as little-endian 32-bit
// words, then the bytes, padded with zeros to a multiple of 4. An answer of 2 bytes takes 12 + 2 +
// 2 = 16 bytes.
std::vector<std::uint8_t> Records(const std::vector<DriverAnswer> &answers)
{
    std::vector<std::uint8_t> blob;
    for (const DriverAnswer &answer : answers) {
        const std::uint32_t flags =
            (answer.fail ? ADAPTER_ANSWER_FAIL : 0u) | (answer.reportedGiven ? ADAPTER_ANSWER_REPORTED : 0u);
        PutLittleEndian(&blob, flags);
        PutLittleEndian(&blob, answer.reported);
        // The length without padding, so a reader has to round it up to find the next record.
        PutLittleEndian(&blob, static_cast<std::uint32_t>(answer.bytes.size()));
        blob.insert(blob.end(), answer.bytes.begin(), answer.bytes.end());
        while (blob.size() % 4 != 0)
            blob.push_back(0);
    }
    return blob;
}

// Needs an existing service, whose key it opens. Values are overwritten or added, and old answers
// are deleted first, since one for an OID that the new spec lacks would otherwise remain.
bool Describe(const std::string &service, const AdapterSpec &adapter, std::string *why)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, (ServicesKey + service).c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) {
        *why = "cannot open the service key of " + service;
        return false;
    }
    // Answers of an earlier case go first.
    for (;;) {
        char name[256];
        DWORD nameLength = sizeof name;
        bool removed = false;
        // The call replaces nameLength with the length of the name found, so it must be set back
        // to the buffer size at each step. Deleting a value shifts the indexes of the others; the
        // search therefore starts again from 0 after each deletion and ends with a pass that finds
        // nothing.
        for (DWORD index = 0; RegEnumValueA(key, index, name, &nameLength, nullptr, nullptr, nullptr, nullptr) ==
                              ERROR_SUCCESS;
             ++index, nameLength = sizeof name) {
            if (std::strncmp(name, "Oid", 3) == 0) {
                RegDeleteValueA(key, name);
                removed = true;
                break;
            }
        }
        if (!removed)
            break;
    }
    // Widened from 16 bits, because a REG_DWORD value takes four bytes.
    const DWORD deviceId = adapter.deviceId;
    const DWORD reject = adapter.rejectSets ? 1 : 0;
    // From the first failed write on, the && skips the remaining ones, while the key is still
    // closed below.
    bool ok = RegSetValueExA(key, "DeviceId", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&deviceId),
                             sizeof deviceId) == ERROR_SUCCESS;
    // The size counts the terminating zero, which a REG_SZ value has to include.
    ok = ok && RegSetValueExA(key, "DosName", 0, REG_SZ, reinterpret_cast<const BYTE *>(adapter.dosName.c_str()),
                              static_cast<DWORD>(adapter.dosName.size() + 1)) == ERROR_SUCCESS;
    ok = ok && RegSetValueExA(key, "RejectSets", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&reject),
                              sizeof reject) == ERROR_SUCCESS;
    for (const AnswerSequence &sequence : adapter.sequences) {
        char name[32];
        // Selection 0 leaves the antenna out of the value name. Two sequences with the same OID
        // and selection get the same name, and the later one replaces the earlier.
        if (sequence.selection == 0)
            std::snprintf(name, sizeof name, ADAPTER_ANSWER_VALUE_FORMAT, static_cast<unsigned>(sequence.oid));
        else
            std::snprintf(name, sizeof name, ADAPTER_ANTENNA_ANSWER_VALUE_FORMAT, static_cast<unsigned>(sequence.oid),
                          static_cast<unsigned>(sequence.selection));
        const std::vector<std::uint8_t> blob = Records(sequence.answers);
        ok = ok && RegSetValueExA(key, name, 0, REG_BINARY, blob.data(), static_cast<DWORD>(blob.size())) ==
                       ERROR_SUCCESS;
    }
    RegCloseKey(key);
    if (!ok)
        *why = "cannot describe " + service + " in its service key";
    return ok;
}

// The caller closes the handle. An existing service is opened as it is and keeps the driver path
// it was created with. On null, GetLastError tells why.
SC_HANDLE OpenOrCreate(SC_HANDLE manager, const std::string &service)
{
    SC_HANDLE handle = CreateServiceA(manager, service.c_str(), service.c_str(), SERVICE_ALL_ACCESS,
                                      SERVICE_KERNEL_DRIVER, SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL,
                                      DriverPath().c_str(), nullptr, nullptr, nullptr, nullptr, nullptr);
    if (handle == nullptr && GetLastError() == ERROR_SERVICE_EXISTS)
        handle = OpenServiceA(manager, service.c_str(), SERVICE_ALL_ACCESS);
    return handle;
}

// The state is queried at least once, even with a timeout of 0. A failed query ends the wait, and
// the result is then false, as the last status read was not the wanted one.
bool WaitForState(SC_HANDLE service, DWORD state, DWORD timeoutMs)
{
    const ULONGLONG until = GetTickCount64() + timeoutMs;
    SERVICE_STATUS status{};
    while (QueryServiceStatus(service, &status) && status.dwCurrentState != state) {
        if (GetTickCount64() > until)
            return false;
        Sleep(10);
    }
    return status.dwCurrentState == state;
}

// The first start after the prefix was made can time out; a later one works.
bool StartWithRetry(SC_HANDLE service, std::string *why)
{
    DWORD error = 0;
    for (int attempt = 0; attempt < StartAttempts; ++attempt) {
        if (StartServiceA(service, 0, nullptr))
            return WaitForState(service, SERVICE_RUNNING, StopTimeoutMs);
        // Taken before Sleep, since later calls can replace the last error. The message below
        // gives the error of the last attempt.
        error = GetLastError();
        if (error == ERROR_SERVICE_ALREADY_RUNNING)
            return true;
        Sleep(200);
    }
    *why = "StartService failed with " + std::to_string(error);
    return false;
}

// Waits only if the stop request was accepted; a service that is not running refuses it and costs
// no time.
void Stop(SC_HANDLE service)
{
    SERVICE_STATUS status{};
    if (ControlService(service, SERVICE_CONTROL_STOP, &status))
        WaitForState(service, SERVICE_STOPPED, StopTimeoutMs);
}

} // namespace

// The cast keeps the bit pattern of a negative value: -70 is stored as BA FF FF FF.
DriverAnswer ValueAnswer(std::int32_t value)
{
    DriverAnswer answer;
    PutLittleEndian(&answer.bytes, static_cast<std::uint32_t>(value));
    return answer;
}

// Makes 14 words, 56 bytes in all: the two chain values, then 0x1002 to 0x100D, each of which
// tells its own position.
DriverAnswer RxStatsAnswer(std::int32_t chain0, std::int32_t chain1)
{
    DriverAnswer answer;
    PutLittleEndian(&answer.bytes, static_cast<std::uint32_t>(chain0));
    PutLittleEndian(&answer.bytes, static_cast<std::uint32_t>(chain1));
    // The words the library does not interpret carry a pattern of their own.
    for (std::uint32_t word = 2; word < 14; ++word)
        PutLittleEndian(&answer.bytes, 0x1000 + word);
    return answer;
}

DriverAnswer FailedAnswer()
{
    DriverAnswer answer;
    answer.fail = true;
    return answer;
}

DriverAnswer FailedAnswerReporting(std::uint32_t reported)
{
    DriverAnswer answer = FailedAnswer();
    // A flag of its own tells a reported 0 from no reported number.
    answer.reportedGiven = true;
    answer.reported = reported;
    return answer;
}

RunningAdapters::~RunningAdapters()
{
    // A device must not go while a handle on it is still being closed (by a child process that has
    // just ended, say): the driver would be gone when the close reaches it.
    for (std::size_t i = 0; i < dosNames_.size(); ++i) {
        // The time limit starts afresh for each adapter. A log that cannot be read ends the wait
        // for that adapter at once.
        const ULONGLONG until = GetTickCount64() + CloseTimeoutMs;
        ADAPTER_LOG log;
        std::string why;
        // The host's own handle for reading the log is open while the driver counts.
        while (ReadLog(i, &log, &why) && log.closes + 1 < log.opens && GetTickCount64() < until)
            Sleep(10);
    }
    // The close of the last handle, the host's own, reaches the driver after CloseHandle returns.
    if (!dosNames_.empty())
        Sleep(CloseSettleMs);
    for (SC_HANDLE service : services_) {
        Stop(service);
        CloseServiceHandle(service);
    }
    if (manager_ != nullptr)
        CloseServiceHandle(manager_);
}

// Meant for one call per object. On failure the services handled so far stay in the members, and
// the destructor stops and closes them.
bool RunningAdapters::Start(const std::vector<AdapterSpec> &adapters, std::string *why)
{
    if (adapters.size() > MaxAdapters) {
        *why = "too many adapters";
        return false;
    }
    manager_ = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    if (manager_ == nullptr) {
        *why = "OpenSCManager failed with " + std::to_string(GetLastError());
        return false;
    }
    for (std::size_t i = 0; i < adapters.size(); ++i) {
        const std::string name = ServiceName(i);
        SC_HANDLE service = OpenOrCreate(manager_, name);
        if (service == nullptr) {
            *why = "cannot create the service " + name + ": " + std::to_string(GetLastError());
            return false;
        }
        // Recorded before the steps that can fail, so that the destructor closes this handle in
        // any case.
        services_.push_back(service);
        // The answers must be in the key before the driver starts, and StartWithRetry is not
        // reached when writing them fails.
        if (!Describe(name, adapters[i], why) || !StartWithRetry(service, why))
            return false;
        // Added only once the driver runs, so the destructor does not try to read logs from a
        // device that never started.
        dosNames_.push_back(adapters[i].dosName);
    }
    return true;
}

// An index without a started adapter throws std::out_of_range from at(). The log is cleared first,
// so it holds zeros when the device cannot be opened.
bool RunningAdapters::ReadLog(std::size_t index, ADAPTER_LOG *log, std::string *why) const
{
    std::memset(log, 0, sizeof *log);
    const std::string path = "\\\\.\\" + dosNames_.at(index);
    // Sharing for reading and writing lets this open coexist with handles that others hold on the
    // device.
    const HANDLE device =
        CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (device == INVALID_HANDLE_VALUE) {
        *why = "cannot open " + path + " to read its log";
        return false;
    }
    DWORD bytes = 0;
    const BOOL ok = DeviceIoControl(device, IOCTL_ADAPTER_READ_LOG, nullptr, 0, log, sizeof *log, &bytes, nullptr);
    CloseHandle(device);
    // A reply of another size counts as a failure too, for instance when driver and host were
    // built with different layouts of ADAPTER_LOG.
    if (!ok || bytes != sizeof *log) {
        *why = "the log of " + path + " did not read";
        return false;
    }
    return true;
}

// Tries the four names whether or not they exist and skips those that do not open. Windows removes
// a deleted service once it has stopped and its last handle is closed, hence the stop before and
// the close after.
void RemoveAdapterServices()
{
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    if (manager == nullptr)
        return;
    for (int i = 0; i < MaxAdapters; ++i) {
        if (SC_HANDLE service = OpenServiceA(manager, ServiceName(i).c_str(), SERVICE_ALL_ACCESS)) {
            Stop(service);
            DeleteService(service);
            CloseServiceHandle(service);
        }
    }
    CloseServiceHandle(manager);
}

bool CreateAdapterServices(std::string *why)
{
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    if (manager == nullptr) {
        *why = "OpenSCManager failed with " + std::to_string(GetLastError());
        return false;
    }
    bool all = true;
    // Ends at the first failure; services made until then stay. One that already exists counts as
    // success.
    for (int i = 0; i < MaxAdapters && all; ++i) {
        SC_HANDLE service = OpenOrCreate(manager, ServiceName(i));
        all = service != nullptr;
        if (all)
            CloseServiceHandle(service);
        else
            *why = "cannot create the service " + ServiceName(i) + ": " + std::to_string(GetLastError());
    }
    CloseServiceHandle(manager);
    return all;
}
