/*
 * Measures integrated loudness as audio streams in. Each stereo sample is K-weighted and its
 * squared power summed into 100 ms steps, and every finished step from the fourth on completes a
 * 400 ms block of the last four steps. Blocks above the absolute gate go into level bins that hold
 * a power sum and a count. That lets integrated() apply the relative gate per bin without storing
 * every block. The bins are atomics that integrated() and secondsMeasured() only load.
 */
#include "insertgroup/LiveLoudness.h"

#include "analysis/LoudnessScale.h"

#include <algorithm>
#include <cmath>

void LiveLoudness::prepare (double sampleRate)
{
    const auto rate = sampleRate > 0.0 ? sampleRate : 48000.0;
    filter = kWeightingFor (rate);
    // At 48 kHz a step is 4800 samples and a block 19200, so stepSeconds is 0.1.
    stepLength = std::max<int64_t> (1, std::llround (rate * 0.1));
    blockLength = std::max<int64_t> (1, std::llround (rate * 0.4));
    stepSeconds = (double) stepLength / rate;
    reset();
}

void LiveLoudness::reset() noexcept
{
    for (auto& channel : state)
        std::fill (std::begin (channel), std::end (channel), 0.0);

    stepSum = 0.0;
    stepFill = 0;
    recentSteps.fill (0.0);
    stepsDone = 0;

    for (auto& bin : binPower)
        bin.store (0.0, std::memory_order_relaxed);

    for (auto& bin : binCount)
        bin.store (0, std::memory_order_relaxed);

    audibleBlocks = 0;
}

void LiveLoudness::process (const float* left, const float* right, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        // A sample that is not a number would stay in the filters for good.
        const auto l = filterKWeightedSample (filter, state[0], std::isfinite (left[i]) ? (double) left[i] : 0.0);
        const auto r = filterKWeightedSample (filter, state[1], std::isfinite (right[i]) ? (double) right[i] : 0.0);
        stepSum += l * l + r * r;

        if (++stepFill == stepLength)
            finishStep();
    }
}

void LiveLoudness::finishStep() noexcept
{
    // The four latest step sums live in a ring indexed by step count modulo 4, and their total
    // over blockLength is the block's mean square summed over both channels.
    recentSteps[(size_t) (stepsDone % 4)] = stepSum;
    ++stepsDone;
    stepSum = 0.0;
    stepFill = 0;

    // A block is the four steps just finished: the file measurement's blocks start every
    // step from the first sample.
    if (stepsDone >= 4)
        addBlock ((recentSteps[0] + recentSteps[1] + recentSteps[2] + recentSteps[3]) / (double) blockLength);
}

void LiveLoudness::addBlock (double power) noexcept
{
    const auto level = LoudnessScale::levelOfPower (power);

    if (! (level > LoudnessScale::absoluteGate))
        return;

    // Levels below lowestLevel fall into the first bin and those above the range into the last.
    const auto bin = std::clamp ((int) ((level - lowestLevel) / binWidth), 0, numBins - 1);
    auto& sum = binPower[(size_t) bin];
    auto& count = binCount[(size_t) bin];
    sum.store (sum.load (std::memory_order_relaxed) + power, std::memory_order_relaxed);
    count.store (count.load (std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    audibleBlocks.fetch_add (1);
}

double LiveLoudness::integrated() const noexcept
{
    double sum = 0.0;
    double count = 0.0;

    for (int b = 0; b < numBins; ++b)
    {
        sum += binPower[(size_t) b].load (std::memory_order_relaxed);
        count += (double) binCount[(size_t) b].load (std::memory_order_relaxed);
    }

    if (count <= 0.0 || sum <= 0.0)
        return unmeasurable;

    // The ungated mean over all audible blocks gives the level that the relative gate is measured
    // down from.
    const auto threshold = LoudnessScale::levelOfPower (sum / count) - LoudnessScale::integratedGateDistance;
    double gatedSum = 0.0;
    double gatedCount = 0.0;

    for (int b = 0; b < numBins; ++b)
    {
        const auto n = (double) binCount[(size_t) b].load (std::memory_order_relaxed);

        if (n <= 0.0)
            continue;

        // The bin's own mean level decides for all of its blocks, which lie within binWidth.
        const auto p = binPower[(size_t) b].load (std::memory_order_relaxed);

        // All blocks in a bin pass or fail together on the bin's mean level.
        if (LoudnessScale::levelOfPower (p / n) > threshold)
        {
            gatedSum += p;
            gatedCount += n;
        }
    }

    if (gatedCount <= 0.0)
        return unmeasurable;

    const auto level = LoudnessScale::levelOfPower (gatedSum / gatedCount);
    return std::isfinite (level) ? level : unmeasurable;
}

double LiveLoudness::secondsMeasured() const noexcept
{
    // Blocks overlap by three steps, so each audible block stands for one step of new audio: 50
    // blocks at 48 kHz read as 5 seconds.
    return (double) audibleBlocks.load() * stepSeconds;
}
