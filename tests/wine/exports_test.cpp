// The export table as a host resolves it, the variable and the members of the empty class.
#include <cstdint>
#include <cstring>
#include <string>

#include "tests/wine/report.h"
#include "tests/wine/suite.h"

namespace {

using quentar_dll::Exports;

// The two members, called as code from Microsoft's compiler calls them: `this` in ECX, the
// arguments pushed right to left, the callee pops them, and `this` comes back in EAX.
struct MemberRow {
    const char *name;
    WORD ordinal;
    bool takesOther; // operator= takes the other object by reference, on the stack
};

constexpr MemberRow Members[] = {
    {"CQUENTAR::CQUENTAR", 1, false},
    {"CQUENTAR::operator=", 2, true},
};

constexpr std::uint32_t EaxMarker = 0xdeadbeef;
constexpr std::uint32_t StackGuard = 0xfeedface; // the caller's word just above the arguments

struct ThiscallOutcome {
    std::uint32_t eax;
    std::int32_t espMoved; // bytes between the caller's ESP before the pushes and after the return
    std::uint32_t guard;   // the caller's word above the arguments, after the return
};

ThiscallOutcome CallThiscall(FARPROC member, void *self, const std::uint32_t *arguments, std::uint32_t count)
{
    std::uint32_t eax;
    std::uintptr_t espBefore;
    auto edi = reinterpret_cast<std::uintptr_t>(arguments);
    std::uint32_t edx = count;
    // ESI keeps the caller's ESP (callee-saved in both conventions) and puts it back, so a member
    // that pops too much or too little is measured without breaking this frame.
    asm volatile("pushl %[guard]\n\t"
                 "movl %%esp, %%esi\n\t"
                 "1:\n\t"
                 "testl %%edx, %%edx\n\t"
                 "jz 2f\n\t"
                 "decl %%edx\n\t"
                 "pushl (%%edi,%%edx,4)\n\t"
                 "jmp 1b\n"
                 "2:\n\t"
                 "movl %[marker], %%eax\n\t"
                 "call *%%ebx\n\t"
                 "movl %%esp, %%edi\n\t"
                 "movl (%%esi), %%edx\n\t"
                 "leal 4(%%esi), %%esp\n\t"
                 : "=&a"(eax), "=&S"(espBefore), "+D"(edi), "+d"(edx), "+c"(self)
                 : "b"(member), [marker] "i"(EaxMarker), [guard] "i"(StackGuard)
                 : "memory", "cc");
    return {eax, static_cast<std::int32_t>(edi - espBefore), edx};
}

constexpr std::size_t ObjectBytes = 16;
constexpr std::uint32_t SelfFill = 0xdeadbeef;
constexpr std::uint32_t OtherFill = 0x0badf00d; // unlike SelfFill, so that a copy shows

void Fill(unsigned char (&object)[ObjectBytes], std::uint32_t fill)
{
    for (std::size_t i = 0; i < ObjectBytes; i += sizeof fill)
        std::memcpy(object + i, &fill, sizeof fill);
}

bool StillFilled(const unsigned char (&object)[ObjectBytes], std::uint32_t fill)
{
    unsigned char expected[ObjectBytes];
    Fill(expected, fill);
    return std::memcmp(object, expected, ObjectBytes) == 0;
}

} // namespace

void TestExports(quentar_dll::Library *library)
{
    for (const quentar_dll::Export &row : Exports) {
        Case c(std::string("export ") + std::to_string(row.ordinal) + " " + row.name);
        FARPROC byName = GetProcAddress(library->module, row.name);
        FARPROC byOrdinal = GetProcAddress(library->module, MAKEINTRESOURCEA(row.ordinal));
        c.Expect(byName != nullptr, "by name", "an address", "none");
        c.Expect(byOrdinal == byName, "by ordinal", "the address of the name", byOrdinal ? "another" : "none");
    }
    {
        Case c("export table: no ordinal 7");
        c.Expect(GetProcAddress(library->module, MAKEINTRESOURCEA(7)) == nullptr, "ordinal 7", "none", "an address");
    }

    {
        Case c("nQUENTAR reads 1 after load, and a change by the host changes nothing");
        c.Equal("nQUENTAR", 1, *library->nQUENTAR);
        *library->nQUENTAR = 0x5a5a5a5a;
        int result = static_cast<int>(0xdeadbeef);
        // No adapter is running yet: the call must behave as it does with nQUENTAR at 1.
        c.Equal("GetAntRSSI", 1, library->GetAntRSSI(0, &result));
        c.Hex("*result", 0xdeadbeef, static_cast<std::uint32_t>(result));
        c.Hex("nQUENTAR after the call", 0x5a5a5a5a, static_cast<std::uint32_t>(*library->nQUENTAR));
    }

    for (const MemberRow &row : Members) {
        Case c(std::string(row.name) + " at ordinal " + std::to_string(row.ordinal) +
               ": this in EAX, the caller's stack as it was, nothing written");
        FARPROC member = GetProcAddress(library->module, MAKEINTRESOURCEA(row.ordinal));
        c.Expect(member != nullptr, "the export", "an address", "none");
        if (member == nullptr)
            continue;
        unsigned char self[ObjectBytes], other[ObjectBytes];
        Fill(self, SelfFill);
        Fill(other, OtherFill);
        const std::uint32_t arguments[] = {static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(other))};
        const ThiscallOutcome outcome = CallThiscall(member, self, arguments, row.takesOther ? 1 : 0);
        c.Hex("EAX", static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(self)), outcome.eax);
        c.Equal("ESP moved by", 0, outcome.espMoved);
        c.Hex("the caller's word above the arguments", StackGuard, outcome.guard);
        c.Expect(StillFilled(self, SelfFill), "this object's bytes", "unchanged", HexBytes(self, ObjectBytes));
        c.Expect(StillFilled(other, OtherFill), "the other object's bytes", "unchanged", HexBytes(other, ObjectBytes));
    }
}
