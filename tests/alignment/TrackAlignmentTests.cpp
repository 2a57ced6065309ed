/*
 * Tests TrackAlignment's offset search on synthetic signals. The cases cover exact offsets for
 * noise and music delayed either way, and refusal where there is no single clear match. They also
 * cover inverted polarity, a stop flag, and the mono mix that the search runs on.
 */
#include "alignsearch/TrackAlignment.h"
#include "support/AudioFixtures.h"
#include "support/TestMusic.h"

#include <gtest/gtest.h>

namespace
{
constexpr double rate = 48000.0;
// The search window is searchSeconds at 48 kHz, truncated to whole frames.
const int searchFrames = (int) (TrackAlignment::searchSeconds * rate);
} // namespace

TEST (TrackAlignment, FindsHowFarATrackIsDelayedToTheSample)
{
    const auto noise = makeNoise (2, (int) (6.0 * rate));
    const auto music = makeMusic (2, rate, 8.0);

    struct Case
    {
        const char* signal;
        const juce::AudioBuffer<float>& reference;
        int delay;
    };

    // A positive delay gives the other track extra frames at its start, a negative one cuts
    // frames from it; the offset that lines it up undoes the delay.
    const Case cases[] = {
        {"noise", noise, 12345},
        {"noise", noise, -12345},
        {"music", music, 12345},
        {"music", music, -12345},
        {"music", music, 7},
        {"music", music, 0},
    };

    for (const auto& c : cases)
    {
        // The offset returned undoes the delay: a delay of 12345 gives -12345, a delay of 7 gives
        // -7 and a delay of 0 gives 0.
        const auto offset = TrackAlignment::findOffset (c.reference, delayed (c.reference, c.delay), searchFrames);
        ASSERT_TRUE (offset.has_value()) << c.signal << " delayed by " << c.delay;
        EXPECT_EQ (*offset, -c.delay) << c.signal;
    }
}

TEST (TrackAlignment, RefusesWhatCannotBeLinedUpWithConfidence)
{
    const auto noise = makeNoise (1, (int) (4.0 * rate), 0.5f, 1);
    const auto otherNoise = makeNoise (1, (int) (4.0 * rate), 0.5f, 2);
    const auto sine = makeSine (1, (int) (4.0 * rate), rate, 1000.0, 0.5f);
    juce::AudioBuffer<float> silence (1, (int) (4.0 * rate));
    silence.clear();

    EXPECT_FALSE (TrackAlignment::findOffset (noise, otherNoise, searchFrames).has_value()) << "unrelated material";
    // A 1 kHz sine at 48 kHz repeats every 48 frames, so every 48-frame shift fits equally well
    // and no single offset can be chosen.
    EXPECT_FALSE (TrackAlignment::findOffset (sine, delayed (sine, 1000), searchFrames).has_value()) << "a sine fits every period";
    EXPECT_FALSE (TrackAlignment::findOffset (noise, silence, searchFrames).has_value()) << "silence";
    EXPECT_FALSE (TrackAlignment::findOffset (silence, noise, searchFrames).has_value()) << "silent reference";
    EXPECT_FALSE (TrackAlignment::findOffset (noise, juce::AudioBuffer<float>(), searchFrames).has_value()) << "empty";
}

TEST (TrackAlignment, OppositePolarityStillLinesUp)
{
    const auto music = makeMusic (1, rate, 6.0);
    auto inverted = delayed (music, 2000);
    // A gain of -0.5 flips the polarity and halves the level. The search must still report -2000,
    // so a strong negative match counts as a match.
    inverted.applyGain (-0.5f);

    const auto offset = TrackAlignment::findOffset (music, inverted, searchFrames);
    ASSERT_TRUE (offset.has_value());
    EXPECT_EQ (*offset, -2000);
}

TEST (TrackAlignment, AStopRequestEndsTheSearchWithoutAnAnswer)
{
    const auto music = makeMusic (1, rate, 4.0);
    const TrackAlignment::Reference reference (TrackAlignment::monoStart (music, searchFrames), searchFrames);
    const std::atomic<bool> stop{true};

    // The same Reference with a stop flag already set gives no answer, while the call below
    // without the flag finds one. The empty result therefore comes from the stop, not from the
    // input.
    EXPECT_FALSE (reference.findOffset (TrackAlignment::monoStart (delayed (music, 100), searchFrames), &stop).has_value());
    EXPECT_TRUE (reference.findOffset (TrackAlignment::monoStart (delayed (music, 100), searchFrames)).has_value());
}

TEST (TrackAlignment, MonoStartIsTheMeanOfTheChannels)
{
    juce::AudioBuffer<float> audio (2, 5);

    for (int i = 0; i < 5; ++i)
    {
        audio.setSample (0, i, (float) i);
        audio.setSample (1, i, 1.0f);
    }

    // Each frame is the mean of the channels: frame 0 is (0 + 1) / 2 = 0.5 and frame 2 is (2 + 1)
    // / 2 = 1.5. Asking for 50 frames of a 5-frame buffer gives only 5.
    const auto mono = TrackAlignment::monoStart (audio, 3);
    ASSERT_EQ (mono.size(), 3u);
    EXPECT_FLOAT_EQ (mono[0], 0.5f);
    EXPECT_FLOAT_EQ (mono[2], 1.5f);
    EXPECT_EQ (TrackAlignment::monoStart (audio, 50).size(), 5u);
}
