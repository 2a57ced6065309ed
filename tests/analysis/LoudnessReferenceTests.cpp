#include "TestSignals.h"
#include "analysis/Loudness.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
/** The reference meter's integrated loudness of the same samples; a one-channel buffer is
    declared dual mono, which the reference counts twice as well. */
double referenceLoudness (const juce::AudioBuffer<float>& audio, double sampleRate)
{
    const auto channels = audio.getNumChannels();
    const std::unique_ptr<ebur128_state, void (*) (ebur128_state*)> state (
        ebur128_init ((unsigned int) channels, (unsigned long) sampleRate, EBUR128_MODE_I),
        [] (ebur128_state* s)
        { ebur128_destroy (&s); });

    if (state == nullptr)
        return std::nan ("");

    if (channels == 1)
        ebur128_set_channel (state.get(), 0, EBUR128_DUAL_MONO);

    std::vector<float> interleaved ((size_t) (channels * audio.getNumSamples()));

    for (int i = 0; i < audio.getNumSamples(); ++i)
        for (int c = 0; c < channels; ++c)
            interleaved[(size_t) (i * channels + c)] = audio.getSample (c, i);

    double loudness = 0.0;

    if (ebur128_add_frames_float (state.get(), interleaved.data(), (size_t) audio.getNumSamples()) != EBUR128_SUCCESS || ebur128_loudness_global (state.get(), &loudness) != EBUR128_SUCCESS)
        return std::nan ("");

    return loudness;
}

/** Our high-pass numerator is divided by its a0, the reference's is the plain (1, -2, 1): the
    level change that this makes at the given rate. */
double normalisedNumeratorOffset (double sampleRate)
{
    const auto k = std::tan (119.8061151453059 / sampleRate);
    const auto a0 = 1.0 + k / 0.5003270373238773 + k * k;
    return -20.0 * std::log10 (a0);
}
} // namespace

TEST (LoudnessReference, DiffersFromTheReferenceMeterOnlyByTheNormalisedHighPass)
{
    struct Case
    {
        double sampleRate;
        int channels;
        double expectedOffset;
    };

    const Case cases[] = {
        {44100.0, 2, -0.047},
        {44100.0, 1, -0.047},
        {48000.0, 2, -0.043},
        {48000.0, 1, -0.043},
        {96000.0, 2, -0.022},
    };

    for (const auto& c : cases)
    {
        ASSERT_NEAR (normalisedNumeratorOffset (c.sampleRate), c.expectedOffset, 0.0005);

        // Loud noise bursts with gaps below both gates, and a second, quieter programme.
        for (const auto& audio : {makeGatedProgramme (c.channels, c.sampleRate),
                                  makeProgramme (c.channels, c.sampleRate, {{3.0, 0.05f}, {2.0, 0.0f}, {4.0, 0.02f}, {1.0, 0.0005f}}, 11)})
        {
            const auto ours = measureIntegratedLoudness (audio, c.sampleRate);
            const auto reference = referenceLoudness (audio, c.sampleRate);
            ASSERT_GT (ours, -70.0);
            EXPECT_NEAR (ours - reference, normalisedNumeratorOffset (c.sampleRate), 0.01)
                << c.sampleRate << " Hz, " << c.channels << " channel(s): ours " << ours << ", reference " << reference;
        }
    }
}
