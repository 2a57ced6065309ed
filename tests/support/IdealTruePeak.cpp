/*
 * Estimates a buffer's true peak by sinc interpolation. kernel builds, once, a table of
 * Kaiser-windowed sinc weights for 32 fractional positions, and valueAt applies one row around a
 * sample. idealTruePeak scans each channel coarsely, refines the most promising intervals, and
 * keeps the largest magnitude over all channels, sample peaks included.
 */
#include "IdealTruePeak.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace
{
constexpr int half = 256;
constexpr int points = 32;
constexpr int coarseStep = 8; // 4 points per sample period
constexpr int finestIntervals = 64;

// Series for I0 with a fixed 80 terms.
double besselI0 (double x)
{
    double sum = 1.0, term = 1.0;

    for (int k = 1; k < 80; ++k)
    {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }

    return sum;
}

/** kernel[p][j]: the weight of sample n + j - half + 1 for the point p / points after n. */
const std::vector<std::vector<double>>& kernel()
{
    static const auto table = []
    {
        constexpr double beta = 10.0;
        const auto pi = juce::MathConstants<double>::pi;
        std::vector<std::vector<double>> k (points, std::vector<double> (2 * half));

        for (int p = 0; p < points; ++p)
        {
            for (int j = 0; j < 2 * half; ++j)
            {
                // t is the distance in sample periods from the point p/32 past n to tap j's
                // sample; edge scales it to ±1 over 256 periods, beyond which the weight is zero.
                const auto t = (double) p / points - (double) (j - half + 1);
                const auto sinc = std::abs (t) < 1.0e-12 ? 1.0 : std::sin (pi * t) / (pi * t);
                const auto edge = t / half;
                k[(size_t) p][(size_t) j] = std::abs (edge) < 1.0 ? sinc * besselI0 (beta * std::sqrt (1.0 - edge * edge)) / besselI0 (beta) : 0.0;
            }
        }

        return k;
    }();

    return table;
}

double valueAt (const float* x, int length, int n, int p)
{
    const auto& weights = kernel()[(size_t) p];
    double sum = 0.0;
    const auto first = n - half + 1;

    // Taps whose sample lies before 0, or at or past length, are skipped, which treats samples
    // outside the buffer as zero.
    for (int j = std::max (0, -first); j < 2 * half && first + j < length; ++j)
        sum += weights[(size_t) j] * (double) x[first + j];

    return std::abs (sum);
}
} // namespace

double idealTruePeak (const juce::AudioBuffer<float>& audio)
{
    double peak = 0.0;
    const auto length = audio.getNumSamples();

    for (int c = 0; c < audio.getNumChannels(); ++c)
    {
        const auto* x = audio.getReadPointer (c);
        double samplePeak = 0.0;

        for (int n = 0; n < length; ++n)
            samplePeak = std::max (samplePeak, (double) std::abs (x[n]));

        peak = std::max (peak, samplePeak);
        std::vector<std::pair<double, int>> intervals;

        for (int n = 0; n < length; ++n)
        {
            double local = 0.0;

            // The four samples n-1 to n+2 surround the interval from n to n+1; an interval where
            // all four stay below half the sample peak (6 dB down) is skipped.
            for (int m = std::max (0, n - 1); m <= std::min (length - 1, n + 2); ++m)
                local = std::max (local, (double) std::abs (x[m]));

            if (local < 0.5 * samplePeak)
                continue;

            double best = 0.0;

            // Coarse pass at points 0, 8, 16 and 24 of the 32.
            for (int p = 0; p < points; p += coarseStep)
                best = std::max (best, valueAt (x, length, n, p));

            intervals.emplace_back (best, n);
        }

        // At most 64 intervals, those with the highest coarse values, get all 32 points;
        // partial_sort orders only that many, highest first.
        const auto kept = std::min<size_t> (intervals.size(), finestIntervals);
        std::partial_sort (intervals.begin(), intervals.begin() + (std::ptrdiff_t) kept, intervals.end(),
                           [] (const auto& a, const auto& b)
                           { return a.first > b.first; });

        for (size_t i = 0; i < kept; ++i)
            for (int p = 0; p < points; ++p)
                peak = std::max (peak, valueAt (x, length, intervals[i].second, p));
    }

    // Converts the linear peak to dB, so 0.5 gives -6.02 dB; an all-zero buffer gives -120.
    return peak > 0.0 ? 20.0 * std::log10 (peak) : -120.0;
}
