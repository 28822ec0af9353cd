#pragma once
// Radix-2 complex FFT of a fixed size with the analysis window the
// equaliser uses: w[i] = 0.5 + 0.5 cos((i - N/2) pi / N), never 0.
#include <cstddef>
#include <vector>

namespace tsukimi {

class TFFT
{
public:
    // `size` a power of two (the equaliser uses 256).
    explicit TFFT(size_t size);

    size_t Size() const { return size_; }
    // In place on Real() / Imag(): `inverse` false uses the kernel
    // e^(+2 pi i jk / N) scaled by 1/N, true the kernel e^(-2 pi i jk / N)
    // unscaled, so that a forward and an inverse transform give the input.
    void Transform(bool inverse);
    float* Real() { return real_.data(); }
    float* Imag() { return imag_.data(); }
    float Window(size_t i) const { return window_[i]; }
    float InverseWindow(size_t i) const { return inverseWindow_[i]; }

private:
    size_t size_;
    std::vector<float> sine_; // sin(2 pi k / N) for k < 3N/4
    std::vector<size_t> reversed_;
    std::vector<float> window_, inverseWindow_;
    std::vector<float> real_, imag_;
};

} // namespace tsukimi
