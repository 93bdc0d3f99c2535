// What the system's RPC GUID conversions and the wireless LAN client-handle calls answer, as plain
// data. The native tests run these rows against the simulated machine; the Windows conformance host
// runs the same rows against the implementation in the system directory. A row marked `wineGap`
// is the system's documented answer where Wine's own implementation answers otherwise: the native
// run holds the simulated machine to it, the Wine run reports the difference without failing.
#ifndef QUENTAR_TESTS_SYSTEM_API_CASES_H
#define QUENTAR_TESTS_SYSTEM_API_CASES_H

#include <cstdint>
#include <cstring>

namespace system_api_cases {

constexpr std::uint32_t RpcOk = 0;
constexpr std::uint32_t InvalidStringUuid = 1705; // RPC_S_INVALID_STRING_UUID
constexpr std::uint32_t Success = 0;
constexpr std::uint32_t InvalidHandle = 6;     // ERROR_INVALID_HANDLE
constexpr std::uint32_t NotSupported = 50;     // ERROR_NOT_SUPPORTED
constexpr std::uint32_t InvalidParameter = 87; // ERROR_INVALID_PARAMETER

// Written into every output before a call, to show which ones the call left alone.
constexpr std::uint32_t Marker = 0xdeadbeef;

// A GUID in its four fields, the layout of the system's GUID.
struct GuidFields {
    std::uint32_t data1;
    std::uint16_t data2;
    std::uint16_t data3;
    std::uint8_t data4[8];
};

// The fields as the platform's GUID type, which has the same layout.
template <typename Guid>
Guid GuidOf(const GuidFields &fields)
{
    static_assert(sizeof(Guid) == sizeof(GuidFields), "the platform's GUID has the table's layout");
    Guid guid;
    std::memcpy(&guid, &fields, sizeof guid);
    return guid;
}

// A GUID output before the call: the marker in the first field, 0xde in every other byte.
template <typename Guid>
Guid MarkedGuid()
{
    Guid guid;
    std::memset(&guid, 0xde, sizeof guid);
    guid.Data1 = Marker;
    return guid;
}

// A handle output before the call.
template <typename Handle>
Handle MarkedHandle()
{
    return reinterpret_cast<Handle>(static_cast<std::uintptr_t>(Marker));
}

constexpr GuidFields Sample = {0x6c2d4f8a, 0x1b3e, 0x4c5d, {0x9e, 0x7f, 0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0x5f}};
constexpr GuidFields Nil = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
constexpr GuidFields AllOnes = {0xffffffff, 0xffff, 0xffff, {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}};

struct FromStringCase {
    const char *row;
    const char *text; // nullptr: a null text
    std::uint32_t status;
    const GuidFields *guid; // what the call writes; nullptr: the marked GUID stays as it was
    bool wineGap;
};

constexpr FromStringCase FromStringCases[] = {
    {"lower case", "6c2d4f8a-1b3e-4c5d-9e7f-0a1b2c3d4e5f", RpcOk, &Sample, false},
    {"upper case", "6C2D4F8A-1B3E-4C5D-9E7F-0A1B2C3D4E5F", RpcOk, &Sample, false},
    {"mixed case", "6c2D4f8A-1b3E-4C5d-9e7F-0a1B2c3D4e5F", RpcOk, &Sample, false},
    {"all ones", "ffffffff-ffff-ffff-ffff-ffffffffffff", RpcOk, &AllOnes, false},
    {"null text reads as the nil GUID", nullptr, RpcOk, &Nil, false},
    {"empty text", "", InvalidStringUuid, nullptr, false},
    {"braces", "{6c2d4f8a-1b3e-4c5d-9e7f-0a1b2c3d4e5f}", InvalidStringUuid, nullptr, false},
    {"one digit short", "6c2d4f8a-1b3e-4c5d-9e7f-0a1b2c3d4e5", InvalidStringUuid, nullptr, false},
    {"one digit long", "6c2d4f8a-1b3e-4c5d-9e7f-0a1b2c3d4e5f0", InvalidStringUuid, nullptr, false},
    {"not a hexadecimal digit", "6c2d4f8a-1b3e-4c5d-9e7f-0a1b2c3d4e5g", InvalidStringUuid, nullptr, false},
    {"hyphen out of place", "6c2d4f8a1-b3e-4c5d-9e7f-0a1b2c3d4e5f", InvalidStringUuid, nullptr, false},
    {"trailing space", "6c2d4f8a-1b3e-4c5d-9e7f-0a1b2c3d4e5 ", InvalidStringUuid, nullptr, false},
    {"no hyphens", "6c2d4f8a1b3e4c5d9e7f0a1b2c3d4e5f0000", InvalidStringUuid, nullptr, false},
};

// UuidToStringA writes lower case; RpcStringFreeA then releases the text. The system's release also
// nulls the caller's pointer; Wine's leaves it as it was.
constexpr bool FreeNullsPointerWineGap = true;

struct ToStringCase {
    const char *row;
    GuidFields guid;
    const char *text;
};

constexpr ToStringCase ToStringCases[] = {
    {"sample", Sample, "6c2d4f8a-1b3e-4c5d-9e7f-0a1b2c3d4e5f"},
    {"nil", Nil, "00000000-0000-0000-0000-000000000000"},
    {"all ones", AllOnes, "ffffffff-ffff-ffff-ffff-ffffffffffff"},
};

struct OpenCase {
    const char *row;
    std::uint32_t clientVersion;
    bool reservedGiven; // a non-null reserved argument
    bool nullVersionOut;
    bool nullHandleOut;
    std::uint32_t result;
    std::uint32_t negotiated; // written on success; on failure both outputs keep the marker
    bool wineGap;
};

constexpr OpenCase OpenCases[] = {
    {"client version 1", 1, false, false, false, Success, 1, false},
    {"client version 2", 2, false, false, false, Success, 2, false},
    {"client version 0", 0, false, false, false, NotSupported, 0, false},
    {"client version 3", 3, false, false, false, NotSupported, 0, false},
    {"reserved not null", 2, true, false, false, InvalidParameter, 0, false},
    {"null negotiated-version pointer", 2, false, true, false, InvalidParameter, 0, false},
    {"null handle pointer", 2, false, false, true, InvalidParameter, 0, false},
};

// Which handle a close is given.
enum class CloseHandleKind { Open, Null, NeverOpened, AlreadyClosed };

// A value no open call has handed out.
constexpr std::uintptr_t NeverOpenedHandle = 0x0badf00d;

// The handle a close row is given, made with the implementation's own open and close at client
// version 2. `prepared` is false when that open or first close failed.
template <typename Handle, typename Dword, typename Open, typename Close>
Handle HandleFor(CloseHandleKind kind, Open open, Close close, bool *prepared)
{
    *prepared = true;
    Handle handle = nullptr;
    Dword negotiated = 0;
    switch (kind) {
    case CloseHandleKind::Open:
    case CloseHandleKind::AlreadyClosed:
        *prepared = open(2, nullptr, &negotiated, &handle) == Success &&
                    (kind == CloseHandleKind::Open || close(handle, nullptr) == Success);
        break;
    case CloseHandleKind::Null:
        break;
    case CloseHandleKind::NeverOpened:
        handle = reinterpret_cast<Handle>(NeverOpenedHandle);
        break;
    }
    return handle;
}

struct CloseCase {
    const char *row;
    CloseHandleKind handle;
    bool reservedGiven;
    std::uint32_t result;
    // Whether the handle is still open afterwards (a second close with null reserved succeeds).
    bool stillOpen;
    bool wineGap;
};

constexpr CloseCase CloseCases[] = {
    {"an open handle", CloseHandleKind::Open, false, Success, false, false},
    {"reserved not null", CloseHandleKind::Open, true, InvalidParameter, true, false},
    {"null handle", CloseHandleKind::Null, false, InvalidParameter, false, false},
    {"a handle never opened", CloseHandleKind::NeverOpened, false, InvalidHandle, false, false},
    {"a handle closed before", CloseHandleKind::AlreadyClosed, false, InvalidHandle, false, false},
};

} // namespace system_api_cases

#endif
