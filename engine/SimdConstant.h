#pragma once

#include <emmintrin.h>
#include <cstdint>

// Four lanes of one float or 32-bit integer constant (two of one double), kept in memory the
// instruction that uses it reads as its operand. Built the usual way (_mm_set1_ps of a
// literal), GCC makes each such constant from a scalar - a load and a shuffle - at every use;
// the per-sample vector code uses dozens. The storage is not const, so the compiler cannot
// fold it back.
namespace simdconstant
{
template <uint32_t bits>
struct FourLanes
{
    alignas (16) __attribute__ ((visibility ("hidden"))) static inline uint32_t value[4] { bits, bits, bits, bits };
};

template <uint64_t bits>
struct TwoLanes
{
    alignas (16) __attribute__ ((visibility ("hidden"))) static inline uint64_t value[2] { bits, bits };
};

template <uint32_t bits>
inline __m128 floats() noexcept
{
    return _mm_load_ps (reinterpret_cast<const float*> (FourLanes<bits>::value));
}

template <uint32_t bits>
inline __m128i integers() noexcept
{
    return _mm_load_si128 (reinterpret_cast<const __m128i*> (FourLanes<bits>::value));
}

template <uint64_t bits>
inline __m128d doubles() noexcept
{
    return _mm_load_pd (reinterpret_cast<const double*> (TwoLanes<bits>::value));
}
} // namespace simdconstant

// _mm_set1_ps (c), _mm_set1_epi32 (c) and _mm_set1_pd (c) for a constant expression c.
#define QUARVEX_SPLAT_PS(c) (simdconstant::floats<__builtin_bit_cast (uint32_t, (float) (c))>())
#define QUARVEX_SPLAT_EPI32(c) (simdconstant::integers<(uint32_t) (int32_t) (c)>())
#define QUARVEX_SPLAT_PD(c) (simdconstant::doubles<__builtin_bit_cast (uint64_t, (double) (c))>())

// For the per-sample vector functions: a second copy compiled for AVX, chosen once when the
// program loads on a processor that has it. The operations are the same, lane for lane and
// bit for bit (no fused multiply-add); their three-operand forms need fewer register copies.
// Build with QUARVEX_NO_AVX_CLONES defined to check the plain copy on a processor with AVX.
#ifdef QUARVEX_NO_AVX_CLONES
 #define QUARVEX_AVX_CLONES
#else
 #define QUARVEX_AVX_CLONES __attribute__ ((target_clones ("avx", "default")))
#endif
