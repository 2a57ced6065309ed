#include "analysis/TruePeak.h"

#include "analysis/OversamplingFilter.h"

#include <algorithm>
#include <cmath>
#include <new>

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

// Chunks looked at together: their samples (about 128 kB) stay in the second-level cache from
// the pass that finds their maxima to the filtering of those that need it.
constexpr int chunksPerPiece = 256;

// A parabola may place a maximum between points at most this much above the larger point;
// a band-limited peak between points of an 2x grid or finer never lies further above.
constexpr double largestRefinement = 1.02;

#if QUENLAR_TRUE_PEAK_AVX2
__attribute__ ((target ("avx2"))) inline __m256 magnitudesAt (const float* samples, int i) noexcept
{
    return _mm256_and_ps (_mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff)), _mm256_loadu_ps (samples + i));
}

__attribute__ ((target ("avx2"))) float largestMagnitudeAvx2 (const float* samples, int numSamples) noexcept
{
    // Four independent maxima keep the comparisons from waiting on each other; the last
    // stretch is read as the eight samples that end the buffer, since a maximum may count a
    // sample twice.
    auto a = _mm256_setzero_ps(), b = _mm256_setzero_ps(), c = _mm256_setzero_ps(), d = _mm256_setzero_ps();
    int i = 0;

    for (; i + 32 <= numSamples; i += 32)
    {
        a = _mm256_max_ps (a, magnitudesAt (samples, i));
        b = _mm256_max_ps (b, magnitudesAt (samples, i + 8));
        c = _mm256_max_ps (c, magnitudesAt (samples, i + 16));
        d = _mm256_max_ps (d, magnitudesAt (samples, i + 24));
    }

    for (; i + 8 <= numSamples; i += 8)
        a = _mm256_max_ps (a, magnitudesAt (samples, i));

    if (i < numSamples)
        b = _mm256_max_ps (b, magnitudesAt (samples, numSamples - 8));

    const auto all = _mm256_max_ps (_mm256_max_ps (a, b), _mm256_max_ps (c, d));
    auto four = _mm_max_ps (_mm256_castps256_ps128 (all), _mm256_extractf128_ps (all, 1));
    four = _mm_max_ps (four, _mm_movehl_ps (four, four));
    return _mm_cvtss_f32 (_mm_max_ss (four, _mm_shuffle_ps (four, four, 1)));
}

bool hasAvx2()
{
    static const bool has = __builtin_cpu_supports ("avx2");
    return has;
}
#endif

/** The largest |sample|; the samples are finite. */
float largestMagnitude (const float* samples, int numSamples) noexcept
{
#if QUENLAR_TRUE_PEAK_AVX2
    if (numSamples >= 8 && hasAvx2())
        return largestMagnitudeAvx2 (samples, numSamples);
#endif

    float largest = 0.0f;

    for (int i = 0; i < numSamples; ++i)
        largest = std::max (largest, std::abs (samples[i]));

    return largest;
}

/** The phases 1 .. factor - 1 of one chunk: out[p][i] = sum over j of phase p's tap j times
    window[i + j], summed in the order of j, for i < chunkOutputs. Every path adds the taps
    in that order, with a fused multiply-add where the processor has one. The functions
    return the largest magnitude among all the outputs. */
using PhaseOutputs = float[maxFactor][chunkOutputs];

#if QUENLAR_TRUE_PEAK_AVX2
/** The phases of `Phases` at once, `Blocks` registers of outputs at a time: each load of
    the window serves every phase, so the multiply-adds, not the loads, set the pace. */
template <size_t Phases, size_t Blocks>
__attribute__ ((target ("avx512f"))) float filterPhasesAvx512 (const OversamplingFilter& filter, const float* window,
                                                               PhaseOutputs& out) noexcept
{
    auto largest = _mm512_setzero_ps();

    static_assert (chunkOutputs % (16 * Blocks) == 0);

    for (int i = 0; i < chunkOutputs; i += 16 * (int) Blocks)
    {
        __m512 sums[Phases][Blocks] = {};

        for (int j = 0; j < taps; ++j)
        {
            __m512 x[Blocks];

            for (size_t b = 0; b < Blocks; ++b)
                x[b] = _mm512_loadu_ps (window + i + 16 * (int) b + j);

            for (size_t p = 0; p < Phases; ++p)
            {
                const auto h = _mm512_set1_ps (filter.phase ((int) p + 1)[j]);

                for (size_t b = 0; b < Blocks; ++b)
                    sums[p][b] = _mm512_fmadd_ps (h, x[b], sums[p][b]);
            }
        }

        for (size_t p = 0; p < Phases; ++p)
        {
            for (size_t b = 0; b < Blocks; ++b)
            {
                _mm512_storeu_ps (out[p + 1] + i + 16 * (int) b, sums[p][b]);
                // The masked form with every lane selected is the plain maximum; the
                // unmasked one trips a false uninitialised-value warning in GCC 12.
                largest = _mm512_maskz_max_ps (0xffff, largest, _mm512_abs_ps (sums[p][b]));
            }
        }
    }

    alignas (64) float lanes[16];
    _mm512_store_ps (lanes, largest);
    return *std::max_element (lanes, lanes + 16);
}

template <size_t Phases, size_t Blocks>
__attribute__ ((target ("avx2,fma"))) float filterPhasesAvx2 (const OversamplingFilter& filter, const float* window,
                                                              PhaseOutputs& out) noexcept
{
    const auto magnitudeMask = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff));
    auto largest = _mm256_setzero_ps();

    static_assert (chunkOutputs % (8 * Blocks) == 0);

    for (int i = 0; i < chunkOutputs; i += 8 * (int) Blocks)
    {
        __m256 sums[Phases][Blocks] = {};

        for (int j = 0; j < taps; ++j)
        {
            __m256 x[Blocks];

            for (size_t b = 0; b < Blocks; ++b)
                x[b] = _mm256_loadu_ps (window + i + 8 * (int) b + j);

            for (size_t p = 0; p < Phases; ++p)
            {
                const auto h = _mm256_set1_ps (filter.phase ((int) p + 1)[j]);

                for (size_t b = 0; b < Blocks; ++b)
                    sums[p][b] = _mm256_fmadd_ps (h, x[b], sums[p][b]);
            }
        }

        for (size_t p = 0; p < Phases; ++p)
        {
            for (size_t b = 0; b < Blocks; ++b)
            {
                _mm256_storeu_ps (out[p + 1] + i + 8 * (int) b, sums[p][b]);
                largest = _mm256_max_ps (largest, _mm256_and_ps (magnitudeMask, sums[p][b]));
            }
        }
    }

    auto four = _mm_max_ps (_mm256_castps256_ps128 (largest), _mm256_extractf128_ps (largest, 1));
    four = _mm_max_ps (four, _mm_movehl_ps (four, four));
    return _mm_cvtss_f32 (_mm_max_ss (four, _mm_shuffle_ps (four, four, 1)));
}

enum class Vectors
{
    avx512,
    avx2,
    none
};

Vectors widestVectors()
{
    static const auto widest = __builtin_cpu_supports ("avx512f")                                  ? Vectors::avx512
                               : __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma") ? Vectors::avx2
                                                                                                   : Vectors::none;
    return widest;
}

/** Filters with the widest registers the processor has, if it has AVX2 at least; returns
    the largest magnitude of all the outputs, or a negative value when it did not filter. */
float filterPhasesWide (const OversamplingFilter& filter, const float* window, PhaseOutputs& out) noexcept
{
    const auto widest = widestVectors();

    if (widest == Vectors::avx512)
    {
        if (filter.factor == 8)
            return filterPhasesAvx512<7, 2> (filter, window, out);

        if (filter.factor == 4)
            return filterPhasesAvx512<3, 4> (filter, window, out);

        return filterPhasesAvx512<1, 8> (filter, window, out);
    }

    if (widest == Vectors::avx2)
    {
        if (filter.factor == 8)
            return filterPhasesAvx2<7, 1> (filter, window, out);

        if (filter.factor == 4)
            return filterPhasesAvx2<3, 2> (filter, window, out);

        return filterPhasesAvx2<1, 4> (filter, window, out);
    }

    return -1.0f;
}
#endif

float filterPhases (const OversamplingFilter& filter, const float* window, PhaseOutputs& out) noexcept
{
#if QUENLAR_TRUE_PEAK_AVX2
    if (const auto largest = filterPhasesWide (filter, window, out); largest >= 0.0f)
        return largest;
#endif

    for (int p = 1; p < filter.factor; ++p)
    {
        const auto* phase = filter.phase (p);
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

            _mm_storeu_ps (out[p] + i, a);
            _mm_storeu_ps (out[p] + i + 4, b);
            _mm_storeu_ps (out[p] + i + 8, c);
            _mm_storeu_ps (out[p] + i + 12, d);
        }
#else
        for (int i = 0; i < chunkOutputs; ++i)
        {
            float sum = 0.0f;

            for (int j = 0; j < taps; ++j)
                sum += phase[j] * window[i + j];

            out[p][i] = sum;
        }
#endif
    }

    float largest = 0.0f;

    for (int p = 1; p < filter.factor; ++p)
        largest = std::max (largest, largestMagnitude (out[p], chunkOutputs));

    return largest;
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

/** The samples a chunk's points reach: window[k] holds sample start - half + k, and outputs
    i = 0 .. chunkOutputs - 1 are the points after samples start - 1 .. start + chunkOutputs - 2. */
struct ChunkReach
{
    int first, from, to;

    ChunkReach (int start, int numSamples)
        : first (start - half)
        , from (std::max (0, first))
        , to (std::min (numSamples, first + windowLength))
    {
    }
};

int numChunksOf (int numSamples)
{
    return (numSamples + chunkLength - 1) / chunkLength;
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
    float maxima[chunksPerPiece];
    const auto numChunks = numChunksOf (numSamples);

    for (int first = 0; first < numChunks; first += chunksPerPiece)
    {
        const auto numInPiece = std::min (chunksPerPiece, numChunks - first);

        // Every sample takes part in the true peak, so the largest so far is where the
        // threshold starts; each sample lies in the reach of some chunk.
        for (int i = 0; i < numInPiece; ++i)
        {
            const ChunkReach span ((first + i) * chunkLength, numSamples);
            maxima[i] = largestMagnitude (samples + span.from, span.to - span.from);
            peak = std::max (peak, (double) maxima[i]);
        }

        for (int i = 0; i < numInPiece; ++i)
        {
            if ((double) maxima[i] * reach <= peak)
                continue;

            const auto start = (first + i) * chunkLength;
            const auto count = std::min (chunkLength, numSamples - start);
            const ChunkReach span (start, numSamples);
            const float* reached = window;

            // Only a chunk at either end of the signal reaches past it, into silence; any other
            // is filtered where it lies.
            if (span.from == span.first && span.to == span.first + windowLength)
            {
                reached = samples + span.first;
            }
            else
            {
                std::fill (window, window + windowLength, 0.0f);
                std::copy (samples + span.from, samples + span.to, window + (span.from - span.first));
            }

            // Most chunks that get this far hold no point that could beat the peak: their
            // largest point (an edge point included, and phase 0 within the chunk's maximum)
            // settles that before any closer look.
            const auto largestPoint = std::max (filterPhases (filter, reached, points.values), maxima[i]);

            if ((double) largestPoint * largestRefinement > peak)
            {
                // Phase 0 is the samples themselves.
                std::copy (reached + half - 1, reached + half - 1 + chunkOutputs, points.values[0]);
                peak = std::max (peak, refinedPeak (points, count, peak));
            }
        }

        if (stopRequested (shouldStop))
            return -1.0;
    }

    return peak;
}

double measure (const juce::AudioBuffer<float>& audio, double sampleRate, const StopRequest& shouldStop)
{
    const auto& filter = OversamplingFilter::forFactor (OversamplingFilter::factorFor (sampleRate));
    double peak = 0.0;

    if (audio.getNumChannels() <= 0)
        return unmeasurable;

    for (int c = 0; c < audio.getNumChannels(); ++c)
    {
        peak = channelPeak (audio.getReadPointer (c), audio.getNumSamples(), filter, peak, shouldStop);

        if (peak < 0.0)
            return unmeasurable;
    }

    if (! (peak > 0.0))
        return unmeasurable;

    const auto level = 20.0 * std::log10 (peak);
    return std::isfinite (level) ? level : unmeasurable;
}
} // namespace

double measureTruePeak (const juce::AudioBuffer<float>& audio, double sampleRate, const StopRequest& shouldStop)
{
    // Out of memory for the filter, made on first use, counts as no peak rather than an
    // exception thrown at the caller.
    try
    {
        return measure (audio, sampleRate, shouldStop);
    }
    catch (const std::bad_alloc&)
    {
        return unmeasurable;
    }
}
