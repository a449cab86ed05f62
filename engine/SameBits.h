#pragma once

#include <cstring>
#include <type_traits>

// True when two values (or two arrays of values) hold the same bits. Unlike ==, it tells
// -0 from +0 and finds two equal NaNs equal: what two copies of a state must share to
// go on giving the same output bit for bit. Meant for types without padding.
template <typename T>
inline bool sameBits (const T& a, const T& b) noexcept
{
    static_assert (std::is_trivially_copyable_v<T>, "compared as bytes");
    return std::memcmp (&a, &b, sizeof (T)) == 0;
}
