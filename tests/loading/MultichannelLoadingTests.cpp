// A 5.1 file through the real loading path: measured with its channels weighed as BS.1770
// has them, and played as its stereo downmix with every channel but the LFE in it.
#include "analysis/Loudness.h"
#include "decoding/StereoDownmix.h"
#include "support/AudioFixtures.h"
#include "support/ProcessorTestAccess.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double rate = 48000.0;

/** The amplitude of one frequency in a channel (a single-bin DFT over whole cycles). */
double amplitudeAt (const juce::AudioBuffer<float>& audio, int channel, double frequency)
{
    const auto length = audio.getNumSamples();
    double re = 0.0, im = 0.0;

    for (int i = 0; i < length; ++i)
    {
        const auto phase = 2.0 * juce::MathConstants<double>::pi * frequency * i / rate;
        re += audio.getSample (channel, i) * std::cos (phase);
        im += audio.getSample (channel, i) * std::sin (phase);
    }

    return 2.0 * std::sqrt (re * re + im * im) / length;
}
} // namespace

TEST (MultichannelLoading, FivePointOneIsMeasuredAsBs1770WeighsItAndPlaysEveryChannelButTheLfe)
{
    // L, R, C, LFE, Ls, Rs (the WAV order), each its own tone of amplitude 0.1.
    const double frequencies[] = {300.0, 500.0, 700.0, 60.0, 1100.0, 1300.0};
    juce::AudioBuffer<float> six (6, (int) (3 * rate));

    for (int c = 0; c < 6; ++c)
    {
        const auto tone = makeSine (1, six.getNumSamples(), rate, frequencies[c], 0.1f);
        six.copyFrom (c, 0, tone, 0, 0, six.getNumSamples());
    }

    const TemporaryFolder folder;
    const auto file = folder.folder().getChildFile ("surround.wav");
    ASSERT_TRUE (writeWavFile (file, six, rate, 32));

    auto processor = makePreparedProcessor (rate);
    ASSERT_TRUE (processor->loadTrack (0, file));
    const auto& slot = ProcessorTestAccess::slot (*processor, 0);
    const auto& played = slot.playAudio;
    ASSERT_EQ (played.getNumChannels(), 2);

    const auto fileAudio = readWav (file);
    ASSERT_EQ (fileAudio.getNumChannels(), 6);
    const auto own = measureLoudness (fileAudio, rate, juce::AudioChannelSet::create5point1()).integrated;
    EXPECT_NEAR (slot.fileLoudness, own, 1.0e-9);

    // Three front channels at 1.0 and two surrounds at 1.41, each a tone of mean square 0.005
    // (about -23 LUFS apiece; K-weighting lifts the higher tones by up to a decibel).
    EXPECT_NEAR (own, 10.0 * std::log10 (0.005 * (3.0 + 2.0 * 1.41)) - 0.691, 1.0);

    // What plays, and what the match uses, is the downmix's loudness.
    EXPECT_NEAR (slot.loudness, measureIntegratedLoudness (StereoDownmix::toStereo (fileAudio, juce::AudioChannelSet::create5point1()), rate), 1.0e-9);

    struct Expected
    {
        const char* channel;
        double frequency, left, right;
    };

    const Expected expected[] = {
        {"L", 300.0, 0.1, 0.0},
        {"R", 500.0, 0.0, 0.1},
        {"C", 700.0, 0.0707, 0.0707},
        {"LFE", 60.0, 0.0, 0.0},
        {"Ls", 1100.0, 0.0707, 0.0},
        {"Rs", 1300.0, 0.0, 0.0707},
    };

    for (const auto& e : expected)
    {
        EXPECT_NEAR (amplitudeAt (played, 0, e.frequency), e.left, 0.001) << e.channel << " in the left output";
        EXPECT_NEAR (amplitudeAt (played, 1, e.frequency), e.right, 0.001) << e.channel << " in the right output";
    }
}

TEST (MultichannelLoading, DownmixLeavesMonoAndStereoAloneAndNamesChannelsByLayout)
{
    const auto stereo = makeNoise (2, 1000, 0.5f, 3);
    const auto same = StereoDownmix::toStereo (stereo, juce::AudioChannelSet::stereo());
    ASSERT_EQ (same.getNumChannels(), 2);

    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ (same.getSample (1, i), stereo.getSample (1, i));

    EXPECT_EQ (StereoDownmix::toStereo (makeNoise (1, 100), juce::AudioChannelSet::mono()).getNumChannels(), 1);

    // The same four channels as L R C S (LCRS) and as quadraphonic (L R Ls Rs): the third
    // channel goes to both sides in the first and to the left only in the second.
    juce::AudioBuffer<float> four (4, 10);
    four.clear();
    four.setSample (2, 0, 1.0f);
    const auto lcrs = StereoDownmix::toStereo (four, juce::AudioChannelSet::createLCRS());
    const auto quad = StereoDownmix::toStereo (four, juce::AudioChannelSet::quadraphonic());
    EXPECT_NEAR (lcrs.getSample (0, 0), 0.7071f, 1.0e-4f);
    EXPECT_NEAR (lcrs.getSample (1, 0), 0.7071f, 1.0e-4f);
    EXPECT_NEAR (quad.getSample (0, 0), 0.7071f, 1.0e-4f);
    EXPECT_EQ (quad.getSample (1, 0), 0.0f);
}
