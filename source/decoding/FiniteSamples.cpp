#include "decoding/FiniteSamples.h"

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
        uint32_t anyNonFinite = 0;

        // No early exit inside the loop, so that it runs as one vectorised pass.
        for (int i = 0; i < numSamples; ++i)
            anyNonFinite |= fullExponentFlag (samples[i]);

        if (anyNonFinite != 0)
            return false;
    }

    return true;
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
