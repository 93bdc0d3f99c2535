// The export table as a host resolves it, the variable and the members of the empty class.
#include <cstring>

#include "report.h"
#include "suite.h"

namespace {

struct ExportRow {
    WORD ordinal;
    const char *name;
};

// The ordinals are under test as well as the names: each pair has to lead to the same address.
constexpr ExportRow Exports[] = {
    {1, quentar_dll::ConstructorName},  {2, quentar_dll::AssignmentName},     {3, quentar_dll::GetAntRSSIName},
    {4, quentar_dll::WlanConnectName}, {5, quentar_dll::WlanDisconnectName}, {6, quentar_dll::VariableName},
};

// MinGW's i686 g++ passes `this` in ECX and the callee pops the rest, as Microsoft's compiler does.
using ConstructorFunction = void(__thiscall *)(void *self);
using AssignmentFunction = void *(__thiscall *)(void *self, const void *other);

// An empty class takes one byte, so the larger buffer also reveals a write beyond the object
// itself.
constexpr std::size_t ObjectBytes = 16;
constexpr unsigned char Marker[4] = {0xef, 0xbe, 0xad, 0xde};

void Mark(unsigned char (&object)[ObjectBytes])
{
    for (std::size_t i = 0; i < ObjectBytes; ++i)
        object[i] = Marker[i % 4];
}

bool StillMarked(const unsigned char (&object)[ObjectBytes])
{
    for (std::size_t i = 0; i < ObjectBytes; ++i) {
        if (object[i] != Marker[i % 4])
            return false;
    }
    return true;
}

} // namespace

void TestExports(quentar_dll::Library *library)
{
    for (const ExportRow &row : Exports) {
        Case c(std::string("export ") + std::to_string(row.ordinal) + " " + row.name);
        FARPROC byName = GetProcAddress(library->module, row.name);
        // MAKEINTRESOURCEA carries the ordinal in the pointer's low word, which makes
        // GetProcAddress look up a number instead of a string.
        FARPROC byOrdinal = GetProcAddress(library->module, MAKEINTRESOURCEA(row.ordinal));
        c.Expect(byName != nullptr, "by name", "an address", "none");
        // Two failed lookups compare equal here, so a missing export is caught by the check on the
        // name above.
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
        // The call returns 1 even without an adapter, so the return value alone does not show
        // whether anything was stored. The pattern makes a write visible, even a write of zero.
        int result = static_cast<int>(0xdeadbeef);
        // No adapter is running yet: the call must behave as it does with nQUENTAR at 1.
        c.Equal("GetAntRSSI", 1, library->GetAntRSSI(0, &result));
        c.Hex("*result", 0xdeadbeef, static_cast<std::uint32_t>(result));
        // The changed value is not put back: it stays in the library's data until the library is
        // loaded afresh.
        c.Hex("nQUENTAR after the call", 0x5a5a5a5a, static_cast<std::uint32_t>(*library->nQUENTAR));
    }

    {
        Case c("CQUENTAR::CQUENTAR through its exported name leaves the object as it was");
        auto construct = quentar_dll::Resolve<ConstructorFunction>(library->module, quentar_dll::ConstructorName);
        unsigned char object[ObjectBytes];
        Mark(object);
        if (construct != nullptr)
            construct(object);
        c.Expect(construct != nullptr && StillMarked(object), "object bytes", "unchanged", HexBytes(object, ObjectBytes));
    }
    {
        Case c("CQUENTAR::operator= through its exported name copies nothing and returns its left side");
        auto assign =
            quentar_dll::Resolve<AssignmentFunction>(library->module, quentar_dll::AssignmentName);
        unsigned char left[ObjectBytes], right[ObjectBytes];
        Mark(left);
        Mark(right);
        // With two buffers marked alike, a copy would leave the left one looking untouched. After
        // this change a copy would put 0x11 into left[0], and StillMarked(left) would fail.
        right[0] = 0x11;
        void *returned = assign != nullptr ? assign(left, right) : nullptr;
        c.Expect(returned == left, "returned", "the left object", returned == right ? "the right object" : "another");
        // Restored so that the right buffer can be held against the plain pattern too; the left
        // one would still show a copied 0x11.
        right[0] = Marker[0];
        c.Expect(StillMarked(left) && StillMarked(right), "object bytes", "unchanged",
                 HexBytes(left, ObjectBytes) + " / " + HexBytes(right, ObjectBytes));
    }
}
