// A MinGW host linked against libQUENTAR.dll.a, as a customer's would be: its imports of the class
// members and the variable must bind to the decorated exports, also from a class of its own derived
// from CQUENTAR (whose constructor calls the base-object constructor). It makes no measurement (no
// adapter is present, so GetAntRSSI leaves its result alone) and exits 0 only when every import works.
#include <cstdio>

#include "quentar.h"

namespace {

class Station : public CQUENTAR {
public:
    explicit Station(int number) : number_(number) {}
    int Number() const { return number_; }

private:
    int number_;
};

} // namespace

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
    Station first(7);
    const Station second(9);
    check(first.Number() == 7 && second.Number() == 9, "a derived class constructs over the imported base");
    check(&(first = second) == &first && first.Number() == 9,
          "a derived class assigns through the imported base's assignment");
    int result = 0x5eed;
    check(GetAntRSSI(0, &result) == 1 && result == 0x5eed, "GetAntRSSI without an adapter returns 1, result untouched");
    std::printf("link check: %s\n", failures == 0 ? "every import of libQUENTAR.dll.a works" : "FAILED");
    return failures == 0 ? 0 : 1;
}
