#include "response/kernels.h"

#include <numbers>

#include "response/fast_log.h"

// One clone per instruction set level (AVX-512, AVX2 + FMA, baseline SSE2), chosen once at
// load time. The clones differ only in vector width and in fused multiply-adds, which can
// change a value's last bit.
// Not under ThreadSanitizer: the clone resolver runs while the program is being loaded, before
// the sanitizer's runtime exists, and its instrumented code crashes there.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QUARIX_NO_KERNEL_CLONES
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define QUARIX_NO_KERNEL_CLONES
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) &&                            \
    !defined(QUARIX_NO_KERNEL_CLONES)
#define QUARIX_KERNEL_CLONES                                                                       \
    __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#else
#define QUARIX_KERNEL_CLONES
#endif

namespace quarix::detail {

QUARIX_KERNEL_CLONES
void BiquadDbKernel(const LPowerSums& num, const LPowerSums& den, const LResponseGrid& grid,
                    double* out) {
    constexpr double kDbPerNeper = 10.0 / std::numbers::ln10; // 10 log10 of a power ratio
    const double sn = num.sum;
    const double tn = num.alt;
    const double dn2 = num.diff2;
    const double sd = den.sum;
    const double td = den.alt;
    const double dd2 = den.diff2;
    const double* __restrict phi = grid.phi.data();
    const double* __restrict psi = grid.psi.data();
    const double* __restrict sin2w = grid.sin2w.data();
    double* __restrict dst = out;
    for (int i = 0; i < kGridPoints; ++i) {
        const double en = sn * psi[i] - tn * phi[i];
        const double ed = sd * psi[i] - td * phi[i];
        dst[i] = kDbPerNeper * LnRatio(en * en + dn2 * sin2w[i], ed * ed + dd2 * sin2w[i]);
    }
}

QUARIX_KERNEL_CLONES
void SumCurvesKernel(const double* const* curves, int count, double* out) {
    // A short block of accumulators stays in registers while every curve is added to it,
    // instead of loading and storing the whole total once per curve.
    constexpr int kBlock = 16;
    for (int i = 0; i < kGridPoints; i += kBlock) {
        double acc[kBlock];
        for (int j = 0; j < kBlock; ++j) {
            acc[j] = curves[0][i + j];
        }
        for (int c = 1; c < count; ++c) {
            const double* in = curves[c] + i;
            for (int j = 0; j < kBlock; ++j) {
                acc[j] += in[j];
            }
        }
        for (int j = 0; j < kBlock; ++j) {
            out[i + j] = acc[j];
        }
    }
}

} // namespace quarix::detail
