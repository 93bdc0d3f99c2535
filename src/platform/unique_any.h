// One owner for every kind of resource the library obtains: it releases the resource on every
// way out of a scope, exceptions included, and its release never throws.
#ifndef QUENTAR_UNIQUE_ANY_H
#define QUENTAR_UNIQUE_ANY_H

#include <utility>

namespace quentar {

// Traits name the resource's type, its invalid value and its release:
//   struct T { using type = ...; static type invalid() noexcept; static void close(type) noexcept; };
template <typename Traits>
class unique_any {
public:
    using type = typename Traits::type;

    unique_any() noexcept = default;
    explicit unique_any(type value) noexcept : value_(value) {}
    unique_any(const unique_any &) = delete;
    unique_any &operator=(const unique_any &) = delete;
    unique_any(unique_any &&other) noexcept : value_(other.release()) {}
    unique_any &operator=(unique_any &&other) noexcept
    {
        reset(other.release());
        return *this;
    }
    ~unique_any() { reset(); }

    type get() const noexcept { return value_; }
    explicit operator bool() const noexcept { return value_ != Traits::invalid(); }

    // For operations that hand the resource back through an out-parameter.
    type *put() noexcept
    {
        reset();
        return &value_;
    }

    type release() noexcept { return std::exchange(value_, Traits::invalid()); }

    void reset(type value = Traits::invalid()) noexcept
    {
        type old = std::exchange(value_, value);
        if (old != Traits::invalid())
            Traits::close(old);
    }

private:
    type value_ = Traits::invalid();
};

} // namespace quentar

#endif
