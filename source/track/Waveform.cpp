/*
 * Reduces a buffer to numBins peak magnitudes, each taken across every channel over that bin's
 * share of the samples.
 */
#include "track/Waveform.h"

#include <cstdint>

namespace Waveform
{
std::vector<float> computePeaks (const juce::AudioBuffer<float>& audio)
{
    std::vector<float> peaks ((size_t) numBins, 0.0f);
    const auto length = (int64_t) audio.getNumSamples();

    for (int bin = 0; bin < numBins; ++bin)
    {
        // The products are 64-bit, so bin × length cannot overflow. With 1000 samples, bin 1
        // covers samples 1 and 2; with 100 samples, bin 0 is empty and stays 0.
        const auto start = (int) (bin * length / numBins);
        const auto end = (int) ((bin + 1) * length / numBins);

        if (end <= start)
            continue;

        auto peak = 0.0f;

        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
            peak = std::max (peak, audio.getMagnitude (channel, start, end - start));

        peaks[(size_t) bin] = peak;
    }

    return peaks;
}
} // namespace Waveform
