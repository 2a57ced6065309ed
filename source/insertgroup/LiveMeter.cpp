/*
 * Feeds each block to both meters, first clearing them when another thread has asked for a fresh
 * start.
 */
#include "insertgroup/LiveMeter.h"

void LiveMeter::prepare (double sampleRate)
{
    loudness.prepare (sampleRate);
    truePeak.prepare (sampleRate);
    resetRequested = false;
}

void LiveMeter::process (const float* left, const float* right, int numSamples) noexcept
{
    // The exchange takes the request and clears it in one step, so each request causes exactly one
    // reset.
    if (resetRequested.exchange (false))
    {
        loudness.reset();
        truePeak.reset();
    }

    loudness.process (left, right, numSamples);
    truePeak.process (left, right, numSamples);
}
