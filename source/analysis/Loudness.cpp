#include "analysis/Loudness.h"

#include "analysis/ChannelWeights.h"
#include "analysis/KWeightedSegments.h"
#include "analysis/LoudnessRange.h"
#include "analysis/LoudnessScale.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

namespace
{
using LoudnessScale::levelOfPower;
using LoudnessScale::unmeasurable;

/** A window of `length` samples starting at a segment boundary: `wholeSegments` whole
    segments, then the first `remainder` samples of the next one. */
struct WindowShape
{
    int64_t length = 0;
    int64_t wholeSegments = 0;
    int64_t remainder = 0;

    WindowShape (int64_t windowLength, int64_t segmentLength)
        : length (windowLength)
        , wholeSegments (windowLength / segmentLength)
        , remainder (windowLength % segmentLength)
    {
    }
};

/** How the signal is cut for summing. Where 10 ms divides the 100 ms step and both window
    lengths (every rate that is a multiple of 100 Hz), segments are 10 ms long, so that the
    loudest windows are looked for every 10 ms; elsewhere a segment is one step, and windows
    that are not whole steps long add the head of the segment after their last whole one. */
struct Segmentation
{
    int64_t segmentLength = 0;
    int64_t segmentsPerStep = 1;

    Segmentation (double sampleRate, int64_t step, int64_t momentaryLength, int64_t shortTermLength)
        : segmentLength (step)
    {
        const auto fine = (int64_t) std::llround (sampleRate * 0.01);

        if (fine > 0 && step == 10 * fine && momentaryLength % fine == 0 && shortTermLength % fine == 0)
        {
            segmentLength = fine;
            segmentsPerStep = 10;
        }
    }
};

/** Per segment: the weighted sum of squares of the whole segment and of its first samples as
    far as each window shape reaches into it; and per group of groupLength segments, the sum
    of their whole sums, so that a long window adds a few groups instead of every segment. */
struct SegmentSums
{
    static constexpr int64_t groupLength = 8;

    std::vector<double> whole, momentaryHead, shortTermHead, groups;

    void sumGroups()
    {
        groups.assign (whole.size() / groupLength, 0.0);

        for (size_t g = 0; g < groups.size(); ++g)
            for (size_t m = g * groupLength; m < (g + 1) * groupLength; ++m)
                groups[g] += whole[m];
    }

    /** Sum over the window starting at segment j (nothing before the first segment). */
    double window (int64_t j, const WindowShape& shape, const std::vector<double>& head) const
    {
        const auto end = j + shape.wholeSegments;
        auto m = std::max<int64_t> (0, j);
        double sum = 0.0;

        for (; m < end && m % groupLength != 0; ++m)
            sum += whole[(size_t) m];

        for (; m + groupLength <= end; m += groupLength)
            sum += groups[(size_t) (m / groupLength)];

        for (; m < end; ++m)
            sum += whole[(size_t) m];

        return sum + head[(size_t) end];
    }
};

bool gatherSegmentSums (const juce::AudioBuffer<float>& audio, const std::vector<double>& weights, double sampleRate,
                        int64_t segmentLength, const WindowShape& momentary, const WindowShape& shortTerm,
                        SegmentSums& sums, const StopRequest& shouldStop)
{
    std::vector<const float*> channels;
    std::vector<double> channelWeights;

    for (size_t c = 0; c < weights.size(); ++c)
    {
        if (weights[c] > 0.0)
        {
            channels.push_back (audio.getReadPointer ((int) c));
            channelWeights.push_back (weights[c]);
        }
    }

    const auto firstIsMomentary = momentary.remainder <= shortTerm.remainder;
    const SegmentCuts cuts{segmentLength, std::min (momentary.remainder, shortTerm.remainder),
                           std::max (momentary.remainder, shortTerm.remainder)};
    auto& firstHeads = firstIsMomentary ? sums.momentaryHead : sums.shortTermHead;
    auto& secondHeads = firstIsMomentary ? sums.shortTermHead : sums.momentaryHead;

    return sumKWeightedSegments (kWeightingFor (sampleRate), channels, channelWeights, (int64_t) audio.getNumSamples(),
                                 cuts, firstHeads.data(), secondHeads.data(), sums.whole.data(), shouldStop);
}

/** Integrated loudness of the gating blocks' powers: the blocks above the absolute gate,
    then those of them above the relative gate. */
double integratedOf (const std::vector<double>& powers)
{
    const auto meanAbove = [&powers] (double threshold, double& mean)
    {
        double sum = 0.0;
        size_t count = 0;

        for (const auto power : powers)
        {
            const auto level = levelOfPower (power);

            if (level > LoudnessScale::absoluteGate && level > threshold)
            {
                sum += power;
                ++count;
            }
        }

        mean = count > 0 ? sum / (double) count : 0.0;
        return count > 0;
    };

    double mean = 0.0;

    if (! meanAbove (LoudnessScale::absoluteGate, mean))
        return unmeasurable;

    if (! meanAbove (levelOfPower (mean) - LoudnessScale::integratedGateDistance, mean))
        return unmeasurable;

    return levelOfPower (mean);
}

double finiteOrUnmeasurable (double level)
{
    return std::isfinite (level) && level > unmeasurable ? level : unmeasurable;
}

LoudnessFigures measure (const juce::AudioBuffer<float>& audio, double sampleRate, const juce::AudioChannelSet& layout,
                         const StopRequest& shouldStop)
{
    LoudnessFigures figures;
    const auto numChannels = audio.getNumChannels();
    const auto numSamples = (int64_t) audio.getNumSamples();

    if (numChannels <= 0 || numSamples <= 0 || ! (sampleRate > 0.0))
        return figures;

    // Such a rate cannot fit one block into the buffer; tested before rounding, which could
    // not represent an absurd rate.
    if (! (sampleRate * 0.4 < (double) numSamples + 1.0))
        return figures;

    const auto step = (int64_t) std::llround (sampleRate * 0.1);
    const auto momentaryLength = (int64_t) std::llround (sampleRate * 0.4);
    const auto shortTermLength = (int64_t) std::llround (sampleRate * 3.0);

    if (momentaryLength <= 0 || step <= 0 || numSamples < momentaryLength)
        return figures;

    const Segmentation cut (sampleRate, step, momentaryLength, shortTermLength);
    const auto g = cut.segmentLength;
    const auto q = cut.segmentsPerStep;
    const WindowShape momentary (momentaryLength, g);
    const WindowShape shortTerm (shortTermLength, g);
    const auto numSegments = (numSamples + g - 1) / g;
    SegmentSums sums;

    // One spare entry: a window ending exactly at the last sample reads an empty head there.
    sums.whole.assign ((size_t) numSegments + 1, 0.0);
    sums.momentaryHead.assign ((size_t) numSegments + 1, 0.0);
    sums.shortTermHead.assign ((size_t) numSegments + 1, 0.0);

    if (! gatherSegmentSums (audio, loudnessChannelWeights (layout, numChannels), sampleRate, g, momentary,
                             shortTerm, sums, shouldStop))
        return figures;

    sums.sumGroups();

    const auto fits = [numSamples, g] (int64_t j, const WindowShape& shape)
    { return j * g + shape.length <= numSamples; };
    const auto power = [&sums] (int64_t j, const WindowShape& shape, const std::vector<double>& head)
    { return sums.window (j, shape, head) / (double) shape.length; };

    // Gating blocks every step; the loudest window looked for at every segment.
    std::vector<double> blockPowers;
    auto loudestMomentary = 0.0;

    for (int64_t j = 0; fits (j, momentary); ++j)
    {
        const auto p = power (j, momentary, sums.momentaryHead);
        loudestMomentary = std::max (loudestMomentary, p);

        if (j % q == 0)
            blockPowers.push_back (p);
    }

    figures.integrated = finiteOrUnmeasurable (integratedOf (blockPowers));
    figures.momentaryMax = finiteOrUnmeasurable (levelOfPower (loudestMomentary));

    // Curve point k is the window that ends (k + 1) steps in, the first ones reaching back
    // before the start, where silence is assumed.
    std::vector<double> shortTermPowers;

    for (int64_t k = 0;; ++k)
    {
        const auto j = (k + 1) * q - shortTerm.wholeSegments;

        if (! fits (j, shortTerm))
            break;

        const auto p = power (j, shortTerm, sums.shortTermHead);
        figures.shortTermCurve.push_back ((float) std::max (unmeasurable, levelOfPower (p)));

        // The range takes a window every second, as the reference meters do (EBU Tech 3342
        // allows windows that overlap by as little as 2 s).
        if (j >= 0 && (k + 1) % 10 == 0)
            shortTermPowers.push_back (p);
    }

    auto loudestShortTerm = -1.0;

    for (int64_t j = 0; fits (j, shortTerm); ++j)
        loudestShortTerm = std::max (loudestShortTerm, power (j, shortTerm, sums.shortTermHead));

    if (loudestShortTerm >= 0.0)
        figures.shortTermMax = finiteOrUnmeasurable (levelOfPower (loudestShortTerm));

    if (! shortTermPowers.empty())
        figures.loudnessRange = loudnessRangeOf (shortTermPowers);

    if (! std::isfinite (figures.loudnessRange))
        figures.loudnessRange = unmeasurable;

    return figures;
}
} // namespace

LoudnessFigures measureLoudness (const juce::AudioBuffer<float>& audio, double sampleRate,
                                 const juce::AudioChannelSet& layout, const StopRequest& shouldStop)
{
    // Out of memory for the per-segment lists counts as an unmeasurable track rather than
    // an exception thrown at the caller.
    try
    {
        return measure (audio, sampleRate, layout, shouldStop);
    }
    catch (const std::bad_alloc&)
    {
        return {};
    }
}

double measureIntegratedLoudness (const juce::AudioBuffer<float>& audio, double sampleRate, const StopRequest& shouldStop)
{
    return measureLoudness (audio, sampleRate, {}, shouldStop).integrated;
}

bool isLongEnoughToMeasure (int64_t numSamples, double sampleRate)
{
    // The same tests measureLoudness makes before it measures anything.
    if (numSamples <= 0 || ! (sampleRate > 0.0) || ! (sampleRate * 0.4 < (double) numSamples + 1.0))
        return false;

    return numSamples >= (int64_t) std::llround (sampleRate * 0.4);
}
