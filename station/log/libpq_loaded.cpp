// libpq loaded by name when first needed (Linux), from the system's libpq5 package.
#include "station/log/libpq_calls.h"

#include <dlfcn.h>

#include "src/platform/unique_any.h"

namespace station::log {

namespace {

constexpr char LibpqName[] = "libpq.so.5";

struct SharedObjectTraits {
    using type = void *;
    static type invalid() noexcept { return nullptr; }
    static void close(type handle) noexcept { dlclose(handle); }
};
using SharedObject = quentar::unique_any<SharedObjectTraits>;

struct Loaded {
    SharedObject library;
    Libpq calls;
    std::string failure;
};

Loaded Load()
{
    Loaded loaded;
    // RTLD_NOW makes an unresolved symbol fail here rather than in the middle of a later call;
    // RTLD_LOCAL keeps libpq's symbols out of other libraries' lookups.
    loaded.library = SharedObject(dlopen(LibpqName, RTLD_NOW | RTLD_LOCAL));
    if (!loaded.library) {
        const char *reason = dlerror();
        loaded.failure = std::string("the PostgreSQL client library cannot be loaded (install libpq5): ") +
                         (reason != nullptr ? reason : LibpqName);
        return loaded;
    }
// Every function is looked up, but only the first one missing is named in failure.
#define QUENTAR_LIBPQ_FIND(name)                                                                                \
    loaded.calls.name = reinterpret_cast<decltype(&::name)>(dlsym(loaded.library.get(), #name));               \
    if (loaded.calls.name == nullptr && loaded.failure.empty())                                                 \
        loaded.failure = std::string(LibpqName) + " has no " #name;
    QUENTAR_LIBPQ_FUNCTIONS(QUENTAR_LIBPQ_FIND)
#undef QUENTAR_LIBPQ_FIND
    return loaded;
}

} // namespace

const Libpq *LoadLibpq(std::string *why)
{
    // Runs once, even with several threads calling; a failure is kept as well, so installing the
    // library helps only after a restart.
    static const Loaded loaded = Load();
    // One missing function is enough to refuse the whole table, so callers need not test single
    // entries for null.
    if (!loaded.failure.empty()) {
        *why = loaded.failure;
        return nullptr;
    }
    return &loaded.calls;
}

} // namespace station::log
