#pragma once

#include "analysis/KWeighting.h"

#include <array>
#include <atomic>
#include <cstdint>

/** The integrated loudness (BS.1770 with both gates) of a stereo signal measured as it
    flows, without allocating once prepared.

    The signal goes through the same K-weighting as a file's measurement, sample by sample,
    and its gating blocks (400 ms, one every 100 ms from the first sample, as a file's) are
    kept as a histogram of their levels: per 0.01 dB bin the count and the sum of their
    powers. The absolute gate is exact; the relative gate decides per bin, so a reading
    differs from the file measurement of the same samples by far less than 0.01 LU. The
    audio thread writes; any thread reads. */
class LiveLoudness
{
public:
    static constexpr double lowestLevel = -70.0;
    static constexpr double highestLevel = 10.0;
    static constexpr double binWidth = 0.01;
    static constexpr int numBins = 8000;
    static constexpr double unmeasurable = -120.0;

    /** Sets the rate and clears everything measured. Not on the audio thread while it runs. */
    void prepare (double sampleRate);

    /** Adds samples of the two channels (the same pointer twice for one channel counts it
        twice, as a file's mono track does). Audio thread. */
    void process (const float* left, const float* right, int numSamples) noexcept;

    /** Forgets what was measured. Audio thread (see requestReset). */
    void reset() noexcept;

    /** Integrated loudness in LUFS of what has been measured; unmeasurable when no block rose
        above the absolute gate. */
    double integrated() const noexcept;

    /** Seconds of the signal whose gating blocks rose above the absolute gate. */
    double secondsMeasured() const noexcept;

private:
    static_assert (std::atomic<double>::is_always_lock_free);
    static_assert (std::atomic<uint32_t>::is_always_lock_free);

    void finishStep() noexcept;
    void addBlock (double power) noexcept;

    KWeighting filter{};
    double state[2][4]{};
    double stepSum = 0.0;
    int64_t stepFill = 0, stepLength = 1, blockLength = 4;
    std::array<double, 4> recentSteps{};
    int stepsDone = 0;
    double stepSeconds = 0.1;

    std::array<std::atomic<double>, numBins> binPower{};
    std::array<std::atomic<uint32_t>, numBins> binCount{};
    std::atomic<int64_t> audibleBlocks{0};
};
