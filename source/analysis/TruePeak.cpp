#include "analysis/TruePeak.h"

#include "analysis/TruePeakFilter.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double unmeasurable = -120.0;
using truePeakFilter::numPhases;
using truePeakFilter::numTaps;
using truePeakFilter::taps;

constexpr int history = numTaps - 1;
constexpr int chunkLength = 32;

/** The most that any used phase can make of samples no larger than 1 in magnitude. */
double largestPhaseGain (int phaseStep)
{
    double largest = 0.0;

    for (int p = 0; p < numPhases; p += phaseStep)
    {
        double gain = 0.0;

        for (auto h : taps[p])
            gain += std::abs (h);

        largest = std::max (largest, gain);
    }

    return largest;
}

float largestMagnitude (const float* samples, int numSamples)
{
    if (numSamples <= 0)
        return 0.0f;

    const auto range = juce::FloatVectorOperations::findMinAndMax (samples, numSamples);
    return std::max (-range.getStart(), range.getEnd());
}

/** The largest interpolated magnitude, as float, of the samples [start, start + count) of one
    channel, count <= chunkLength. Samples before the channel's start count as zero. */
float interpolatedPeakOfChunk (const float* samples, int start, int count, int phaseStep)
{
    // Zero beyond `count` too: those outputs are computed but never looked at.
    double window[history + chunkLength]{};

    for (int i = std::max (0, history - start); i < history + count; ++i)
        window[i] = (double) samples[start - history + i];

    double largest = 0.0;

    for (int p = 0; p < numPhases; p += phaseStep)
    {
        double sum[chunkLength]{};

        // Taps in ascending order, so each output is the plain left-to-right sum.
        for (int k = 0; k < numTaps; ++k)
        {
            const auto h = taps[p][k];

            for (int i = 0; i < chunkLength; ++i)
                sum[i] += h * window[i + history - k];
        }

        for (int i = 0; i < count; ++i)
            largest = std::max (largest, std::abs (sum[i]));
    }

    // Rounding is monotonic, so rounding the largest equals the largest of the rounded.
    return (float) largest;
}
} // namespace

double measureTruePeak (const juce::AudioBuffer<float>& audio, double sampleRate, const StopRequest& shouldStop)
{
    const auto numChannels = audio.getNumChannels();
    const auto numSamples = audio.getNumSamples();

    if (numChannels <= 0)
        return unmeasurable;

    // The sample peak always takes part, so it is where the peak starts; interpolation can
    // then only raise it.
    float peak = 0.0f;

    for (int c = 0; c < numChannels; ++c)
        peak = std::max (peak, largestMagnitude (audio.getReadPointer (c), numSamples));

    const auto phaseStep = truePeakFilter::phaseStepFor (sampleRate);

    if (phaseStep != 0)
    {
        // A chunk whose samples (and the history its outputs reach back to) are too small for
        // any phase to beat the peak found so far is skipped; the margin covers the rounding
        // of the sums, so skipping never changes the result.
        const auto reach = largestPhaseGain (phaseStep) * (1.0 + 1.0e-9);

        for (int c = 0; c < numChannels; ++c)
        {
            const auto* samples = audio.getReadPointer (c);

            // Stepping by count, not chunkLength, keeps the index in range at the very end
            // of the longest buffers.
            for (int start = 0, chunk = 0; start < numSamples; ++chunk)
            {
                const auto count = std::min (chunkLength, numSamples - start);
                const auto windowStart = std::max (0, start - history);
                const auto bound = (double) largestMagnitude (samples + windowStart, start + count - windowStart) * reach;

                if (bound > (double) peak)
                    peak = std::max (peak, interpolatedPeakOfChunk (samples, start, count, phaseStep));

                if (chunk % 2048 == 2047 && stopRequested (shouldStop))
                    return unmeasurable;

                start += count;
            }
        }
    }

    if (!(peak > 0.0f))
        return unmeasurable;

    const auto level = 20.0 * std::log10 ((double) peak);
    return std::isfinite (level) ? level : unmeasurable;
}
