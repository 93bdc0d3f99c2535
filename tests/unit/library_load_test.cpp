// libquentar.so as a host loads it: by name at run time, finding its exports and nothing of its
// insides, and measuring through the function it looks up.
#include <dlfcn.h>

#include "src/module/buffers.h"
#include "quentar.h"
#include "quentar_exports.h"
#include "tests/support/sim_test.h"

namespace {

// Opens the shared library anew for each test and closes it afterwards, checking that neither step
// makes a platform call. The simulated machine is reset before the library is loaded, so any call
// logged by the time a test begins comes from loading. The tests then reach the library only
// through dlsym.
class LibraryLoadTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        library_ = dlopen(QUENTAR_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library_, nullptr) << dlerror();
    }

    void TearDown() override
    {
        // TearDown also runs when SetUp failed, in which case there is no library to close.
        if (library_ != nullptr) {
            const std::size_t calls = sim::Calls().size();
            EXPECT_EQ(dlclose(library_), 0) << dlerror();
            EXPECT_EQ(sim::Calls().size(), calls) << "unloading made platform calls";
        }
    }

    void *library_ = nullptr;
};

TEST_F(LibraryLoadTest, Symbols)
{
    EXPECT_TRUE(sim::Calls().empty()) << "loading made platform calls:\n" << sim::Describe(sim::Calls());
    // The export table expands to one expected row per symbol; the rows added after it are
    // internal names, most of them mangled C++, which must not be found.
    const struct {
        const char *name;
        bool exported;
    } rows[] = {
#define QUENTAR_EXPORTED(ordinal, name, symbol, kind) {#symbol, true},
        QUENTAR_EXPORTS(QUENTAR_EXPORTED)
#undef QUENTAR_EXPORTED
        {"DllMain", false},
        {"_ZN7quentar11FindAdapterEPPv", false},
        {"_ZN7quentar11OpenAdapterEtPPv", false},
        {"_ZN7quentar13DosDeviceListE", false},
        {"_ZN7quentar20CurrentInterfaceGuidE", false},
        {"_ZN8CQUENTARC2Ev", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const void *symbol = dlsym(library_, row.name);
        EXPECT_EQ(symbol != nullptr, row.exported)
            << "expected " << (row.exported ? "exported" : "hidden") << ", got "
            << (symbol != nullptr ? "exported" : "hidden");
    }
    const auto *variable = static_cast<const int *>(dlsym(library_, "nQUENTAR"));
    ASSERT_NE(variable, nullptr);
    EXPECT_EQ(*variable, 1) << "nQUENTAR: expected 1, got " << *variable;
}

TEST_F(LibraryLoadTest, MeasuresThroughTheLoadedFunction)
{
    // decltype takes just the function's type from the header; the address called comes from the
    // loaded library.
    const auto getAntRSSI = reinterpret_cast<decltype(&GetAntRSSI)>(dlsym(library_, "GetAntRSSI"));
    ASSERT_NE(getAntRSSI, nullptr) << dlerror();
    sim::LoadDefaultMachine();
    int result = static_cast<int>(0xdeadbeef);

    const int returned = getAntRSSI(0, &result);

    EXPECT_EQ(returned, 1);
    EXPECT_EQ(result, -57) << "expected -57, got " << result;
    EXPECT_EQ(sim::CountOf(sim::Op::DeviceIoControl), 16u);
    EXPECT_EQ(sim::DebugLines().size(), 45u);
    EXPECT_TRUE(NothingOutstanding());
    // The measurement fills the device list buffer of the copy that runs it, so this program's own
    // buffer must still be empty.
    EXPECT_EQ(quentar::DosDeviceList[0], '\0') << "the call went into this program's own copy of the library";
}

} // namespace
