#include "analysis/KWeightedSegments.h"

#include <algorithm>
#include <cmath>

// Processors with AVX2 and FMA filter four stretches per instruction; the choice is made once,
// at run time, so the program still runs on any x86-64, one stretch at a time.
#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
#include <immintrin.h>
#define KWEIGHTED_SEGMENTS_AVX2 1
#define KWEIGHTED_SEGMENTS_AVX2_TARGET __attribute__ ((target ("avx2,fma")))
#endif

namespace
{
constexpr int numLanes = 4;

/** What the filter remembers, both sections in direct form: the last two inputs, the last
    two outputs of the shelf (which are the high pass's last inputs) and of the high pass. */
struct History
{
    double x1, x2, y1, y2, z1, z2;
};

/** One sample through both sections. The high pass's numerator is the plain (1, -2, 1) the
    design gives it, so its inputs are only added up. */
inline double filterSample (const KWeighting& k, History& h, double x) noexcept
{
    const auto y = k.shelf.b0 * x + k.shelf.b1 * h.x1 + k.shelf.b2 * h.x2 - k.shelf.a2 * h.y2 - k.shelf.a1 * h.y1;
    const auto z = (y + h.y2) - 2.0 * h.y1 - k.highPass.a2 * h.z2 - k.highPass.a1 * h.z1;
    h = {x, h.x1, y, h.y1, z, h.z1};
    return z;
}

/** The segments' sums, and the segment lists they go to. */
struct Outputs
{
    SegmentCuts cuts;
    double* firstHeads;
    double* secondHeads;
    double* wholes;

    void add (int64_t segment, double first, double second, double whole) const noexcept
    {
        firstHeads[segment] += first;
        secondHeads[segment] += second;
        wholes[segment] += whole;
    }
};

/** Adds one channel's weighted sums for the segments from `firstSegment` on, one sample
    after another from the history given. */
bool sumSequentially (const KWeighting& k, const float* samples, double weight, int64_t numSamples,
                      int64_t firstSegment, History history, const Outputs& out, const StopRequest& shouldStop)
{
    const auto g = out.cuts.segmentLength;

    for (int64_t m = firstSegment; m * g < numSamples; ++m)
    {
        const auto start = m * g;
        const auto end = std::min (start + g, numSamples);
        const int64_t bounds[] = {std::min (start + out.cuts.firstHead, end), std::min (start + out.cuts.secondHead, end), end};
        double sums[3]{};
        double sum = 0.0;
        auto i = start;

        for (int part = 0; part < 3; ++part)
        {
            for (; i < bounds[part]; ++i)
            {
                const auto z = filterSample (k, history, (double) samples[i]);
                sum += z * z;
            }

            sums[part] = weight * sum;
        }

        out.add (m, sums[0], sums[1], sums[2]);

        if (m % 64 == 63 && stopRequested (shouldStop))
            return false;
    }

    return true;
}

#if KWEIGHTED_SEGMENTS_AVX2
struct WideCoefficients
{
    __m256d b0, b1, b2, minusA1, minusA2, minusTwo, minusC1, minusC2;
};

/** History for four stretches, one per lane. */
struct WideHistory
{
    __m256d x1, x2, y1, y2, z1, z2;
};

/** filterSample for four stretches at once. Each section's output waits on its last output
    by one multiply-add only; everything else is worked out beside that chain. */
KWEIGHTED_SEGMENTS_AVX2_TARGET inline __m256d filterWide (const WideCoefficients& k, WideHistory& h, __m256d x) noexcept
{
    const auto shelfRest = _mm256_fmadd_pd (k.minusA2, h.y2, _mm256_fmadd_pd (k.b2, h.x2, _mm256_fmadd_pd (k.b1, h.x1, _mm256_mul_pd (k.b0, x))));
    const auto y = _mm256_fmadd_pd (k.minusA1, h.y1, shelfRest);
    const auto highPassRest = _mm256_fmadd_pd (k.minusC2, h.z2, _mm256_fmadd_pd (k.minusTwo, h.y1, _mm256_add_pd (y, h.y2)));
    const auto z = _mm256_fmadd_pd (k.minusC1, h.z1, highPassRest);
    h = {x, h.x1, y, h.y1, z, h.z1};
    return z;
}

/** Four stretches of up to two channels, filtered side by side. */
template <size_t Count>
struct Lanes
{
    WideCoefficients k;
    WideHistory history[Count];
    const float* at[Count][numLanes]; // each stretch's next sample
    __m256d squares[Count];           // each stretch's sum of squares so far in its segment

    /** Filters the next `n` samples of every stretch; their squares are added up only when
        `Summing`. */
    template <bool Summing>
    KWEIGHTED_SEGMENTS_AVX2_TARGET void run (int64_t n) noexcept
    {
        int64_t i = 0;

        // Four samples of each stretch at a time, turned so that a register holds one sample
        // of every stretch.
        for (; i + 4 <= n; i += 4)
        {
            for (size_t c = 0; c < Count; ++c)
            {
                auto r0 = _mm_loadu_ps (at[c][0] + i), r1 = _mm_loadu_ps (at[c][1] + i);
                auto r2 = _mm_loadu_ps (at[c][2] + i), r3 = _mm_loadu_ps (at[c][3] + i);
                _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
                const __m128 rows[] = {r0, r1, r2, r3};

                for (const auto row : rows)
                {
                    const auto z = filterWide (k, history[c], _mm256_cvtps_pd (row));

                    if constexpr (Summing)
                        squares[c] = _mm256_fmadd_pd (z, z, squares[c]);
                }
            }
        }

        for (; i < n; ++i)
        {
            for (size_t c = 0; c < Count; ++c)
            {
                const auto x = _mm256_set_pd (at[c][3][i], at[c][2][i], at[c][1][i], at[c][0][i]);
                const auto z = filterWide (k, history[c], x);

                if constexpr (Summing)
                    squares[c] = _mm256_fmadd_pd (z, z, squares[c]);
            }
        }

        for (size_t c = 0; c < Count; ++c)
            for (auto& p : at[c])
                p += n;
    }
};

/** Adds the weighted sums of the first numLanes * perLane segments of one or two channels,
    stretch L holding segments L * perLane onwards, and leaves in `lastHistory` what the
    filter remembers at the end of the last stretch. */
template <size_t Count>
KWEIGHTED_SEGMENTS_AVX2_TARGET bool sumInLanes (const KWeighting& filter, const float* const* channels, const double* weights,
                                                int64_t perLane, int64_t memory, const Outputs& out,
                                                History* lastHistory, const StopRequest& shouldStop)
{
    const auto g = out.cuts.segmentLength;
    const auto stretch = perLane * g;
    const auto zero = _mm256_setzero_pd();
    Lanes<Count> lanes;
    lanes.k = {_mm256_set1_pd (filter.shelf.b0), _mm256_set1_pd (filter.shelf.b1), _mm256_set1_pd (filter.shelf.b2),
               _mm256_set1_pd (-filter.shelf.a1), _mm256_set1_pd (-filter.shelf.a2), _mm256_set1_pd (-2.0),
               _mm256_set1_pd (-filter.highPass.a1), _mm256_set1_pd (-filter.highPass.a2)};

    // Every stretch but the first learns its state over the samples before it; the first,
    // which starts at rest, reads the second's meanwhile and is put back at rest.
    for (size_t c = 0; c < Count; ++c)
    {
        lanes.history[c] = {zero, zero, zero, zero, zero, zero};

        for (int lane = 0; lane < numLanes; ++lane)
            lanes.at[c][lane] = channels[c] + std::max (lane, 1) * stretch - memory;
    }

    lanes.template run<false> (memory);

    for (size_t c = 0; c < Count; ++c)
    {
        auto& h = lanes.history[c];

        for (auto* v : {&h.x1, &h.x2, &h.y1, &h.y2, &h.z1, &h.z2})
            *v = _mm256_blend_pd (*v, zero, 0b0001);

        for (int lane = 0; lane < numLanes; ++lane)
            lanes.at[c][lane] = channels[c] + lane * stretch;
    }

    const int64_t bounds[] = {out.cuts.firstHead, out.cuts.secondHead, g};

    for (int64_t t = 0; t < perLane; ++t)
    {
        alignas (32) double sums[3][numLanes];
        int64_t done = 0;

        for (size_t c = 0; c < Count; ++c)
            lanes.squares[c] = zero;

        for (int part = 0; part < 3; ++part)
        {
            lanes.template run<true> (bounds[part] - done);
            done = bounds[part];
            auto sum = _mm256_mul_pd (_mm256_set1_pd (weights[0]), lanes.squares[0]);

            if constexpr (Count == 2)
                sum = _mm256_fmadd_pd (_mm256_set1_pd (weights[1]), lanes.squares[1], sum);

            _mm256_store_pd (sums[part], sum);
        }

        for (int lane = 0; lane < numLanes; ++lane)
            out.add (lane * perLane + t, sums[0][lane], sums[1][lane], sums[2][lane]);

        if (t % 64 == 63 && stopRequested (shouldStop))
            return false;
    }

    for (size_t c = 0; c < Count; ++c)
    {
        const auto& h = lanes.history[c];
        alignas (32) double lanesOf[6][numLanes];
        int i = 0;

        for (const auto v : {h.x1, h.x2, h.y1, h.y2, h.z1, h.z2})
            _mm256_store_pd (lanesOf[i++], v);

        lastHistory[c] = {lanesOf[0][3], lanesOf[1][3], lanesOf[2][3], lanesOf[3][3], lanesOf[4][3], lanesOf[5][3]};
    }

    return true;
}

/** How many samples the filter takes to forget its state to below 2^-64. */
int64_t memoryLengthOf (const KWeighting& filter)
{
    // From a state of ones and no further input, until everything remembered is below 2^-64,
    // and a quarter more: the slowest part decays as n r^n, not only r^n.
    constexpr auto small = 0x1p-64;
    constexpr int64_t longest = int64_t (1) << 26;
    History h{1.0, 1.0, 1.0, 1.0, 1.0, 1.0};
    int64_t n = 0;

    while (n < longest && (std::abs (h.y1) >= small || std::abs (h.y2) >= small || std::abs (h.z1) >= small || std::abs (h.z2) >= small))
    {
        filterSample (filter, h, 0.0);
        ++n;
    }

    return n + n / 4;
}

bool hasAvx2AndFma()
{
    static const bool has = __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
    return has;
}
#endif
} // namespace

bool sumKWeightedSegments (const KWeighting& filter, const std::vector<const float*>& channels,
                           const std::vector<double>& weights, int64_t numSamples, const SegmentCuts& cuts,
                           double* firstHeads, double* secondHeads, double* wholes, const StopRequest& shouldStop)
{
    const auto g = cuts.segmentLength;
    const auto numSegments = (numSamples + g - 1) / g;
    const Outputs out{cuts, firstHeads, secondHeads, wholes};
    std::fill (firstHeads, firstHeads + numSegments, 0.0);
    std::fill (secondHeads, secondHeads + numSegments, 0.0);
    std::fill (wholes, wholes + numSegments, 0.0);

    const auto count = std::min (channels.size(), weights.size());
    int64_t perLane = 0;
#if KWEIGHTED_SEGMENTS_AVX2
    const auto memory = memoryLengthOf (filter);

    // Stretches shorter than the filter's memory would spend more on learning their state
    // than on their own samples.
    if (hasAvx2AndFma() && (numSamples / g / numLanes) * g >= memory)
        perLane = numSamples / g / numLanes;
#endif

    for (size_t c = 0; c < count; c += 2)
    {
        const auto pair = std::min<size_t> (2, count - c);
        History histories[2]{};

        if (perLane > 0)
        {
#if KWEIGHTED_SEGMENTS_AVX2
            const auto done = pair == 2 ? sumInLanes<2> (filter, channels.data() + c, weights.data() + c, perLane, memory, out, histories, shouldStop)
                                        : sumInLanes<1> (filter, channels.data() + c, weights.data() + c, perLane, memory, out, histories, shouldStop);

            if (! done)
                return false;
#endif
        }

        for (size_t q = 0; q < pair; ++q)
            if (! sumSequentially (filter, channels[c + q], weights[c + q], numSamples, numLanes * perLane, histories[q], out, shouldStop))
                return false;
    }

    return true;
}
