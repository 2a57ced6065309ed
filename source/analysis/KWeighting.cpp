#include "analysis/KWeighting.h"

#include <algorithm>
#include <cmath>

// Processors with AVX2 and FMA filter four outputs per instruction; the choice is made once,
// at run time, so the program still runs on any x86-64.
#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
#include <immintrin.h>
#define KWEIGHTING_AVX2 1
#endif

KWeighting kWeightingFor (double sampleRate)
{
    KWeighting filter{};

    {
        const auto k = std::tan (5284.078578647628 / sampleRate);
        const auto vh = std::pow (10.0, 0.19999219269866736);
        const auto vb = std::pow (vh, 0.4996667741545416);
        const auto q = 0.7071752369554196;
        const auto a0 = 1.0 + k / q + k * k;

        filter.shelf = {(vh + vb * k / q + k * k) / a0,
                        2.0 * (k * k - vh) / a0,
                        (vh - vb * k / q + k * k) / a0,
                        2.0 * (k * k - 1.0) / a0,
                        (1.0 - k / q + k * k) / a0};
    }

    {
        const auto k = std::tan (119.8061151453059 / sampleRate);
        const auto q = 0.5003270373238773;
        const auto a0 = 1.0 + k / q + k * k;

        // The numerator stays the plain (1, -2, 1): dividing it by a0 as well would lower
        // every reading by a rate-dependent few hundredths of a dB.
        filter.highPass = {1.0,
                           -2.0,
                           1.0,
                           2.0 * (k * k - 1.0) / a0,
                           (1.0 - k / q + k * k) / a0};
    }

    return filter;
}

namespace
{
using Channel = KWeightedSquares::Channel;
using Block = KWeightedSquares::Block;
constexpr int blockLength = KWeightedSquares::blockLength;
constexpr int stateSize = KWeightedSquares::stateSize;

// Samples filtered per stretch: both channels' inputs and the squares stay in the first-level
// cache while they are used.
constexpr int stretchLength = 1024;
static_assert (stretchLength % blockLength == 0);
constexpr int blocksPerPiece = 16;

void prefetch (const float* address) noexcept
{
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch (address);
#else
    (void) address;
#endif
}

/** The block's matrices, found by running the filter itself from each unit input and each
    unit state. */
Block blockOf (const KWeighting& k)
{
    Block block{};

    for (int m = 0; m < blockLength; ++m)
    {
        double state[stateSize]{};

        for (int n = 0; n < blockLength; ++n)
            block.toOutput[m][n] = filterKWeightedSample (k, state, n == m ? 1.0 : 0.0);

        for (int i = 0; i < stateSize; ++i)
            block.toState[m][i] = state[i];
    }

    for (int j = 0; j < stateSize; ++j)
    {
        double state[stateSize]{};
        state[j] = 1.0;

        for (int n = 0; n < blockLength; ++n)
            block.fromState[j][n] = filterKWeightedSample (k, state, 0.0);

        for (int i = 0; i < stateSize; ++i)
            block.stateToState[j][i] = state[i];
    }

    return block;
}

/** squares[k] += the channel's weighted squares, block after block, in plain arithmetic. */
void filterBlocksPlainly (const Block& block, Channel& channel, const double* x, int numBlocks, double* squares) noexcept
{
    for (int n = 0; n < numBlocks; ++n, x += blockLength, squares += blockLength)
    {
        double next[stateSize]{};

        for (int k = 0; k < blockLength; ++k)
        {
            double z = 0.0;

            for (int i = 0; i < stateSize; ++i)
                z += block.fromState[i][k] * channel.state[i];

            for (int m = 0; m <= k; ++m)
                z += block.toOutput[m][k] * x[m];

            squares[k] += channel.weight * z * z;
        }

        for (int i = 0; i < stateSize; ++i)
        {
            for (int j = 0; j < stateSize; ++j)
                next[i] += block.stateToState[j][i] * channel.state[j];

            for (int m = 0; m < blockLength; ++m)
                next[i] += block.toState[m][i] * x[m];
        }

        std::copy (next, next + stateSize, channel.state);
    }
}

#if KWEIGHTING_AVX2
/** filterBlocksPlainly for `Count` channels at once (their inputs `stride` apart), four
    outputs or state variables per register. The channels' chains run side by side, and
    within a block only the four state products wait on the block before. Without
    `Weighted`, every channel's weight is 1 and is not multiplied in. */
template <size_t Count, bool Weighted>
__attribute__ ((target ("avx2,fma"))) void filterBlocksAvx2 (const Block& block, Channel* channels, const double* inputs,
                                                             size_t stride, int numBlocks, double* squares) noexcept
{
    __m256d state[Count], weight[Count];

    for (size_t c = 0; c < Count; ++c)
    {
        state[c] = _mm256_load_pd (channels[c].state);
        weight[c] = _mm256_set1_pd (channels[c].weight);
    }

    for (int n = 0; n < numBlocks; ++n)
    {
        auto low = _mm256_loadu_pd (squares + blockLength * n);
        auto high = _mm256_loadu_pd (squares + blockLength * n + 4);

        for (size_t c = 0; c < Count; ++c)
        {
            const auto* x = inputs + c * stride + (size_t) (blockLength * n);
            const auto s0 = _mm256_permute4x64_pd (state[c], 0x00);
            const auto s1 = _mm256_permute4x64_pd (state[c], 0x55);
            const auto s2 = _mm256_permute4x64_pd (state[c], 0xaa);
            const auto s3 = _mm256_permute4x64_pd (state[c], 0xff);

            auto zLow = _mm256_mul_pd (_mm256_load_pd (block.fromState[0]), s0);
            auto zHigh = _mm256_mul_pd (_mm256_load_pd (block.fromState[0] + 4), s0);
            zLow = _mm256_fmadd_pd (_mm256_load_pd (block.fromState[1]), s1, zLow);
            zHigh = _mm256_fmadd_pd (_mm256_load_pd (block.fromState[1] + 4), s1, zHigh);
            zLow = _mm256_fmadd_pd (_mm256_load_pd (block.fromState[2]), s2, zLow);
            zHigh = _mm256_fmadd_pd (_mm256_load_pd (block.fromState[2] + 4), s2, zHigh);
            zLow = _mm256_fmadd_pd (_mm256_load_pd (block.fromState[3]), s3, zLow);
            zHigh = _mm256_fmadd_pd (_mm256_load_pd (block.fromState[3] + 4), s3, zHigh);

            __m256d fromInputs[2];

            for (int m = 0; m < blockLength; ++m)
            {
                const auto xm = _mm256_broadcast_sd (x + m);
                const auto toState = _mm256_load_pd (block.toState[m]);
                auto& sum = fromInputs[m / 4];
                sum = m % 4 == 0 ? _mm256_mul_pd (toState, xm) : _mm256_fmadd_pd (toState, xm, sum);

                if (m < 4)
                    zLow = _mm256_fmadd_pd (_mm256_load_pd (block.toOutput[m]), xm, zLow);

                zHigh = _mm256_fmadd_pd (_mm256_load_pd (block.toOutput[m] + 4), xm, zHigh);
            }

            const auto first = _mm256_fmadd_pd (_mm256_load_pd (block.stateToState[1]), s1,
                                                _mm256_fmadd_pd (_mm256_load_pd (block.stateToState[0]), s0,
                                                                 _mm256_add_pd (fromInputs[0], fromInputs[1])));
            const auto second = _mm256_fmadd_pd (_mm256_load_pd (block.stateToState[3]), s3,
                                                 _mm256_mul_pd (_mm256_load_pd (block.stateToState[2]), s2));
            state[c] = _mm256_add_pd (first, second);

            low = _mm256_fmadd_pd (Weighted ? _mm256_mul_pd (weight[c], zLow) : zLow, zLow, low);
            high = _mm256_fmadd_pd (Weighted ? _mm256_mul_pd (weight[c], zHigh) : zHigh, zHigh, high);
        }

        _mm256_storeu_pd (squares + blockLength * n, low);
        _mm256_storeu_pd (squares + blockLength * n + 4, high);
    }

    for (size_t c = 0; c < Count; ++c)
        _mm256_store_pd (channels[c].state, state[c]);
}

bool hasAvx2AndFma()
{
    static const bool has = __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
    return has;
}
#endif

/** Adds the weighted squares of one or two channels' whole blocks to `squares`. */
void filterBlocks (const Block& block, Channel* channels, size_t count, const double* inputs, size_t stride,
                   int numBlocks, double* squares) noexcept
{
#if KWEIGHTING_AVX2
    if (hasAvx2AndFma())
    {
        // Front channels, the usual case, weigh exactly 1.
        const auto isOne = [] (double weight)
        { return ! (weight < 1.0) && ! (weight > 1.0); };
        const auto weighted = ! isOne (channels[0].weight) || (count == 2 && ! isOne (channels[1].weight));

        if (count == 2 && weighted)
            filterBlocksAvx2<2, true> (block, channels, inputs, stride, numBlocks, squares);
        else if (count == 2)
            filterBlocksAvx2<2, false> (block, channels, inputs, stride, numBlocks, squares);
        else if (weighted)
            filterBlocksAvx2<1, true> (block, channels, inputs, stride, numBlocks, squares);
        else
            filterBlocksAvx2<1, false> (block, channels, inputs, stride, numBlocks, squares);

        return;
    }
#endif

    for (size_t c = 0; c < count; ++c)
        filterBlocksPlainly (block, channels[c], inputs + c * stride, numBlocks, squares);
}

/** The sum of values[0 .. count), in four running sums so that the additions overlap. */
double sumOf (const double* values, int64_t count) noexcept
{
    double sums[4]{};
    int64_t i = 0;

    for (; i + 4 <= count; i += 4)
        for (int j = 0; j < 4; ++j)
            sums[j] += values[i + j];

    for (; i < count; ++i)
        sums[0] += values[i];

    return (sums[0] + sums[1]) + (sums[2] + sums[3]);
}
} // namespace

KWeightedSquares::KWeightedSquares (const KWeighting& k, const std::vector<const float*>& channelSamples,
                                    const std::vector<double>& weights, int64_t length)
    : filter (k)
    , block (blockOf (k))
    , inputs ((size_t) (2 * stretchLength))
    , squares ((size_t) stretchLength)
    , numSamples (length)
{
    for (size_t c = 0; c < channelSamples.size() && c < weights.size(); ++c)
    {
        Channel channel;
        channel.samples = channelSamples[c];
        channel.weight = weights[c];
        channels.push_back (channel);
    }
}

void KWeightedSquares::filterNextStretch() noexcept
{
    stretchStart = stretchEnd;
    const auto length = (int) std::min<int64_t> (stretchLength, numSamples - stretchStart);
    const auto wholeBlocks = length / blockLength;
    std::fill (squares.begin(), squares.begin() + length, 0.0);

    for (size_t c = 0; c < channels.size(); c += 2)
    {
        const auto count = std::min<size_t> (2, channels.size() - c);

        for (size_t q = 0; q < count; ++q)
        {
            const auto* samples = channels[c + q].samples + stretchStart;
            std::copy (samples, samples + length, inputs.begin() + (std::ptrdiff_t) q * stretchLength);
        }

        // While a piece is filtered, the same piece of the next stretch is asked of memory,
        // so that it has arrived when it is copied: the copy is too short for a hardware
        // prefetcher to get ahead, and asking for a whole stretch at once stalls.
        const auto nextLength = (int) std::min<int64_t> (stretchLength, numSamples - stretchStart - length);

        for (int first = 0; first < wholeBlocks; first += blocksPerPiece)
        {
            const auto offset = first * blockLength;

            for (size_t q = 0; q < count; ++q)
                for (auto i = offset; i < std::min (nextLength, offset + blocksPerPiece * blockLength); i += 16)
                    prefetch (channels[c + q].samples + stretchStart + length + i);

            filterBlocks (block, channels.data() + c, count, inputs.data() + offset, stretchLength,
                          std::min (blocksPerPiece, wholeBlocks - first), squares.data() + offset);
        }

        // Only the last stretch of the signal can end part of the way through a block.
        for (size_t q = 0; q < count; ++q)
        {
            auto& channel = channels[c + q];

            for (auto i = wholeBlocks * blockLength; i < length; ++i)
            {
                const auto z = filterKWeightedSample (filter, channel.state, inputs[q * (size_t) stretchLength + (size_t) i]);
                squares[(size_t) i] += channel.weight * z * z;
            }
        }
    }

    stretchEnd = stretchStart + length;
}

double KWeightedSquares::sum (int64_t begin, int64_t end) noexcept
{
    double total = 0.0;

    while (begin < end && begin < numSamples)
    {
        if (begin >= stretchEnd)
            filterNextStretch();

        const auto to = std::min (end, stretchEnd);
        total += sumOf (squares.data() + (begin - stretchStart), to - begin);
        begin = to;
    }

    return total;
}
