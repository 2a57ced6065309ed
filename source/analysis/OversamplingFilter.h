#pragma once

#include <vector>

/** The interpolation filter behind the true peak: a Kaiser-windowed sinc that reconstructs
    the band-limited signal at `factor` points per sample period. Phase p gives the value
    p / factor of a sample period after sample n from the samples n - halfLength + 1 ..
    n + halfLength; phase 0 is the sample itself. Flat within about 0.001 dB up to 0.42 of
    the sample rate. */
struct OversamplingFilter
{
    static constexpr int numTaps = 32;
    static constexpr int halfLength = numTaps / 2;

    int factor = 1;
    /** factor * numTaps coefficients, phase by phase; tap j multiplies sample
        n + j - halfLength + 1. */
    std::vector<float> taps;
    /** The most that any phase can make of samples no larger than 1 in magnitude. */
    double largestGain = 1.0;

    const float* phase (int p) const { return taps.data() + p * numTaps; }

    /** Points per sample period at a rate: 8 below 88 kHz (and for a rate that is not a
        usable number), 4 below 176 kHz, 2 above, so that every rate is followed at 350 kHz
        or more. */
    static int factorFor (double sampleRate);

    /** The filter for a factor, made once and shared. */
    static const OversamplingFilter& forFactor (int factor);
};
