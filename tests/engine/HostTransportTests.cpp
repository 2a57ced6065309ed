#include "support/AudioFixtures.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
/** A host's play head that the test moves between blocks. */
struct MovingPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override { return info; }

    void place (int64_t samples, bool isPlaying)
    {
        info.setTimeInSamples (samples);
        info.setTimeInSeconds ((double) samples / 48000.0);
        info.setIsPlaying (isPlaying);
    }

    PositionInfo info;
};

constexpr int blockLength = 256;

juce::AudioBuffer<float> render (QuenlarAudioProcessor& processor)
{
    juce::AudioBuffer<float> block (2, blockLength);
    juce::MidiBuffer midi;
    processor.processBlock (block, midi);
    return block;
}

/** Whether a block holds the ramp's frames from `frame` on (silence where the ramp has none). */
::testing::AssertionResult playsFrom (const juce::AudioBuffer<float>& block, const juce::AudioBuffer<float>& ramp, int64_t frame)
{
    for (int c = 0; c < 2; ++c)
    {
        for (int i = 0; i < block.getNumSamples(); ++i)
        {
            const auto source = frame + i;
            const auto expected = source >= 0 && source < ramp.getNumSamples() ? ramp.getSample (c, (int) source) : 0.0f;

            if (! juce::exactlyEqual (block.getSample (c, i), expected))
                return ::testing::AssertionFailure() << "channel " << c << " sample " << i << ": " << block.getSample (c, i)
                                                     << " instead of frame " << source << " (" << expected << ")";
        }
    }

    return ::testing::AssertionSuccess();
}

struct Following
{
    TemporaryHome home;
    std::unique_ptr<QuenlarAudioProcessor> processor = makePreparedProcessor (48000.0);
    juce::AudioBuffer<float> ramp = makeRamp (2, 20000);
    MovingPlayHead head;

    Following()
    {
        fillSlot (*processor, 0, ramp);
        processor->setPlayHead (&head);
        processor->setFollowHostTransport (true);
    }

    ~Following() { processor->setPlayHead (nullptr); }
};
} // namespace

TEST (HostTransport, PlaysWhereTheHostPlaysThroughJumpsAndLoops)
{
    Following f;

    // Each block plays the frames at the host's position, sample for sample: running on,
    // jumping forwards, back to a loop's start, and into negative host time.
    for (const int64_t hostPosition : {int64_t{0}, int64_t{256}, int64_t{512}, int64_t{9000}, int64_t{9256},
                                       int64_t{700}, int64_t{956}, int64_t{-100}, int64_t{19900}})
    {
        f.head.place (hostPosition, true);
        EXPECT_TRUE (playsFrom (render (*f.processor), f.ramp, hostPosition)) << "host at " << hostPosition;
        EXPECT_TRUE (f.processor->playing());
    }

    // Past every track it stays with the host, silent, until the host stops.
    f.head.place (30000, true);
    EXPECT_TRUE (playsFrom (render (*f.processor), f.ramp, 30000));
    EXPECT_TRUE (f.processor->playing());

    f.head.place (1000, false);
    EXPECT_TRUE (playsFrom (render (*f.processor), f.ramp, -1000000));
    EXPECT_FALSE (f.processor->playing());
}

TEST (HostTransport, StartsAtTheHostPositionChosenForQuenlarsStart)
{
    Following f;
    f.head.place (48000, false);
    render (*f.processor);
    f.processor->startAtHostPosition();
    EXPECT_EQ (f.processor->getHostStartPosition(), 48000);

    f.head.place (48000 + 1234, true);
    EXPECT_TRUE (playsFrom (render (*f.processor), f.ramp, 1234));

    // Before Quenlar's start the host hears silence, then the track's first frames.
    f.head.place (48000 - 100, true);
    EXPECT_TRUE (playsFrom (render (*f.processor), f.ramp, -100));
}

TEST (HostTransport, OwnPlayWorksWhileTheHostStandsAndNothingFollowsWhenOff)
{
    Following f;
    f.head.place (5000, false);
    f.processor->startPlayback();
    render (*f.processor);
    EXPECT_TRUE (playsFrom (render (*f.processor), f.ramp, blockLength));

    // Off, the host's playing changes nothing: Quenlar goes on from where it was.
    f.processor->setFollowHostTransport (false);
    f.head.place (9000, true);
    EXPECT_TRUE (playsFrom (render (*f.processor), f.ramp, 2 * blockLength));
    f.processor->stopPlayback();
    render (*f.processor); // the stop's fade-out
    EXPECT_TRUE (playsFrom (render (*f.processor), f.ramp, -1000000));
    EXPECT_EQ (f.processor->getLastHostPosition(), 9000);
}

TEST (HostTransport, TheHostsTimelineOverridesQuenlarsLoop)
{
    Following f;
    ASSERT_TRUE (f.processor->setLoopRegion (1000, 2000));

    f.head.place (1900, true);
    EXPECT_TRUE (playsFrom (render (*f.processor), f.ramp, 1900));
    f.head.place (2156, true);
    EXPECT_TRUE (playsFrom (render (*f.processor), f.ramp, 2156));
}
