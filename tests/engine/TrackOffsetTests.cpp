/*
 * Checks that a slot's track offset moves its audio along the playback timeline. A positive offset
 * delays the track, and a negative one starts it part-way in. The helpers render blocks directly
 * through processBlock and make one slot play alone. They work out each expected sample by reading
 * the source ramp at the timeline frame minus the offset, with silence outside it. The tests cover
 * block edges, a crossfade between two offset tracks, the track end and play length derived from
 * offsets, clamping and resetting, and scaling when the host rate changes.
 */
#include "support/AudioFixtures.h"
#include "support/LoadWaiting.h"
#include "support/ProcessorTestAccess.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
// Clears the stereo block first and passes empty MIDI, so every non-zero sample in the returned
// buffer comes from the processor.
juce::AudioBuffer<float> render (QuenlarAudioProcessor& processor, int samples)
{
    juce::AudioBuffer<float> block (2, samples);
    block.clear();
    juce::MidiBuffer midi;
    processor.processBlock (block, midi);
    return block;
}

// Sets both the target and the current slot, so the slot already sounds on its own instead of
// being crossfaded to.
void playAlone (QuenlarAudioProcessor& processor, int slot, int64_t from)
{
    processor.setTargetSlot (slot);
    ProcessorTestAccess::setCurrentSlot (processor, slot);
    playSteadilyFrom (processor, from);
}

/** The ramp's sample for a track frame, or silence outside the track. */
float rampAt (const juce::AudioBuffer<float>& ramp, int channel, int64_t frame)
{
    // Negative frames fall before a delayed track's start, and frames at or past its length fall
    // after its end; both read as silence. Example: with offset 300, timeline frame 100 reads ramp
    // frame -200, which gives 0.
    return frame >= 0 && frame < ramp.getNumSamples() ? ramp.getSample (channel, (int) frame) : 0.0f;
}
} // namespace

TEST (TrackOffsets, PlaceATrackOnTheTimeline)
{
    const auto ramp = makeRamp (2, 1000);

    // Each offset gets a fresh processor, so nothing carries over between cases.
    for (const int64_t offset : {int64_t{0}, int64_t{300}, int64_t{-300}})
    {
        auto processor = makePreparedProcessor (48000.0);
        fillSlot (*processor, 0, ramp);
        processor->setTrackOffset (0, offset);
        ASSERT_EQ (processor->getTrackOffset (0), offset);

        // Two blocks, the second straddling the track's start or end.
        playAlone (*processor, 0, 0);
        const auto first = render (*processor, 256);
        // The second block covers timeline frames 256 to 1279. With offset 300 the track starts at
        // frame 300, inside it. With offsets 0 and -300 the track ends at 1000 and 700, also
        // inside it.
        const auto second = render (*processor, 1024);

        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = 0; i < 256; ++i)
                ASSERT_EQ (first.getSample (ch, i), rampAt (ramp, ch, i - offset)) << "offset " << offset << " at " << i;

            for (int i = 0; i < 1024; ++i)
                ASSERT_EQ (second.getSample (ch, i), rampAt (ramp, ch, 256 + i - offset)) << "offset " << offset << " at " << 256 + i;
        }
    }
}

TEST (TrackOffsets, ACrossfadeReadsBothTracksAtTheirOwnOffsets)
{
    auto processor = makePreparedProcessor (48000.0);
    const auto a = makeRamp (1, 4000);
    auto b = makeRamp (1, 4000);
    // Negating b gives the two tracks opposite signs, so the mix shows each track's weight.
    b.applyGain (-1.0f);
    fillSlot (*processor, 0, a);
    fillSlot (*processor, 1, b);
    processor->setTrackOffset (0, 1000);
    processor->setTrackOffset (1, -500);

    // At timeline frame 2000, a is read at its frame 1000 (offset 1000) and b at its frame 2500
    // (offset -500).
    playAlone (*processor, 0, 2000);
    processor->setTargetSlot (1);
    const auto block = render (*processor, 512);
    const auto length = (float) ProcessorTestAccess::fadeLength (*processor);

    for (int i = 0; i < 384; ++i)
    {
        // The weight rises linearly by i over the fade length. Sample 400 is expected to be b
        // alone, so the fade must have finished by then.
        const auto g = (float) i / length;
        const auto expected = rampAt (a, 0, 2000 + i - 1000) * (1.0f - g) + rampAt (b, 0, 2000 + i + 500) * g;
        ASSERT_FLOAT_EQ (block.getSample (0, i), expected) << i;
    }

    // Timeline frame 2400 plus b's 500 frames of lead gives b's frame 2900.
    EXPECT_EQ (block.getSample (0, 400), rampAt (b, 0, 2400 + 500));
}

TEST (TrackOffsets, TheEndRuleAndThePlayLengthFollowTheOffsets)
{
    auto processor = makePreparedProcessor (48000.0);
    fillSlot (*processor, 0, makeRamp (1, 1000));
    fillSlot (*processor, 1, makeRamp (1, 1200));

    processor->setTrackOffset (0, 500);
    // A track's end is its offset plus its length: 500 + 1000 = 1500. Slot 1 has no offset, so it
    // ends at 1200, and the empty slot 5 ends at 0. The play length is the latest end, 1500.
    EXPECT_EQ (processor->getTrackEnd (0), 1500);
    EXPECT_EQ (processor->getTrackEnd (1), 1200);
    EXPECT_EQ (processor->getTrackEnd (5), 0);
    EXPECT_EQ (processor->getPlayLength(), 1500);

    // The delayed track plays on past its own length and stops at its end on the timeline.
    playAlone (*processor, 0, 0);

    // Five blocks of 256 reach frame 1280, still short of 1500. The sixth block reaches 1536, so
    // playback has stopped after it.
    for (int block = 0; block < 5; ++block)
    {
        render (*processor, 256);
        ASSERT_TRUE (processor->playing()) << block;
    }

    render (*processor, 256);
    EXPECT_FALSE (processor->playing());

    // A track started part-way in ends that much earlier; playback runs on to the end of
    // the longest track.
    processor->setTrackOffset (0, -200);
    // -200 + 1000 = 800. Play length is the larger of 800 and slot 1's 1200.
    EXPECT_EQ (processor->getTrackEnd (0), 800);
    EXPECT_EQ (processor->getPlayLength(), 1200);
    // 768 + 32 reaches 800, slot 0's end, but playback goes on. 800 + 399 = 1199 is still playing,
    // and one more frame reaches 1200, where it stops.
    playAlone (*processor, 0, 768);
    render (*processor, 32);
    EXPECT_TRUE (processor->playing());
    EXPECT_EQ (processor->position(), 800);
    render (*processor, 399);
    EXPECT_TRUE (processor->playing());
    render (*processor, 1);
    EXPECT_FALSE (processor->playing());
}

TEST (TrackOffsets, AreKeptInRangeAndResetWithTheTrack)
{
    TemporaryFolder folder;
    auto processor = makePreparedProcessor (48000.0);
    fillSlot (*processor, 0, makeRamp (1, 1000));
    fillSlot (*processor, 1, makeRamp (1, 3000));

    processor->setTrackOffset (4, 100);
    EXPECT_EQ (processor->getTrackOffset (4), 0) << "an empty slot has no place";
    processor->setTrackOffset (0, -5000);
    // The lower clamp is -(length - 1), so the track's last frame still lands on timeline frame 0.
    EXPECT_EQ (processor->getTrackOffset (0), -999) << "one frame stays on the timeline";
    processor->setTrackOffset (0, 100000);
    // The upper clamp is 3000, the length of slot 1, the longest track.
    EXPECT_EQ (processor->getTrackOffset (0), 3000) << "no further than the longest track";

    processor->removeTrack (0);
    // Read through test access because the public getter reports 0 for any empty slot, which would
    // hide a stale stored offset.
    EXPECT_EQ (ProcessorTestAccess::trackOffset (*processor, 0), 0);

    processor->setTrackOffset (1, 250);
    const auto file = folder.file ("tone.wav");
    ASSERT_TRUE (writeWavFile (file, makeSine (1, 4800, 48000.0, 440.0), 48000.0));
    // Loading a file into slot 1 clears the 250 set just before.
    ASSERT_TRUE (processor->loadTrack (1, file));
    EXPECT_EQ (processor->getTrackOffset (1), 0) << "a new track starts at 0";

    processor->setTrackOffset (1, 250);
    processor->resetSession();
    EXPECT_EQ (ProcessorTestAccess::trackOffset (*processor, 1), 0);
}

TEST (TrackOffsets, KeepTheirTimeWhenTheHostRateChanges)
{
    auto processor = makePreparedProcessor (48000.0);
    fillSlot (*processor, 0, makeSine (1, 48000, 48000.0, 440.0));
    fillSlot (*processor, 1, makeSine (1, 48000, 48000.0, 440.0));
    processor->setTrackOffset (0, 4800);
    processor->setTrackOffset (1, -1201);

    // The offsets were set in 48 kHz frames, so at 96 kHz the same times need twice as many
    // frames: 4800 becomes 9600 and -1201 becomes -2402. The offsets are read only after
    // waitForLoads reports success.
    processor->prepareToPlay (96000.0, 512);
    ASSERT_TRUE (waitForLoads (*processor));

    EXPECT_EQ (processor->getTrackOffset (0), 9600);
    EXPECT_EQ (processor->getTrackOffset (1), -2402);
    // Both slots hold sources of the same length, so slot 0, which has the larger offset, has the
    // latest end.
    EXPECT_EQ (processor->getPlayLength(), processor->getTrackEnd (0));
}
