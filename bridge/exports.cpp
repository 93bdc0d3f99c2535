// QUENTAR64.dll's exports: the three functions of quentar.h carried out by the 32-bit library in the
// helper, and the class and the variable, which carry no behaviour, here.
#include <cstdio>
#include <cstring>
#include <string>

#include "bridge/helper.h"
#include "quentar.h"
#include "bridge/wire.h"

namespace {

namespace wire = bridge_wire;

// A call that fails this way says so in one line, and gives what the library gives when nothing
// can be done.
bool Forward(char kind, const std::string &arguments, bridge::Outcome *outcome)
{
    std::string why;
    if (bridge::Call(kind, arguments, outcome, &why))
        return true;
    std::fprintf(stderr, "error: QUENTAR64.dll: %s\n", why.c_str());
    return false;
}

} // namespace

extern "C" int QUENTAR_CALL GetAntRSSI(unsigned short antenna, int *result)
{
    std::string arguments;
    arguments.push_back(static_cast<char>(antenna));
    arguments.push_back(static_cast<char>(antenna >> 8));
    arguments.push_back(static_cast<char>(result != nullptr));
    wire::PutInt(&arguments, result != nullptr ? *result : 0);
    bridge::Outcome outcome;
    if (!Forward(wire::Measure, arguments, &outcome))
        return 1;
    if (outcome.written)
        *result = outcome.result;
    return outcome.returned;
}

extern "C" int QUENTAR_CALL Wlan_Connect(const char *name)
{
    std::string arguments(1, static_cast<char>(name != nullptr));
    if (name != nullptr)
        arguments.append(name, strnlen(name, wire::NetworkNameBytes));
    bridge::Outcome outcome;
    return Forward(wire::Connect, arguments, &outcome) ? outcome.returned : 0;
}

extern "C" int QUENTAR_CALL Wlan_Disconnect(void)
{
    bridge::Outcome outcome;
    return Forward(wire::Disconnect, "", &outcome) ? outcome.returned : 1;
}

// Microsoft's x64 constructors give `this` back in RAX, which their callers may use; GCC's return
// nothing. A plain function taking `this` as its first argument has the same convention, so this is
// what the constructor's export names.
extern "C" CQUENTAR *CQUENTAR_Construct(CQUENTAR *self)
{
    return self;
}

CQUENTAR &CQUENTAR::operator=(const CQUENTAR &)
{
    return *this;
}

int nQUENTAR = 1;
