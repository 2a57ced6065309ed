/*
 * Compares the loudness measurements with libebur128 as a reference meter. referenceLoudness feeds
 * a whole buffer as interleaved frames and reads the global integrated loudness. referenceMaxima
 * feeds a stereo buffer 10 ms at a time, polls momentary and short-term loudness after each chunk,
 * and reads the loudness range at the end. Integrated loudness must agree within 0.005 LU across
 * rates, channel counts and three programmes. Maxima and range of level-swept music must agree
 * within 0.05.
 */
#include "TestSignals.h"
#include "analysis/Loudness.h"
#include "support/TestMusic.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <algorithm>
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
    // ebur128_destroy takes a pointer to the pointer, so the deleter wraps it. The state is then
    // released on every return path.
    const std::unique_ptr<ebur128_state, void (*) (ebur128_state*)> state (
        ebur128_init ((unsigned int) channels, (unsigned long) sampleRate, EBUR128_MODE_I),
        [] (ebur128_state* s)
        { ebur128_destroy (&s); });

    // NaN makes the later EXPECT_NEAR fail, so a failed init cannot pass unnoticed.
    if (state == nullptr)
        return std::nan ("");

    if (channels == 1)
        ebur128_set_channel (state.get(), 0, EBUR128_DUAL_MONO);

    // libebur128 takes frames interleaved: sample i of channel c goes to index i × channels + c.
    std::vector<float> interleaved ((size_t) (channels * audio.getNumSamples()));

    for (int i = 0; i < audio.getNumSamples(); ++i)
        for (int c = 0; c < channels; ++c)
            interleaved[(size_t) (i * channels + c)] = audio.getSample (c, i);

    double loudness = 0.0;

    // Either a failed feed or a failed read turns into NaN for the same reason as above.
    if (ebur128_add_frames_float (state.get(), interleaved.data(), (size_t) audio.getNumSamples()) != EBUR128_SUCCESS || ebur128_loudness_global (state.get(), &loudness) != EBUR128_SUCCESS)
        return std::nan ("");

    return loudness;
}

/** The reference meter's loudest momentary and short-term values, asked every 10 ms, and
    its loudness range, of a stereo buffer. */
struct ReferenceMaxima
{
    // The maxima start at -HUGE_VAL so the first reading always wins. The range stays 0 if the
    // reference never sets it.
    double momentaryMax = -HUGE_VAL, shortTermMax = -HUGE_VAL, range = 0.0;
};

ReferenceMaxima referenceMaxima (const juce::AudioBuffer<float>& audio, double sampleRate)
{
    ReferenceMaxima result;
    const std::unique_ptr<ebur128_state, void (*) (ebur128_state*)> state (
        ebur128_init (2, (unsigned long) sampleRate, EBUR128_MODE_M | EBUR128_MODE_S | EBUR128_MODE_LRA),
        [] (ebur128_state* s)
        { ebur128_destroy (&s); });

    // A chunk is 10 ms: 441 samples at 44.1 kHz, 960 at 96 kHz. The loop drops a trailing partial
    // chunk, though 16 s at 44.1 kHz divides exactly into 1600 chunks.
    const auto chunk = (int) std::lround (sampleRate * 0.01);
    std::vector<float> interleaved ((size_t) (2 * chunk));

    for (int start = 0; start + chunk <= audio.getNumSamples(); start += chunk)
    {
        for (int i = 0; i < chunk; ++i)
            for (int c = 0; c < 2; ++c)
                interleaved[(size_t) (2 * i + c)] = audio.getSample (c, start + i);

        ebur128_add_frames_float (state.get(), interleaved.data(), (size_t) chunk);
        // `fed` is the seconds fed so far, used to wait for a full 0.4 s or 3 s window. The 1e-9
        // slack allows for floating error at the boundary.
        const auto fed = (start + chunk) / sampleRate;
        double value = 0.0;

        // Before a whole window has been fed the reference counts silence for the rest.
        if (fed >= 0.4 - 1.0e-9 && ebur128_loudness_momentary (state.get(), &value) == EBUR128_SUCCESS)
            result.momentaryMax = std::max (result.momentaryMax, value);

        if (fed >= 3.0 - 1.0e-9 && ebur128_loudness_shortterm (state.get(), &value) == EBUR128_SUCCESS)
            result.shortTermMax = std::max (result.shortTermMax, value);
    }

    // The status is ignored. If the range is never set it stays 0, and the range > 3 check then
    // fails.
    ebur128_loudness_range (state.get(), &result.range);
    return result;
}
} // namespace

TEST (LoudnessReference, IntegratedLoudnessAgreesWithTheReferenceMeterAtEveryRate)
{
    struct Case
    {
        double sampleRate;
        int channels;
    };

    const Case cases[] = {{44100.0, 2}, {44100.0, 1}, {48000.0, 2}, {48000.0, 1}, {96000.0, 2}, {192000.0, 2}, {32000.0, 2}};

    for (const auto& c : cases)
    {
        // Loud noise bursts with gaps below both gates, a second, quieter programme, and music.
        for (const auto& audio : {makeGatedProgramme (c.channels, c.sampleRate),
                                  makeProgramme (c.channels, c.sampleRate, {{3.0, 0.05f}, {2.0, 0.0f}, {4.0, 0.02f}, {1.0, 0.0005f}}, 11),
                                  makeMusic (c.channels, c.sampleRate, 8.0)})
        {
            const auto ours = measureIntegratedLoudness (audio, c.sampleRate);
            const auto reference = referenceLoudness (audio, c.sampleRate);
            // The buffer must measure above the -70 gate, so the comparison is between two real
            // loudness readings.
            ASSERT_GT (ours, -70.0);
            EXPECT_NEAR (ours, reference, 0.005) << c.sampleRate << " Hz, " << c.channels << " channel(s)";
        }
    }
}

TEST (LoudnessReference, MaximaAndRangeOfMusicAgreeWithTheReferenceMeter)
{
    for (const auto rate : {44100.0, 96000.0})
    {
        for (const auto seed : {7, 19})
        {
            // Music that gets louder and softer, so that the range is wide.
            auto audio = makeMusic (2, rate, 16.0, 0.0, seed);

            for (int i = 0; i < audio.getNumSamples(); ++i)
            {
                // The gain swings between -22 and -2 dB, with a period of 2π / 0.8 ≈ 7.85 s,
                // giving about two cycles in 16 s. At t = 0 it is -12 dB, a factor of about 0.251.
                const auto gain = (float) std::pow (10.0, (-12.0 + 10.0 * std::sin (i / rate * 0.8)) / 20.0);

                for (int c = 0; c < 2; ++c)
                    audio.getWritePointer (c)[i] *= gain;
            }

            const auto ours = measureLoudness (audio, rate);
            const auto reference = referenceMaxima (audio, rate);
            const auto what = juce::String (rate) + " Hz, seed " + juce::String (seed);

            EXPECT_NEAR (ours.momentaryMax, reference.momentaryMax, 0.05) << what;
            EXPECT_NEAR (ours.shortTermMax, reference.shortTermMax, 0.05) << what;
            // This confirms the sweep gave a wide range, so the range comparison below is not
            // between two near-zero values.
            EXPECT_GT (reference.range, 3.0) << what;
            EXPECT_NEAR (ours.loudnessRange, reference.range, 0.05) << what;
        }
    }
}
