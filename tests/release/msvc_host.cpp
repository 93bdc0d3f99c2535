// A host built the way Microsoft's tools build one: clang in Microsoft's mode (their C++ ABI and
// decorated names), linked by lld-link against the release's QUENTAR.lib. There is no C runtime,
// so the host declares the few system functions it needs. It writes the same report as the CMake
// consumer (tests/release/consumer), one line per export, on standard error.
#include "quentar.h"

extern "C" {
__declspec(dllimport) void *__stdcall GetStdHandle(unsigned long handle);
__declspec(dllimport) int __stdcall WriteFile(void *file, const void *bytes, unsigned long length,
                                              unsigned long *written, void *overlapped);
__declspec(dllimport) __declspec(noreturn) void __stdcall ExitProcess(unsigned int code);
}

namespace {

constexpr unsigned long StandardError = static_cast<unsigned long>(-12);

unsigned long Length(const char *text)
{
    unsigned long length = 0;
    while (text[length] != '\0')
        ++length;
    return length;
}

void Put(const char *text)
{
    unsigned long written = 0;
    WriteFile(GetStdHandle(StandardError), text, Length(text), &written, nullptr);
}

void Put(int value)
{
    char digits[12];
    int at = sizeof digits - 1;
    digits[at] = '\0';
    unsigned int magnitude = value < 0 ? 0u - static_cast<unsigned int>(value) : static_cast<unsigned int>(value);
    do {
        digits[--at] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        digits[--at] = '-';
    Put(digits + at);
}

int Run()
{
    Put("version " QUENTAR_VERSION "\n");
    Put("nQUENTAR ");
    Put(nQUENTAR);
    CQUENTAR left;
    CQUENTAR right;
    Put(&(left = right) == &left ? "\nassignment returns its left side\n" : "\nassignment returns another object\n");
    constexpr int untouched = static_cast<int>(0xdeadbeef);
    int result = untouched;
    Put("GetAntRSSI(0) returned ");
    Put(GetAntRSSI(0, &result));
    if (result == untouched) {
        Put(", result untouched\n");
    } else {
        Put(", result ");
        Put(result);
        Put("\n");
    }
    Put("Wlan_Connect returned ");
    Put(Wlan_Connect("QUENTAR-TEST"));
    Put("\nWlan_Disconnect returned ");
    Put(Wlan_Disconnect());
    Put("\n");
    return 0;
}

} // namespace

extern "C" void mainCRTStartup()
{
    ExitProcess(static_cast<unsigned int>(Run()));
}
