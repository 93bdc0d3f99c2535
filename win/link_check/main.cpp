// A MinGW host linked against libQUENTAR.dll.a, as a customer's would be: its imports of the class
// members and the variable must bind to the decorated exports. It makes no measurement (no adapter is
// present, so GetAntRSSI leaves its result alone) and exits 0 only when every import works.
#include <cstdio>

#include "quentar.h"

int main()
{
    int failures = 0;
    const auto check = [&failures](bool ok, const char *what) {
        if (!ok) {
            std::printf("link check: %s\n", what);
            ++failures;
        }
    };

    check(nQUENTAR == 1, "nQUENTAR reads 1 through the import library");
    CQUENTAR left;
    CQUENTAR right;
    check(&(left = right) == &left, "the imported assignment returns its left side");
    int result = 0x5eed;
    check(GetAntRSSI(0, &result) == 1 && result == 0x5eed, "GetAntRSSI without an adapter returns 1, result untouched");
    std::printf("link check: %s\n", failures == 0 ? "every import of libQUENTAR.dll.a works" : "FAILED");
    return failures == 0 ? 0 : 1;
}
