#pragma once

#include "analysis/OversamplingFilter.h"

#include <atomic>

/** The true peak of a stereo signal measured as it flows, with the file measurement's
    reconstruction: the same interpolation filter, points per sample period and parabola
    through each local maximum and its neighbours. The points after a sample need the 16
    samples that follow it, so a reading trails the signal by that much. The audio thread
    writes; any thread reads. */
class LiveTruePeak
{
public:
    static constexpr double unmeasurable = -120.0;

    /** Chooses the filter for the rate and clears the peak. Not on the audio thread while it
        runs. */
    void prepare (double sampleRate);

    /** Audio thread. */
    void process (const float* left, const float* right, int numSamples) noexcept;

    /** Audio thread. */
    void reset() noexcept;

    /** The largest true peak so far in dBTP; unmeasurable before any sound. */
    double peakDb() const noexcept;

private:
    static constexpr int taps = OversamplingFilter::numTaps;

    struct Channel
    {
        /** The last `taps` samples, kept twice so that they always read as one run. */
        float history[2 * taps]{};
        int position = 0;
        /** The two points before the newest, in the order the points are made. */
        double before = 0.0, last = 0.0;
    };

    void addSample (Channel& channel, float sample) noexcept;
    void addPoint (Channel& channel, double point) noexcept;

    static_assert (std::atomic<double>::is_always_lock_free);

    const OversamplingFilter* filter = nullptr;
    Channel channels[2];
    double largest = 0.0;
    std::atomic<double> published{0.0};
};
