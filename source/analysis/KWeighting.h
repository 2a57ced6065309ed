#pragma once

#include <cstdint>
#include <vector>

/** One second-order section, normalised so that a0 is 1. */
struct BiquadCoefficients
{
    double b0, b1, b2, a1, a2;
};

/** The two sections of the loudness pre-filter: a high shelf, then a high pass whose
    numerator is the plain (1, -2, 1), as BS.1770 gives it at 48 kHz. */
struct KWeighting
{
    BiquadCoefficients shelf;
    BiquadCoefficients highPass;
};

/** The K-weighting sections designed for the given sample rate (not taken from a table), so
    that every rate gets the same response. */
KWeighting kWeightingFor (double sampleRate);

/** One sample through both sections in transposed direct form II; state holds s1, s2 of the
    shelf, then of the high pass. Inline: every measurement's inner loop runs it. */
inline double filterKWeightedSample (const KWeighting& k, double* state, double x) noexcept
{
    const auto y = k.shelf.b0 * x + state[0];
    state[0] = k.shelf.b1 * x - k.shelf.a1 * y + state[1];
    state[1] = k.shelf.b2 * x - k.shelf.a2 * y;
    const auto z = k.highPass.b0 * y + state[2];
    state[2] = k.highPass.b1 * y - k.highPass.a1 * z + state[3];
    state[3] = k.highPass.b2 * y - k.highPass.a2 * z;
    return z;
}

/** The channel-weighted sum of squares of K-weighted channels over consecutive stretches of
    their samples, the filtering done as it goes.

    Eight samples at a time go through both sections at once: their outputs and the state
    after them are fixed linear combinations of the eight inputs and the state before, so
    the work no longer waits on one sample's result before the next can start. Each output
    equals the sample-by-sample filter's but for the rounding of the sums. */
class KWeightedSquares
{
public:
    /** `channels` and `weights` correspond; each channel holds `numSamples` samples and
        must outlive this. */
    KWeightedSquares (const KWeighting& filter, const std::vector<const float*>& channels,
                      const std::vector<double>& weights, int64_t numSamples);

    /** The weighted sum of squares of the filtered samples [begin, end); each call starts
        where the last one ended, the first at 0. */
    double sum (int64_t begin, int64_t end) noexcept;

    static constexpr int blockLength = 8;
    static constexpr int stateSize = 4;

    /** How eight samples move through the filter. */
    struct Block
    {
        /** toOutput[m][k]: the output k of input m (0 where k < m); fromState[i][k]: the
            output k of state variable i. */
        alignas (32) double toOutput[blockLength][blockLength];
        alignas (32) double fromState[stateSize][blockLength];
        /** toState[m][i]: the state variable i after the block, of input m; stateToState[j][i]:
            of state variable j before it. */
        alignas (32) double toState[blockLength][stateSize];
        alignas (32) double stateToState[stateSize][stateSize];
    };

    struct Channel
    {
        const float* samples = nullptr;
        double weight = 0.0;
        alignas (32) double state[stateSize]{};
    };

private:
    void filterNextStretch() noexcept;

    KWeighting filter;
    Block block;
    std::vector<Channel> channels;
    std::vector<double> inputs;  // the stretch's samples of two channels, as doubles
    std::vector<double> squares; // the stretch's weighted squares, summed over the channels
    int64_t numSamples = 0, stretchStart = 0, stretchEnd = 0;
};
