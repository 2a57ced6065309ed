#include "StraightforwardMeasurements.h"
#include "TestSignals.h"
#include "analysis/TruePeak.h"
#include "support/AudioFixtures.h"

#include <gtest/gtest.h>

namespace
{
juce::AudioBuffer<float> quarterRateSine (double sampleRate)
{
    // Every sample is +-0.7071 (a sample peak of -3.01 dB); the true peak lies between them.
    // The ends fade in and out over 100 samples, so that the reconstruction shows the sine's
    // own peak and not the ringing of an abrupt start.
    auto audio = makeSine (2, 4800, sampleRate, sampleRate / 4.0, 1.0f, juce::MathConstants<double>::pi / 4.0);
    audio.applyGainRamp (0, 100, 0.0f, 1.0f);
    audio.applyGainRamp (4700, 100, 1.0f, 0.0f);
    return audio;
}

juce::AudioBuffer<float> impulse()
{
    juce::AudioBuffer<float> audio (1, 1000);
    audio.clear();
    audio.setSample (0, 0, 1.0f);
    return audio;
}
} // namespace

TEST (TruePeak, QuarterRateSineReadsItsOwnPeakAtEveryRate)
{
    // 1.0 between the samples at every rate, 192 kHz included, within the filter's ripple; a
    // rate of 0 counts as a low rate.
    for (const auto rate : {44100.0, 48000.0, 96000.0, 192000.0})
        EXPECT_NEAR (measureTruePeak (quarterRateSine (rate), rate), 0.0, 0.02) << rate << " Hz";

    EXPECT_EQ (measureTruePeak (quarterRateSine (48000.0), 0.0), measureTruePeak (quarterRateSine (48000.0), 48000.0));
}

TEST (TruePeak, SingleImpulseReadsItsSamplePeak)
{
    for (const auto rate : {48000.0, 96000.0})
        EXPECT_EQ (juce::String (measureTruePeak (impulse(), rate), 2), "0.00") << rate << " Hz";
}

TEST (TruePeak, NoAudioOrSilenceHasNoPeak)
{
    juce::AudioBuffer<float> silence (2, 48000);
    silence.clear();

    EXPECT_EQ (measureTruePeak (juce::AudioBuffer<float> (0, 48000), 48000.0), -120.0);
    EXPECT_EQ (measureTruePeak (juce::AudioBuffer<float> (2, 0), 48000.0), -120.0);
    EXPECT_EQ (measureTruePeak (silence, 48000.0), -120.0);
}

TEST (TruePeak, LooksAtEveryChannel)
{
    auto audio = makeNoise (3, 48000, 0.1f);
    audio.setSample (2, 30000, -0.5f);

    EXPECT_NEAR (measureTruePeak (audio, 48000.0), 20.0 * std::log10 (0.5), 0.5);
    EXPECT_GE (measureTruePeak (audio, 48000.0), 20.0 * std::log10 (0.5));
}

TEST (TruePeak, SkippingQuietStretchesNeverChangesThePeak)
{
    // The quarter-rate sine comes last, after louder noise whose sample peak it beats only
    // between samples.
    auto lateOvershoot = makeProgramme (2, 48000.0, {{1.0, 0.72f}, {0.5, 0.01f}});
    const auto sine = quarterRateSine (48000.0);
    const auto tail = lateOvershoot.getNumSamples() - sine.getNumSamples();

    for (int c = 0; c < 2; ++c)
        lateOvershoot.copyFrom (c, tail, sine, c, 0, sine.getNumSamples());

    struct Case
    {
        const char* description;
        juce::AudioBuffer<float> audio;
    };

    const Case cases[] = {
        {"gated programme", makeGatedProgramme (2, 48000.0)},
        {"overshoot at the very end", lateOvershoot},
        {"near-Nyquist sine", makeSine (1, 9000, 48000.0, 21000.0, 0.9f, 0.3)},
        {"impulse", impulse()},
        {"three channels of noise", makeNoise (3, 20000, 0.8f, 3)},
    };

    for (const auto& c : cases)
        // The reference sums in double, the measurement in float.
        for (const auto rate : {44100.0, 96000.0, 192000.0})
            EXPECT_NEAR (measureTruePeak (c.audio, rate), straightforwardTruePeak (c.audio, rate), 1.0e-4)
                << c.description << " at " << rate << " Hz";
}

TEST (TruePeak, StopRequestAbandonsTheMeasurement)
{
    const auto audio = makeGatedProgramme (2, 48000.0);
    EXPECT_EQ (measureTruePeak (audio, 48000.0, []
                                { return true; }),
               -120.0);
    EXPECT_EQ (measureTruePeak (audio, 48000.0, []
                                { return false; }),
               measureTruePeak (audio, 48000.0));
}
