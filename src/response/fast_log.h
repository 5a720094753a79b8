// Logarithm of a ratio for the response kernels. Bit operations, one division and one
// polynomial (no table, no branch), so that a loop over it vectorises without fast-math
// flags. Error: a few ulp of the result, or 4e-16 where the result is near 0.
#pragma once

#include <bit>
#include <cstdint>

namespace quarix::detail {

// ln(num / den) for num, den > 0.
inline double LnRatio(double num, double den) {
    // Split each into 2^k * m with m in [sqrt(1/2), sqrt(2)): shifting the bit pattern by the
    // distance between 1.0 and sqrt(1/2) makes the exponent field count from sqrt(1/2).
    // Zero and subnormals come out as about 2^-1023 and infinity as 2^1024, so the result
    // stays finite (about -709 or +710 nepers); negative numbers and NaN are not handled.
    constexpr std::uint64_t kSqrtHalfBits = 0x3fe6a09e667f3bcdULL;
    constexpr std::uint64_t kShift = 0x3ff0000000000000ULL - kSqrtHalfBits;
    constexpr std::uint64_t kMantissaMask = 0x000fffffffffffffULL;
    // An exponent field e read as the double 2^52 + e: the difference of two is exact.
    constexpr std::uint64_t kTwo52Bits = 0x4330000000000000ULL;
    const std::uint64_t un = std::bit_cast<std::uint64_t>(num) + kShift;
    const std::uint64_t ud = std::bit_cast<std::uint64_t>(den) + kShift;
    const double k = std::bit_cast<double>((un >> 52) | kTwo52Bits) -
                     std::bit_cast<double>((ud >> 52) | kTwo52Bits);
    const double mn = std::bit_cast<double>((un & kMantissaMask) + kSqrtHalfBits);
    const double md = std::bit_cast<double>((ud & kMantissaMask) + kSqrtHalfBits);

    // ln(mn/md) = 2 atanh(s) = 2s (1 + z/3 + z^2/5 + ...) with s = (mn-md)/(mn+md); the
    // difference is exact (Sterbenz: the two are within a factor 2), |s| < 1/3, z < 1/9:
    // sixteen terms leave a relative remainder below 2e-17. Evaluated in Estrin's scheme
    // (pairs, then pairs of pairs) because a 16-step Horner chain leaves a loop over this
    // waiting on latency.
    const double s = (mn - md) / (mn + md);
    const double z = s * s;
    const double z2 = z * z;
    const double z4 = z2 * z2;
    const double z8 = z4 * z4;
    constexpr double c0 = 1.0, c1 = 1.0 / 3, c2 = 1.0 / 5, c3 = 1.0 / 7, c4 = 1.0 / 9,
                     c5 = 1.0 / 11, c6 = 1.0 / 13, c7 = 1.0 / 15, c8 = 1.0 / 17, c9 = 1.0 / 19,
                     c10 = 1.0 / 21, c11 = 1.0 / 23, c12 = 1.0 / 25, c13 = 1.0 / 27, c14 = 1.0 / 29,
                     c15 = 1.0 / 31;
    const double q0 = c0 + c1 * z;
    const double q1 = c2 + c3 * z;
    const double q2 = c4 + c5 * z;
    const double q3 = c6 + c7 * z;
    const double q4 = c8 + c9 * z;
    const double q5 = c10 + c11 * z;
    const double q6 = c12 + c13 * z;
    const double q7 = c14 + c15 * z;
    const double r0 = q0 + q1 * z2;
    const double r1 = q2 + q3 * z2;
    const double r2 = q4 + q5 * z2;
    const double r3 = q6 + q7 * z2;
    const double p = (r0 + r1 * z4) + (r2 + r3 * z4) * z8;
    constexpr double kLn2 = 0.69314718055994530942;
    return k * kLn2 + 2.0 * s * p;
}

} // namespace quarix::detail
