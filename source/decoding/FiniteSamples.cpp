#include "decoding/FiniteSamples.h"

namespace FiniteSamples
{
bool isFinite (float value) noexcept
{
    return ! hasFullExponent (value);
}

bool allFinite (const juce::AudioBuffer<float>& audio) noexcept
{
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
    {
        const auto* samples = audio.getReadPointer (channel);
        bool anyNonFinite = false;

        // No early exit inside the loop, so that it runs as one vectorised pass.
        for (int i = 0; i < audio.getNumSamples(); ++i)
            anyNonFinite |= hasFullExponent (samples[i]);

        if (anyNonFinite)
            return false;
    }

    return true;
}

void silenceNonFinite (juce::AudioBuffer<float>& block) noexcept
{
    for (int channel = 0; channel < block.getNumChannels(); ++channel)
    {
        auto* samples = block.getWritePointer (channel);

        for (int i = 0; i < block.getNumSamples(); ++i)
            samples[i] = hasFullExponent (samples[i]) ? 0.0f : samples[i];
    }
}
} // namespace FiniteSamples
