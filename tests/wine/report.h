// The verdicts of the conformance run: a case is one table row or one named check; it passes when
// every expectation in it holds. A failed case prints one line, naming the case and saying
// "expected X, got Y" for each expectation that failed, with the file and line of the expectation
// (taken at the call, so no call site writes them).
#ifndef QUENTAR_WIN_REPORT_H
#define QUENTAR_WIN_REPORT_H

#include <cstdint>
#include <string>

class Case {
public:
    explicit Case(std::string name) : name_(std::move(name)) {}
    // A case where the platform under test is known to differ from the system's documented answer:
    // a difference is reported as a gap, not counted as a failure.
    enum KnownGap { PlatformGap };
    Case(std::string name, KnownGap) : name_(std::move(name)), knownGap_(true) {}
    Case(const Case &) = delete;
    Case &operator=(const Case &) = delete;
    ~Case();

    void Expect(bool holds, const std::string &what, const std::string &expected, const std::string &got,
                const char *file = __builtin_FILE(), int line = __builtin_LINE());
    void Equal(const std::string &what, long long expected, long long got, const char *file = __builtin_FILE(),
               int line = __builtin_LINE());
    void Equal(const std::string &what, const std::string &expected, const std::string &got,
               const char *file = __builtin_FILE(), int line = __builtin_LINE());
    void Hex(const std::string &what, std::uint32_t expected, std::uint32_t got, const char *file = __builtin_FILE(),
             int line = __builtin_LINE());

private:
    std::string name_;
    std::string failures_;
    bool knownGap_ = false;
};

// Printed at the end: "N known gaps" when there are any, then "N passed, N failed". Zero failures and at least one case make the run green.
int FinishReport();

// Text of bytes, for comparisons and messages: "01 00 22 ff".
std::string HexBytes(const void *bytes, std::size_t count);
// Control characters made visible, so that compared texts show their line ends.
std::string Visible(const std::string &text);

#endif
