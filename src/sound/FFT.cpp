/*
 * Precomputes a sine table, the bit-reversal permutation and the analysis window once; Transform
 * then runs an in-place iterative radix-2 butterfly over the real and imaginary arrays, with the
 * one table giving both the sine and cosine of each twiddle angle.
 */
#include "sound/FFT.h"

#include <cmath>
#include <utility>

namespace tsukimi {

TFFT::TFFT(size_t size)
    : size_(size), sine_(size * 3 / 4), reversed_(size), window_(size), inverseWindow_(size), real_(size),
      imag_(size)
{
    // This rounded value serves only the window; the sine table uses M_PI.
    constexpr double kPi = 3.14159265;
    // The quarter-wave table by the angle-addition recurrence from sin(pi/N)
    // and cos(pi/N): every second value is one step of 2 pi / N.
    const double s1 = std::sin(M_PI / static_cast<double>(size)), c1 = std::cos(M_PI / static_cast<double>(size));
    double s = 0.0, c = 1.0;
    // Three quarters of a period suffice: the cosine of angle k is read as sine_[k + N/4], and k
    // stays below N/2.
    for (size_t k = 0; k < sine_.size(); ++k) {
        sine_[k] = static_cast<float>(s);
        for (int twice = 0; twice < 2; ++twice) {
            const double next = s * c1 + c * s1;
            c = c * c1 - s * s1;
            s = next;
        }
    }
    size_t bits = 0;
    while ((size_t{1} << bits) < size) ++bits;
    for (size_t i = 0; i < size; ++i) {
        size_t r = 0;
        for (size_t b = 0; b < bits; ++b)
            if (i & (size_t{1} << b)) r |= size_t{1} << (bits - 1 - b);
        reversed_[i] = r;
        // The angle runs from -pi/2 to just under pi/2, so w lies in 0.5..1 and its inverse in
        // 1..2.
        const double w = 0.5 + 0.5 * std::cos((static_cast<double>(i) - static_cast<double>(size) / 2) * kPi /
                                              static_cast<double>(size));
        window_[i] = static_cast<float>(w);
        inverseWindow_[i] = static_cast<float>(1.0 / w);
    }
}

void TFFT::Transform(bool inverse)
{
    const size_t n = size_;
    for (size_t i = 0; i < n; ++i) {
        const size_t r = reversed_[i];
        // Swapping only when r > i moves each pair once.
        if (r > i) {
            std::swap(real_[i], real_[r]);
            std::swap(imag_[i], imag_[r]);
        }
    }
    const float sign = inverse ? -1.0f : 1.0f;
    for (size_t length = 2; length <= n; length *= 2) {
        const size_t half = length / 2, stride = n / length;
        for (size_t start = 0; start < n; start += length) {
            for (size_t j = 0; j < half; ++j) {
                // Example: N 256, length 4 gives stride 64, so j 1 reads angle pi/2.
                const size_t k = j * stride; // angle 2 pi k / n
                const float wr = sine_[k + n / 4], wi = sign * sine_[k];
                const size_t a = start + j, b = a + half;
                const float tr = real_[b] * wr - imag_[b] * wi;
                const float ti = real_[b] * wi + imag_[b] * wr;
                real_[b] = real_[a] - tr;
                imag_[b] = imag_[a] - ti;
                real_[a] += tr;
                imag_[a] += ti;
            }
        }
    }
    if (!inverse) {
        const float scale = 1.0f / static_cast<float>(n);
        for (size_t i = 0; i < n; ++i) {
            real_[i] *= scale;
            imag_[i] *= scale;
        }
    }
}

} // namespace tsukimi
