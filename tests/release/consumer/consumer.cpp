// A host of the released library: what it sees of every export, one line each on standard error
// (the library writes its own lines to standard output). scripts/test-release.sh compares the lines.
#include <cstdio>

#include "quentar.h"

int main()
{
    std::fprintf(stderr, "version %s\n", QUENTAR_VERSION);
    std::fprintf(stderr, "nQUENTAR %d\n", nQUENTAR);
    CQUENTAR left;
    CQUENTAR right;
    std::fprintf(stderr, "assignment returns %s\n", &(left = right) == &left ? "its left side" : "another object");
    constexpr int untouched = static_cast<int>(0xdeadbeef);
    int result = untouched;
    const int returned = GetAntRSSI(0, &result);
    if (result == untouched)
        std::fprintf(stderr, "GetAntRSSI(0) returned %d, result untouched\n", returned);
    else
        std::fprintf(stderr, "GetAntRSSI(0) returned %d, result %d\n", returned, result);
    std::fprintf(stderr, "Wlan_Connect returned %d\n", Wlan_Connect("QUENTAR-TEST"));
    std::fprintf(stderr, "Wlan_Disconnect returned %d\n", Wlan_Disconnect());
    return 0;
}
