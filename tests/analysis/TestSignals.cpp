/*
 * Builds seeded uniform-noise buffers stretch by stretch for the analysis tests, a fixed gated
 * programme made from them, and a per-channel gain.
 */
#include "TestSignals.h"

#include <cmath>

juce::AudioBuffer<float> makeProgramme (int channels, double sampleRate, std::initializer_list<Stretch> stretches, int64_t seed)
{
    // Each stretch's length is rounded the same way here and in the loop below, so the writes fill
    // the buffer exactly.
    int total = 0;

    for (const auto& stretch : stretches)
        total += (int) std::lround (stretch.seconds * sampleRate);

    juce::AudioBuffer<float> audio (channels, total);
    audio.clear();
    // One generator runs across all channels and stretches, so the channels differ but a given
    // seed always gives the same buffer.
    juce::Random random (seed);
    int start = 0;

    for (const auto& stretch : stretches)
    {
        const auto length = (int) std::lround (stretch.seconds * sampleRate);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < length; ++i)
                audio.setSample (c, start + i, stretch.amplitude * (2.0f * random.nextFloat() - 1.0f));

        start += length;
    }

    return audio;
}

juce::AudioBuffer<float> makeGatedProgramme (int channels, double sampleRate)
{
    // The stretches last 7.75 seconds in all, which is 372000 samples at 48 kHz.
    return makeProgramme (channels, sampleRate,
                          {{2.0, 0.3f}, {1.0, 0.003f}, {1.0, 0.0f}, {1.5, 0.1f}, {0.7, 0.0001f}, {1.2, 0.5f}, {0.35, 0.0f}});
}

void scaleChannel (juce::AudioBuffer<float>& audio, int channel, float gain)
{
    audio.applyGain (channel, 0, audio.getNumSamples(), gain);
}
