#include "StraightforwardMeasurements.h"
#include "TestSignals.h"
#include "analysis/Loudness.h"
#include "analysis/TruePeak.h"
#include "support/AudioFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
juce::String twoDecimals (double value)
{
    return juce::String (value, 2);
}

juce::AudioBuffer<float> sineAt997 (int channels, float left, float right)
{
    auto audio = makeSine (channels, 3 * 48000, 48000.0, 997.0);
    scaleChannel (audio, 0, left);

    if (channels > 1)
        scaleChannel (audio, 1, right);

    return audio;
}
} // namespace

TEST (Loudness, FullScaleSineFigures)
{
    struct Case
    {
        const char* description;
        int channels;
        float left, right;
        const char* expected;
    };

    const Case cases[] = {
        {"both channels", 2, 1.0f, 1.0f, "-0.04"},
        {"left channel only", 2, 1.0f, 0.0f, "-3.05"},
        {"one channel, counted twice", 1, 1.0f, 0.0f, "-0.04"},
        {"both channels at half amplitude", 2, 0.5f, 0.5f, "-6.06"},
    };

    for (const auto& c : cases)
        EXPECT_EQ (twoDecimals (measureIntegratedLoudness (sineAt997 (c.channels, c.left, c.right), 48000.0)), c.expected)
            << c.description;
}

TEST (Loudness, BufferShorterThanOneBlockHasNoLoudnessButATruePeak)
{
    const auto shortNoise = makeNoise (2, 18720, 0.5f); // 0.39 s at 48 kHz
    EXPECT_EQ (measureIntegratedLoudness (shortNoise, 48000.0), -120.0);
    EXPECT_GT (measureTruePeak (shortNoise, 48000.0), -7.0);

    const auto oneBlock = makeNoise (2, 19200, 0.5f);
    EXPECT_GT (measureIntegratedLoudness (oneBlock, 48000.0), -20.0);
}

TEST (Loudness, ImpossibleMeasurementsGiveTheFloor)
{
    struct Case
    {
        const char* description;
        juce::AudioBuffer<float> audio;
        double sampleRate;
    };

    const auto nan = std::numeric_limits<double>::quiet_NaN();
    juce::AudioBuffer<float> silence (2, 96000);
    silence.clear();

    const Case cases[] = {
        {"no channels", juce::AudioBuffer<float> (0, 96000), 48000.0},
        {"no samples", juce::AudioBuffer<float> (2, 0), 48000.0},
        {"rate zero", makeNoise (2, 96000), 0.0},
        {"negative rate", makeNoise (2, 96000), -48000.0},
        {"rate not a number", makeNoise (2, 96000), nan},
        {"rate too high for one block", makeNoise (2, 96000), 1.0e300},
        {"digital silence", silence, 48000.0},
        {"every block below -70", makeNoise (2, 96000, 0.0001f), 48000.0},
    };

    for (const auto& c : cases)
        EXPECT_EQ (measureIntegratedLoudness (c.audio, c.sampleRate), -120.0) << c.description;
}

TEST (Loudness, OnlyTheFirstTwoChannelsAreMeasured)
{
    const auto stereo = makeGatedProgramme (2, 48000.0);
    juce::AudioBuffer<float> threeChannels (3, stereo.getNumSamples());
    threeChannels.copyFrom (0, 0, stereo, 0, 0, stereo.getNumSamples());
    threeChannels.copyFrom (1, 0, stereo, 1, 0, stereo.getNumSamples());
    const auto loudThird = makeNoise (1, stereo.getNumSamples(), 1.0f, 99);
    threeChannels.copyFrom (2, 0, loudThird, 0, 0, stereo.getNumSamples());

    EXPECT_EQ (measureIntegratedLoudness (threeChannels, 48000.0), measureIntegratedLoudness (stereo, 48000.0));
    EXPECT_GT (measureTruePeak (threeChannels, 48000.0), measureTruePeak (stereo, 48000.0));
}

TEST (Loudness, BlockPowersGatheredWhileFilteringMatchTheStoredSignalFormula)
{
    struct Case
    {
        double sampleRate;
        int channels;
    };

    // At 11025 Hz and 12345.6 Hz a block is not four whole steps long.
    const Case cases[] = {{48000.0, 2}, {44100.0, 1}, {96000.0, 2}, {11025.0, 2}, {8000.0, 1}, {12345.6, 2}, {22050.0, 1}};

    for (const auto& c : cases)
    {
        const auto audio = makeGatedProgramme (c.channels, c.sampleRate);
        const auto expected = straightforwardLoudness (audio, c.sampleRate);
        ASSERT_GT (expected, -120.0);
        EXPECT_NEAR (measureIntegratedLoudness (audio, c.sampleRate), expected, 1.0e-9)
            << c.sampleRate << " Hz, " << c.channels << " channel(s)";
    }
}

TEST (Loudness, RelativeGateAdmitsBlocksBelowTheAbsoluteGate)
{
    // One second at about -63 LUFS puts the relative threshold near -73, so the ten seconds
    // at about -71 pass it although the absolute gate rejected them. Were they left out, the
    // result would be close to -63.
    const auto loud = (float) std::pow (10.0, -62.96 / 20.0);
    const auto quiet = (float) std::pow (10.0, -70.96 / 20.0);
    auto audio = makeSine (2, 11 * 48000, 48000.0, 997.0);

    for (int c = 0; c < 2; ++c)
    {
        audio.applyGain (c, 0, 48000, loud);
        audio.applyGain (c, 48000, 10 * 48000, quiet);
    }

    const auto measured = measureIntegratedLoudness (audio, 48000.0);
    EXPECT_NEAR (measured, -69.3, 0.3);
    EXPECT_NEAR (measured, straightforwardLoudness (audio, 48000.0), 1.0e-9);
}

TEST (Loudness, StopRequestAbandonsTheMeasurement)
{
    const auto audio = makeGatedProgramme (2, 48000.0);
    int questions = 0;

    EXPECT_EQ (measureIntegratedLoudness (audio, 48000.0, [&]
                                          { return ++questions > 0; }),
               -120.0);
    EXPECT_EQ (questions, 1);

    EXPECT_EQ (measureIntegratedLoudness (audio, 48000.0, []
                                          { return false; }),
               measureIntegratedLoudness (audio, 48000.0));
}

TEST (Loudness, SamplesThatAreNotNumbersNeverGiveALevelThatIsNotANumber)
{
    // A damaged float file can hold such samples; the match must still get usable levels.
    for (const auto bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    {
        auto audio = makeGatedProgramme (2, 48000.0);
        audio.setSample (0, 100000, bad);

        EXPECT_TRUE (std::isfinite (measureIntegratedLoudness (audio, 48000.0))) << bad;
        EXPECT_TRUE (std::isfinite (measureTruePeak (audio, 48000.0))) << bad;
    }
}
