/*
 * Builds the polyphase Kaiser-windowed sinc interpolators. Each phase samples a sinc offset by p /
 * factor, windows it, and normalises it to unit gain at DC. The sum of each phase's absolute taps
 * is recorded, and the largest of these becomes largestGain. The filters for factors 2, 4 and 8
 * are designed once, on first use, and shared by reference.
 */
#include "analysis/OversamplingFilter.h"

#include <algorithm>
#include <cmath>

namespace
{
// Attenuation of about 80 dB where the images start, and a passband flat to 0.42 fs.
constexpr double kaiserBeta = 8.0;

// Power series of the zero-order modified Bessel function: each term is the previous one times (x
// / 2k)^2.
double besselI0 (double x)
{
    double sum = 1.0, term = 1.0;

    for (int k = 1; k < 50; ++k)
    {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }

    return sum;
}

OversamplingFilter design (int factor)
{
    OversamplingFilter filter;
    filter.factor = factor;
    filter.taps.resize ((size_t) (factor * OversamplingFilter::numTaps));
    filter.largestGain = 0.0;

    constexpr auto half = (double) OversamplingFilter::halfLength;
    const auto pi = 3.14159265358979323846;

    for (int p = 0; p < factor; ++p)
    {
        double coefficients[OversamplingFilter::numTaps];
        double sum = 0.0;

        for (int j = 0; j < OversamplingFilter::numTaps; ++j)
        {
            // Distance from the point being made to the sample this tap multiplies.
            const auto t = (double) p / factor - (double) (j - OversamplingFilter::halfLength + 1);
            // At t = 0, which is phase 0's tap on the sample itself, the limit 1 stands in for 0 /
            // 0.
            const auto sinc = std::abs (t) < 1.0e-12 ? 1.0 : std::sin (pi * t) / (pi * t);
            const auto edge = t / half;
            // Taps at |t| of half or more get zero weight, since the window ends there.
            const auto window = std::abs (edge) < 1.0 ? besselI0 (kaiserBeta * std::sqrt (1.0 - edge * edge)) / besselI0 (kaiserBeta) : 0.0;
            coefficients[j] = sinc * window;
            sum += coefficients[j];
        }

        // Each phase passes a constant unchanged.
        double gain = 0.0;

        for (int j = 0; j < OversamplingFilter::numTaps; ++j)
        {
            const auto tap = (float) (coefficients[j] / sum);
            filter.taps[(size_t) (p * OversamplingFilter::numTaps + j)] = tap;
            gain += std::abs ((double) tap);
        }

        filter.largestGain = std::max (filter.largestGain, gain);
    }

    return filter;
}
} // namespace

int OversamplingFilter::factorFor (double sampleRate)
{
    if (sampleRate >= 176000.0)
        return 2;

    if (sampleRate >= 88000.0)
        return 4;

    return 8;
}

const OversamplingFilter& OversamplingFilter::forFactor (int factor)
{
    static const OversamplingFilter two = design (2), four = design (4), eight = design (8);

    // A factor of 2 or less gets the two-point filter, 4 gets the four-point one, and any other
    // factor gets eight.
    if (factor <= 2)
        return two;

    return factor == 4 ? four : eight;
}
