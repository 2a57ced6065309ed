/*
 * Tests samples for NaN, infinity and excess size by reading each float's bits as an integer, so
 * the results hold whatever floating-point shortcuts the compiler takes. allFinite and
 * silenceNonFinite apply fullExponentFlag to every sample. allWithinFileRange compares the result
 * of peakMagnitude with largestFileSample. An empty buffer counts as finite and in range.
 */
#include "decoding/FiniteSamples.h"

#include <algorithm>
#include <limits>

namespace FiniteSamples
{
bool isFinite (float value) noexcept
{
    return fullExponentFlag (value) == 0;
}

bool allFinite (const juce::AudioBuffer<float>& audio) noexcept
{
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
    {
        const auto* samples = audio.getReadPointer (channel);
        const auto numSamples = audio.getNumSamples();
        // The flags of one channel are ORed over a full pass. One NaN anywhere sets bit 31, and
        // the channel fails once the pass ends.
        uint32_t anyNonFinite = 0;

        // No early exit inside the loop, so that it runs as one vectorised pass.
        for (int i = 0; i < numSamples; ++i)
            anyNonFinite |= fullExponentFlag (samples[i]);

        if (anyNonFinite != 0)
            return false;
    }

    return true;
}

float peakMagnitude (const juce::AudioBuffer<float>& audio) noexcept
{
    // Masking off the sign turns each sample into its magnitude. Positive float bits order like
    // their values, so an integer max finds the peak: -2.0f (0xc0000000) becomes 0x40000000.
    constexpr uint32_t magnitudeBits = 0x7fffffffu;
    constexpr uint32_t infinityBits = 0x7f800000u;
    uint32_t largest = 0;

    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
    {
        const auto* samples = audio.getReadPointer (channel);
        const auto numSamples = audio.getNumSamples();

        for (int i = 0; i < numSamples; ++i)
        {
            uint32_t bits;
            std::memcpy (&bits, samples + i, sizeof (bits));
            largest = std::max (largest, bits & magnitudeBits);
        }
    }

    // Bits at or above the infinity pattern are an infinity or a NaN. Both come out as infinity,
    // so allWithinFileRange refuses them.
    if (largest >= infinityBits)
        return std::numeric_limits<float>::infinity();

    float peak;
    std::memcpy (&peak, &largest, sizeof (peak));
    return peak;
}

bool allWithinFileRange (const juce::AudioBuffer<float>& audio) noexcept
{
    return peakMagnitude (audio) <= largestFileSample;
}

void silenceNonFinite (juce::AudioBuffer<float>& block) noexcept
{
    for (int channel = 0; channel < block.getNumChannels(); ++channel)
    {
        auto* samples = block.getWritePointer (channel);
        const auto numSamples = block.getNumSamples();

        for (int i = 0; i < numSamples; ++i)
            samples[i] = fullExponentFlag (samples[i]) != 0 ? 0.0f : samples[i];
    }
}
} // namespace FiniteSamples
