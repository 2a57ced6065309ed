#include "analysis/Loudness.h"

#include "analysis/KWeighting.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <new>

namespace
{
constexpr double unmeasurable = -120.0;
constexpr double absoluteGate = -70.0;
constexpr double relativeGateDistance = 10.0;

double levelOfPower (double power)
{
    return 10.0 * std::log10 (power + 1.0e-12) - 0.691;
}

struct SectionState
{
    double s1 = 0.0;
    double s2 = 0.0;
};

// Transposed direct form II, evaluated in exactly this order so that every filtered sample
// is the one the formula defines; only the later summation of squares is regrouped.
inline double runSection (const BiquadCoefficients& f, SectionState& s, double x) noexcept
{
    const auto y = f.b0 * x + s.s1;
    s.s1 = f.b1 * x - f.a1 * y + s.s2;
    s.s2 = f.b2 * x - f.a2 * y;
    return y;
}

/** The K-weighting filters of one or two channels. Both channels run in the same loop so
    that their independent recursions overlap in the processor's pipeline. */
template <size_t numChannels>
class ChannelFilters
{
public:
    ChannelFilters (const juce::AudioBuffer<float>& audio, const KWeighting& coefficients)
        : k (coefficients)
    {
        for (size_t c = 0; c < numChannels; ++c)
            input[c] = audio.getReadPointer ((int) c);
    }

    /** Filters samples [begin, end) and adds each channel's squared output to sums[c]. */
    void accumulate (int64_t begin, int64_t end, double* sums) noexcept
    {
        SectionState shelf[numChannels], highPass[numChannels];
        double total[numChannels];

        for (size_t c = 0; c < numChannels; ++c)
        {
            shelf[c] = shelfState[c];
            highPass[c] = highPassState[c];
            total[c] = sums[c];
        }

        for (auto i = begin; i < end; ++i)
        {
            for (size_t c = 0; c < numChannels; ++c)
            {
                const auto z = runSection (k.highPass, highPass[c], runSection (k.shelf, shelf[c], (double) input[c][i]));
                total[c] += z * z;
            }
        }

        for (size_t c = 0; c < numChannels; ++c)
        {
            shelfState[c] = shelf[c];
            highPassState[c] = highPass[c];
            sums[c] = total[c];
        }
    }

private:
    const KWeighting k;
    const float* input[numChannels]{};
    SectionState shelfState[numChannels]{};
    SectionState highPassState[numChannels]{};
};

/** How the gating blocks tile the signal. A block of B samples starting at j * S is
    wholeSteps step-long segments followed by the first `remainder` samples of the next
    segment (B = wholeSteps * S + remainder), so the sums of squares of each segment and of
    its head are all the gating needs. */
struct BlockLayout
{
    int64_t blockLength = 0;
    int64_t step = 0;
    int64_t numBlocks = 0;
    int64_t wholeSteps = 0;
    int64_t remainder = 0;

    int64_t numSegments() const { return numBlocks + wholeSteps; }
    int64_t measuredEnd() const { return (numBlocks - 1) * step + blockLength; }
};

template <size_t numChannels>
bool gatherSegmentSums (const juce::AudioBuffer<float>& audio, const KWeighting& coefficients, const BlockLayout& layout,
                        double* const* segmentSums, double* const* headSums, const StopRequest& shouldStop)
{
    ChannelFilters<numChannels> filters (audio, coefficients);
    const auto measuredEnd = layout.measuredEnd();

    for (int64_t m = 0; m < layout.numSegments(); ++m)
    {
        const auto segmentStart = m * layout.step;

        if (segmentStart >= measuredEnd)
            break;

        const auto headEnd = std::min (segmentStart + layout.remainder, measuredEnd);
        const auto segmentEnd = std::min (segmentStart + layout.step, measuredEnd);
        double sums[numChannels]{};

        filters.accumulate (segmentStart, headEnd, sums);

        for (size_t c = 0; c < numChannels; ++c)
            headSums[c][m] = sums[c];

        filters.accumulate (headEnd, segmentEnd, sums);

        for (size_t c = 0; c < numChannels; ++c)
            segmentSums[c][m] = sums[c];

        if (stopRequested (shouldStop))
            return false;
    }

    return true;
}
} // namespace

double measureIntegratedLoudness (const juce::AudioBuffer<float>& audio, double sampleRate, const StopRequest& shouldStop)
{
    const auto numChannels = audio.getNumChannels();
    const auto numSamples = (int64_t) audio.getNumSamples();

    if (numChannels <= 0 || numSamples <= 0 || !(sampleRate > 0.0))
        return unmeasurable;

    // Such a rate cannot fit one block into the buffer; tested before rounding, which could
    // not represent an absurd rate.
    if (!(sampleRate * 0.4 < (double) numSamples + 1.0))
        return unmeasurable;

    BlockLayout layout;
    layout.blockLength = (int64_t) std::llround (sampleRate * 0.4);
    layout.step = (int64_t) std::llround (sampleRate * 0.1);

    if (layout.blockLength <= 0 || layout.step <= 0 || numSamples < layout.blockLength)
        return unmeasurable;

    layout.numBlocks = (numSamples - layout.blockLength) / layout.step + 1;
    layout.wholeSteps = layout.blockLength / layout.step;
    layout.remainder = layout.blockLength % layout.step;

    const auto measuredChannels = std::min (numChannels, 2);
    const auto numSegments = (size_t) layout.numSegments();
    const auto numBlocks = (size_t) layout.numBlocks;

    // One allocation for every list; a failure is reported as an unmeasurable track rather
    // than thrown at the caller.
    const auto storageSize = 2 * (size_t) measuredChannels * numSegments + 2 * numBlocks;
    std::unique_ptr<double[]> storage (new (std::nothrow) double[storageSize]());

    if (storage == nullptr)
        return unmeasurable;

    double* segmentSums[2]{};
    double* headSums[2]{};
    auto* next = storage.get();

    for (int c = 0; c < measuredChannels; ++c)
    {
        segmentSums[c] = next;
        headSums[c] = next + numSegments;
        next += 2 * numSegments;
    }

    auto* blockPower = next;
    auto* blockLevel = next + numBlocks;

    const auto coefficients = kWeightingFor (sampleRate);
    const auto completed = measuredChannels == 1
                               ? gatherSegmentSums<1> (audio, coefficients, layout, segmentSums, headSums, shouldStop)
                               : gatherSegmentSums<2> (audio, coefficients, layout, segmentSums, headSums, shouldStop);

    if (!completed)
        return unmeasurable;

    const auto blockLength = (double) layout.blockLength;
    const auto wholeSteps = (size_t) layout.wholeSteps;

    for (size_t j = 0; j < numBlocks; ++j)
    {
        double power = 0.0;

        for (int c = 0; c < measuredChannels; ++c)
        {
            double sum = 0.0;

            for (size_t m = j; m < j + wholeSteps; ++m)
                sum += segmentSums[c][m];

            sum += headSums[c][j + wholeSteps];
            power += sum / blockLength;
        }

        // A one-channel track is heard as the same signal in both channels.
        if (measuredChannels == 1)
            power *= 2.0;

        blockPower[j] = power;
        blockLevel[j] = levelOfPower (power);
    }

    double gatedSum = 0.0;
    size_t gatedCount = 0;

    for (size_t j = 0; j < numBlocks; ++j)
    {
        if (blockLevel[j] > absoluteGate)
        {
            gatedSum += blockPower[j];
            ++gatedCount;
        }
    }

    if (gatedCount == 0)
        return unmeasurable;

    // The relative gate is tested over all blocks, not only those that passed the absolute one.
    const auto relativeGate = levelOfPower (gatedSum / (double) gatedCount) - relativeGateDistance;
    gatedSum = 0.0;
    gatedCount = 0;

    for (size_t j = 0; j < numBlocks; ++j)
    {
        if (blockLevel[j] > relativeGate)
        {
            gatedSum += blockPower[j];
            ++gatedCount;
        }
    }

    if (gatedCount == 0)
        return unmeasurable;

    const auto loudness = levelOfPower (gatedSum / (double) gatedCount);
    return std::isfinite (loudness) ? loudness : unmeasurable;
}
