#pragma once

#include "insertgroup/LiveLoudness.h"
#include "insertgroup/LiveTruePeak.h"

#include <atomic>

/** What one Insert measures of its input while it flows: integrated loudness, true peak and
    how long. Another thread asks for a fresh start; the audio thread makes it at its next
    block, so only the audio thread ever writes the measurements. */
class LiveMeter
{
public:
    void prepare (double sampleRate);

    /** Audio thread. */
    void process (const float* left, const float* right, int numSamples) noexcept;

    /** Any thread: everything measured so far is forgotten before the next block. */
    void measureAgain() noexcept { resetRequested = true; }

    double integrated() const noexcept { return loudness.integrated(); }
    double truePeakDb() const noexcept { return truePeak.peakDb(); }
    double secondsMeasured() const noexcept { return loudness.secondsMeasured(); }

private:
    LiveLoudness loudness;
    LiveTruePeak truePeak;
    std::atomic<bool> resetRequested{false};
};
