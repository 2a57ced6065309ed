#include "analysis/TruePeak.h"

#include "analysis/OversamplingFilter.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define QUENLAR_TRUE_PEAK_SSE2 1
#endif

// Processors that have AVX2 and FMA filter eight points per instruction; the choice is made
// once, at run time, so the program still runs on any x86-64.
#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
#include <immintrin.h>
#define QUENLAR_TRUE_PEAK_AVX2 1
#endif

namespace
{
constexpr double unmeasurable = -120.0;
constexpr int taps = OversamplingFilter::numTaps;
constexpr int half = OversamplingFilter::halfLength;

// Outputs per chunk: the chunk's own samples and one more on each side, whose points serve
// as neighbours when refining.
constexpr int chunkOutputs = 128;
constexpr int chunkLength = chunkOutputs - 2;
constexpr int windowLength = chunkOutputs + taps;
constexpr int maxFactor = 8;

// A parabola may place a maximum between points at most this much above the larger point;
// a band-limited peak between points of an 2x grid or finer never lies further above.
constexpr double largestRefinement = 1.02;

float largestMagnitude (const float* samples, int numSamples)
{
    if (numSamples <= 0)
        return 0.0f;

    const auto range = juce::FloatVectorOperations::findMinAndMax (samples, numSamples);
    return std::max (-range.getStart(), range.getEnd());
}

#if QUENLAR_TRUE_PEAK_AVX2
__attribute__ ((target ("avx2,fma"))) void filterPhaseAvx2 (const float* phase, const float* window, float* out) noexcept
{
    for (int i = 0; i < chunkOutputs; i += 32)
    {
        auto a = _mm256_setzero_ps(), b = _mm256_setzero_ps(), c = _mm256_setzero_ps(), d = _mm256_setzero_ps();

        for (int j = 0; j < taps; ++j)
        {
            const auto h = _mm256_set1_ps (phase[j]);
            const auto* x = window + i + j;
            a = _mm256_fmadd_ps (h, _mm256_loadu_ps (x), a);
            b = _mm256_fmadd_ps (h, _mm256_loadu_ps (x + 8), b);
            c = _mm256_fmadd_ps (h, _mm256_loadu_ps (x + 16), c);
            d = _mm256_fmadd_ps (h, _mm256_loadu_ps (x + 24), d);
        }

        _mm256_storeu_ps (out + i, a);
        _mm256_storeu_ps (out + i + 8, b);
        _mm256_storeu_ps (out + i + 16, c);
        _mm256_storeu_ps (out + i + 24, d);
    }
}

bool hasAvx2()
{
    static const bool has = __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
    return has;
}
#endif

/** out[i] = sum over j of phase[j] * window[i + j], for i < chunkOutputs. */
void filterPhase (const float* phase, const float* window, float* out) noexcept
{
#if QUENLAR_TRUE_PEAK_AVX2
    if (hasAvx2())
    {
        filterPhaseAvx2 (phase, window, out);
        return;
    }
#endif

#if QUENLAR_TRUE_PEAK_SSE2
    for (int i = 0; i < chunkOutputs; i += 16)
    {
        auto a = _mm_setzero_ps(), b = _mm_setzero_ps(), c = _mm_setzero_ps(), d = _mm_setzero_ps();

        for (int j = 0; j < taps; ++j)
        {
            const auto h = _mm_set1_ps (phase[j]);
            const auto* x = window + i + j;
            a = _mm_add_ps (a, _mm_mul_ps (h, _mm_loadu_ps (x)));
            b = _mm_add_ps (b, _mm_mul_ps (h, _mm_loadu_ps (x + 4)));
            c = _mm_add_ps (c, _mm_mul_ps (h, _mm_loadu_ps (x + 8)));
            d = _mm_add_ps (d, _mm_mul_ps (h, _mm_loadu_ps (x + 12)));
        }

        _mm_storeu_ps (out + i, a);
        _mm_storeu_ps (out + i + 4, b);
        _mm_storeu_ps (out + i + 8, c);
        _mm_storeu_ps (out + i + 12, d);
    }
#else
    for (int i = 0; i < chunkOutputs; ++i)
    {
        float sum = 0.0f;

        for (int j = 0; j < taps; ++j)
            sum += phase[j] * window[i + j];

        out[i] = sum;
    }
#endif
}

/** The reconstruction of one chunk: point (i, p) lies p / factor of a sample period after
    sample start - 1 + i. */
struct ChunkPoints
{
    int factor = 1;
    float values[maxFactor][chunkOutputs];

    double at (int i, int p) const
    {
        if (p < 0)
            return at (i - 1, p + factor);

        if (p >= factor)
            return at (i + 1, p - factor);

        return std::abs ((double) values[p][i]);
    }
};

/** The largest refined maximum among the points after samples start .. start + count - 1. */
double refinedPeak (const ChunkPoints& points, int count, double threshold)
{
    // Most chunks that get this far still hold no point that could beat the threshold; a
    // vectorised look at their largest point settles that before any refining.
    double largestPoint = 0.0;

    for (int p = 0; p < points.factor; ++p)
        largestPoint = std::max (largestPoint, (double) largestMagnitude (points.values[p] + 1, count));

    if (largestPoint * largestRefinement <= threshold)
        return 0.0;

    double largest = 0.0;

    for (int i = 1; i <= count; ++i)
    {
        for (int p = 0; p < points.factor; ++p)
        {
            const auto b = points.at (i, p);

            if (b * largestRefinement <= threshold)
                continue;

            const auto a = points.at (i, p - 1), c = points.at (i, p + 1);
            auto peak = b;

            if (b >= a && b >= c)
            {
                const auto curvature = a - 2.0 * b + c;

                if (curvature < 0.0)
                    peak = std::min (b - 0.125 * (a - c) * (a - c) / curvature, b * largestRefinement);
            }

            largest = std::max (largest, peak);
        }
    }

    return largest;
}

/** The true peak (linear) of one channel, never below `peak`; negative when stopped. */
double channelPeak (const float* samples, int numSamples, const OversamplingFilter& filter, double peak,
                    const StopRequest& shouldStop)
{
    // A chunk whose samples (and those its points reach) are too small for any phase,
    // refined, to beat the peak found so far is skipped; the margin covers the rounding of
    // the sums, so skipping never changes the result.
    const auto reach = filter.largestGain * largestRefinement * (1.0 + 1.0e-5);
    ChunkPoints points;
    points.factor = filter.factor;
    float window[windowLength];

    for (int start = 0, chunk = 0; start < numSamples; ++chunk)
    {
        const auto count = std::min (chunkLength, numSamples - start);

        // window[k] holds sample start - half + k; outputs i = 0 .. chunkOutputs - 1 are the
        // points after samples start - 1 .. start + chunkOutputs - 2.
        const auto first = start - half;
        const auto from = std::max (0, first);
        const auto to = std::min (numSamples, first + windowLength);
        const auto bound = (double) largestMagnitude (samples + from, to - from) * reach;

        if (bound > peak)
        {
            std::fill (window, window + windowLength, 0.0f);
            std::copy (samples + from, samples + to, window + (from - first));

            // Phase 0 is the samples themselves.
            std::copy (window + half - 1, window + half - 1 + chunkOutputs, points.values[0]);

            for (int p = 1; p < filter.factor; ++p)
                filterPhase (filter.phase (p), window, points.values[p]);

            peak = std::max (peak, refinedPeak (points, count, peak));
        }

        if (chunk % 1024 == 1023 && stopRequested (shouldStop))
            return -1.0;

        start += count;
    }

    return peak;
}
} // namespace

double measureTruePeak (const juce::AudioBuffer<float>& audio, double sampleRate, const StopRequest& shouldStop)
{
    const auto numChannels = audio.getNumChannels();
    const auto numSamples = audio.getNumSamples();

    if (numChannels <= 0)
        return unmeasurable;

    // The sample peak always takes part, so it is where the peak starts; the reconstruction
    // can then only raise it.
    double peak = 0.0;

    for (int c = 0; c < numChannels; ++c)
        peak = std::max (peak, (double) largestMagnitude (audio.getReadPointer (c), numSamples));

    const auto& filter = OversamplingFilter::forFactor (OversamplingFilter::factorFor (sampleRate));

    for (int c = 0; c < numChannels; ++c)
    {
        peak = channelPeak (audio.getReadPointer (c), numSamples, filter, peak, shouldStop);

        if (peak < 0.0)
            return unmeasurable;
    }

    if (! (peak > 0.0))
        return unmeasurable;

    const auto level = 20.0 * std::log10 (peak);
    return std::isfinite (level) ? level : unmeasurable;
}
