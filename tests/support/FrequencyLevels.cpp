/*
 * Measures a spectrum in dBFS: levels multiplies the samples by a Kaiser window built from
 * besselI0, runs fft in place and normalises each bin by the window's sum. binCentre picks
 * frequencies that fall exactly on a bin for a given length.
 */
#include "support/FrequencyLevels.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <utility>

namespace
{
constexpr double kaiserBeta = 20.0;
constexpr double pi = 3.14159265358979323846;

// Power series of the modified Bessel function I0, adding ((x/2)^k / k!)^2 until a term falls
// below 1e-20 of the sum or 200 terms are reached.
double besselI0 (double x)
{
    auto sum = 1.0;
    auto term = 1.0;

    for (int k = 1; k < 200 && term > 1.0e-20 * sum; ++k)
    {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }

    return sum;
}

// Iterative radix-2 transform, in place and unscaled, with a negative exponent: a bit-reversal
// permutation, then butterflies of doubling length. The size must be a power of two.
void fft (std::vector<std::complex<double>>& data)
{
    const auto n = data.size();

    for (size_t i = 1, j = 0; i < n; ++i)
    {
        auto bit = n >> 1;

        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;

        j ^= bit;

        if (i < j)
            std::swap (data[i], data[j]);
    }

    for (size_t length = 2; length <= n; length <<= 1)
    {
        const auto angle = -2.0 * pi / (double) length;

        for (size_t start = 0; start < n; start += length)
            for (size_t k = 0; k < length / 2; ++k)
            {
                const auto twiddle = std::polar (1.0, angle * (double) k);
                const auto even = data[start + k];
                const auto odd = data[start + k + length / 2] * twiddle;
                data[start + k] = even + odd;
                data[start + k + length / 2] = even - odd;
            }
    }
}
} // namespace

namespace FrequencyLevels
{
std::vector<double> levels (const float* samples, int count)
{
    std::vector<std::complex<double>> data ((size_t) count);
    const auto scale = besselI0 (kaiserBeta);
    auto windowSum = 0.0;

    for (int i = 0; i < count; ++i)
    {
        // x runs from -1 at the first sample to +1 at the last, so the window is 1 in the middle.
        const auto x = 2.0 * i / (count - 1) - 1.0;
        const auto window = besselI0 (kaiserBeta * std::sqrt (std::max (0.0, 1.0 - x * x))) / scale;
        windowSum += window;
        data[(size_t) i] = window * (double) samples[i];
    }

    fft (data);
    std::vector<double> result ((size_t) count / 2 + 1);

    for (size_t k = 0; k < result.size(); ++k)
        result[k] = 20.0 * std::log10 (std::max (1.0e-30, 2.0 * std::abs (data[k]) / windowSum));

    return result;
}

double binCentre (double frequency, double sampleRate, int count)
{
    // For 1000 Hz, 48 kHz and 65536 samples, 1365.33 rounds to bin 1365, about 999.76 Hz.
    return std::round (frequency * count / sampleRate) * sampleRate / count;
}
} // namespace FrequencyLevels
