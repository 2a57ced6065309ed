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
        {"both channels", 2, 1.0f, 1.0f, "0.00"},
        {"left channel only", 2, 1.0f, 0.0f, "-3.01"},
        {"one channel, counted twice", 1, 1.0f, 0.0f, "0.00"},
        {"both channels at half amplitude", 2, 0.5f, 0.5f, "-6.02"},
        {"both channels at -20 dBFS", 2, 0.1f, 0.1f, "-20.00"},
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

TEST (Loudness, ChannelsCountAsTheirLayoutWeighsThem)
{
    // The same programme in every channel: each channel adds its weight times one channel's
    // power, so the loudness moves by 10 log10 of the summed weights.
    const auto mono = makeGatedProgramme (1, 48000.0);

    struct Case
    {
        const char* description;
        juce::AudioChannelSet layout;
        double summedWeights;
    };

    const Case cases[] = {
        {"stereo", juce::AudioChannelSet::stereo(), 2.0},
        {"L R C", juce::AudioChannelSet::createLCR(), 3.0},
        {"5.0: surrounds at 1.41", juce::AudioChannelSet::create5point0(), 3.0 + 2.0 * 1.41},
        {"5.1: the LFE left out", juce::AudioChannelSet::create5point1(), 3.0 + 2.0 * 1.41},
        {"7.1: four surrounds", juce::AudioChannelSet::create7point1(), 3.0 + 4.0 * 1.41},
        {"quadraphonic", juce::AudioChannelSet::quadraphonic(), 2.0 + 2.0 * 1.41},
    };

    for (const auto& c : cases)
    {
        juce::AudioBuffer<float> audio (c.layout.size(), mono.getNumSamples());

        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            audio.copyFrom (ch, 0, mono, 0, 0, mono.getNumSamples());

        // A one-channel buffer counts twice: the "stereo" pair equals the mono buffer.
        const auto expected = measureIntegratedLoudness (mono, 48000.0) + 10.0 * std::log10 (c.summedWeights / 2.0);
        EXPECT_NEAR (measureLoudness (audio, 48000.0, c.layout).integrated, expected, 1.0e-6) << c.description;
    }

    // Without a layout a buffer is taken to have the usual one for its channel count, so six
    // channels are 5.1 and their fourth (the LFE) does not count.
    auto sixChannels = makeNoise (6, 96000, 0.1f, 5);
    const auto withoutLfe = measureIntegratedLoudness (sixChannels, 48000.0);
    sixChannels.applyGain (3, 0, sixChannels.getNumSamples(), 10.0f);
    EXPECT_EQ (measureIntegratedLoudness (sixChannels, 48000.0), withoutLfe);
    EXPECT_DOUBLE_EQ (measureIntegratedLoudness (sixChannels, 48000.0),
                      measureLoudness (sixChannels, 48000.0, juce::AudioChannelSet::create5point1()).integrated);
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

TEST (Loudness, BlocksMustPassBothTheAbsoluteAndTheRelativeGate)
{
    // One second at about -63 LUFS puts the relative threshold near -73, which the ten
    // seconds at about -71 would pass; the absolute gate keeps them out, so the result is
    // the loud second's loudness, less a little for the blocks that straddle its ends (with
    // the quiet seconds it would be close to -69.3).
    const auto loud = (float) std::pow (10.0, -62.96 / 20.0);
    const auto quiet = (float) std::pow (10.0, -70.96 / 20.0);
    auto audio = makeSine (2, 11 * 48000, 48000.0, 997.0);

    for (int c = 0; c < 2; ++c)
    {
        audio.applyGain (c, 0, 48000, loud);
        audio.applyGain (c, 48000, 10 * 48000, quiet);
    }

    const auto measured = measureIntegratedLoudness (audio, 48000.0);
    EXPECT_NEAR (measured, -63.5, 0.3);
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
