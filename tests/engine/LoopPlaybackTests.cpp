/*
 * Drives the processor through processBlock in fixed-size blocks and inspects the left channel it
 * writes, to test looping and where playback starts. The seam tests bound the largest step between
 * neighbouring output samples by the sine's own step plus the crossfade's slope. They also check
 * the position against expectedPositionAfter, a one-sample-at-a-time model of the wrap. The
 * remaining tests cover how a loop region is clamped, refused, shrunk when tracks go and rescaled
 * on a rate change, and how the start position follows the cue, the play-from-start setting, the
 * resume position and the loop.
 */
#include "support/AudioFixtures.h"
#include "support/ProcessorTestAccess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Shared by the seam tests' tracks and by their step bounds: a full swing of 2 × 0.5 = 1.0.
constexpr float amplitude = 0.5f;
constexpr double frequency = 440.0;

/** Plays from the current position in blocks of one size and collects the left channel. */
std::vector<float> play (QuenlarAudioProcessor& processor, int blockSize, int64_t totalSamples)
{
    std::vector<float> output;
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;

    // Collects whole blocks, so the result can run past totalSamples by up to one block less one
    // sample: 18000 samples in blocks of 512 return 36 blocks, or 18432 samples.
    while ((int64_t) output.size() < totalSamples)
    {
        processor.processBlock (block, midi);
        output.insert (output.end(), block.getReadPointer (0), block.getReadPointer (0) + blockSize);
    }

    return output;
}

// Returns 0 when there are fewer than two samples.
float largestStep (const float* samples, size_t count)
{
    float largest = 0.0f;

    for (size_t k = 1; k < count; ++k)
        largest = std::max (largest, std::abs (samples[k] - samples[k - 1]));

    return largest;
}

/** A loop whose length is no whole number of the sine's periods, its ends placed so that
    wrapping without a fade would jump by most of the sine's height. */
struct SeamCase
{
    double rate;
    int64_t loopStart;
    int64_t loopEnd;
};

/** The timeline positions the engine visits, computed the plain way: one sample at a time,
    wrapping from the loop's end to just after the faded-in material. */
int64_t expectedPositionAfter (int64_t from, int64_t samples, const LoopRegion& loop, int fadeLength)
{
    // With loop {12000, 36029} and a fade of 384, reaching 36029 moves the position to 12384. Only
    // equality with loop.end is tested, so a start already past the end runs on without ever
    // wrapping.
    auto p = from;

    for (int64_t k = 0; k < samples; ++k)
        if (++p == loop.end)
            p = loop.start + fadeLength;

    return p;
}
} // namespace

TEST (LoopPlayback, TheSeamStepsNoFurtherThanTheSineAndItsFade)
{
    // At 44.1 kHz a period is 100.2 samples, at 48 kHz 109.1: neither loop holds whole periods.
    const SeamCase cases[] = {{44100.0, 11025, 33101}, {48000.0, 12000, 36029}};

    for (const auto& c : cases)
    {
        // Block sizes that do not divide the loop, so the wraps fall at varied places within a
        // block.
        for (const auto blockSize : {64, 441, 512, 1000})
        {
            auto processor = makePreparedProcessor (c.rate);
            // One second of sine, which runs past either loop's end.
            const auto track = makeSine (2, (int) c.rate, c.rate, frequency, amplitude);
            fillSlot (*processor, 0, track);
            const auto fade = ProcessorTestAccess::fadeLength (*processor);

            ASSERT_TRUE (processor->setLoopRegion (c.loopStart, c.loopEnd));
            processor->setCuePosition (c.loopStart);
            processor->startPlayback();

            const auto loopLength = c.loopEnd - c.loopStart;
            // Three loop lengths from the loop's start give at least two wraps.
            const auto output = play (*processor, blockSize, 3 * loopLength);
            const auto* sine = track.getReadPointer (0);
            const auto sineStep = largestStep (sine, (size_t) track.getNumSamples());

            // Without a fade the wrap would be a click far above the sine's own steps.
            const auto unfadedJump = std::abs (sine[c.loopStart] - sine[c.loopEnd - 1]);
            ASSERT_GT (unfadedJump, 5.0f * sineStep) << c.rate;

            // A linear fade between two pieces of one sine adds at most its slope times their
            // largest difference to the sine's own step.
            const auto bound = sineStep + 2.0f * amplitude / (float) fade + 1.0e-6f;
            const auto step = largestStep (output.data(), output.size());
            EXPECT_LE (step, bound) << c.rate << " Hz, blocks of " << blockSize;

            EXPECT_TRUE (processor->playing());
            // The model is run for output.size() samples, which can exceed the three loop lengths
            // asked for.
            EXPECT_EQ (processor->position(),
                       expectedPositionAfter (c.loopStart, (int64_t) output.size(), processor->getLoopRegion(), fade))
                << blockSize;

            // Past the seam the output is the track itself, just after the faded-in material.
            const auto afterWrap = (size_t) loopLength + 100;
            EXPECT_EQ (output[afterWrap], sine[c.loopStart + fade + 100]) << blockSize;
        }
    }
}

TEST (LoopPlayback, ALoopShorterThanABlockWrapsWithinTheBlock)
{
    auto processor = makePreparedProcessor (48000.0);
    const auto track = makeSine (1, 48000, 48000.0, frequency, amplitude);
    fillSlot (*processor, 0, track);
    const auto fade = ProcessorTestAccess::fadeLength (*processor);

    // The shortest loop allowed: the seam fades take all of it.
    const LoopRegion loop {20000, 20000 + 2 * fade};
    ASSERT_TRUE (processor->setLoopRegion (loop.start, loop.end));
    processor->setCuePosition (loop.start);
    processor->startPlayback();

    const auto output = play (*processor, 4096, 4 * 4096);
    const auto bound = largestStep (track.getReadPointer (0), 48000) + 2.0f * amplitude / (float) fade + 1.0e-6f;

    EXPECT_LE (largestStep (output.data(), output.size()), bound);
    EXPECT_EQ (processor->position(), expectedPositionAfter (loop.start, 4 * 4096, loop, fade));
}

TEST (LoopPlayback, ATrackSwitchDuringTheSeamKeepsTheLoopAndBothFadesFinish)
{
    auto processor = makePreparedProcessor (48000.0);
    const auto first = makeSine (2, 96000, 48000.0, frequency, amplitude);
    const auto second = makeSine (2, 96000, 48000.0, frequency, amplitude, 2.0);
    fillSlot (*processor, 0, first);
    fillSlot (*processor, 1, second);
    const auto fade = ProcessorTestAccess::fadeLength (*processor);
    // The same loop as the 48 kHz seam case.
    const LoopRegion loop {12000, 36029};

    ASSERT_TRUE (processor->setLoopRegion (loop.start, loop.end));

    // The switch starts halfway through the seam fade and so overlaps the wrap.
    processor->setCuePosition (loop.end - fade / 2 - 512);
    processor->startPlayback();
    auto output = play (*processor, 512, 512);
    processor->setTargetSlot (1);
    const auto rest = play (*processor, 512, 40 * 512);
    output.insert (output.end(), rest.begin(), rest.end());

    const auto sineStep = largestStep (first.getReadPointer (0), 96000);
    // The two fades can overlap, each adding up to 2 × amplitude / fade, hence 4 × amplitude /
    // fade on top of the sine's own step.
    EXPECT_LE (largestStep (output.data(), output.size()), sineStep + 4.0f * amplitude / (float) fade + 1.0e-6f);
    EXPECT_EQ (processor->currentSlot(), 1);
    EXPECT_TRUE (processor->hasLoopRegion());
    EXPECT_TRUE (processor->playing());
    EXPECT_GE (processor->position(), loop.start);
    EXPECT_LT (processor->position(), loop.end);

    // Past both fades the second track plays alone, at the wrapped position.
    const auto p = processor->position();
    const auto block = play (*processor, 64, 64);
    EXPECT_EQ (block[10], second.getSample (0, (int) p + 10));
}

TEST (LoopPlayback, AShortTrackInsideALoopSoundsSilentAndPlaybackGoesOn)
{
    auto processor = makePreparedProcessor (48000.0);
    fillSlot (*processor, 0, makeSine (2, 48000, 48000.0, frequency, amplitude));
    // Track 1 ends at 10000, wholly before the loop's start at 20000.
    fillSlot (*processor, 1, makeSine (2, 10000, 48000.0, frequency, amplitude));
    ASSERT_TRUE (processor->setLoopRegion (20000, 40000));

    processor->setTargetSlot (1);
    ProcessorTestAccess::setCurrentSlot (*processor, 1);
    processor->setCuePosition (25000);
    processor->startPlayback();
    EXPECT_EQ (processor->position(), 25000);

    // 51200 samples, more than two passes over the 20000-sample loop, all of them expected to be
    // flat.
    const auto output = play (*processor, 512, 100 * 512);

    EXPECT_TRUE (processor->playing());
    EXPECT_EQ (largestStep (output.data(), output.size()), 0.0f);
    EXPECT_GE (processor->position(), 20000);
    EXPECT_LT (processor->position(), 40000);
}

TEST (LoopPlayback, PlaybackPastTheLoopPlaysOnToTheEnd)
{
    auto processor = makePreparedProcessor (48000.0);
    fillSlot (*processor, 0, makeRamp (2, 48000));
    ASSERT_TRUE (processor->setLoopRegion (1000, 20000));

    processor->startPlayback();
    // Placed past the loop's end after starting, so the next block advances the position by 512
    // with no wrap.
    ProcessorTestAccess::setPosition (*processor, 30000);
    play (*processor, 512, 512);
    EXPECT_EQ (processor->position(), 30512);

    // 36 blocks take the position to 48944, past the end of the 48000-sample track, so playback is
    // expected to have stopped.
    play (*processor, 512, 18000);
    EXPECT_FALSE (processor->playing());
}

//==============================================================================
TEST (LoopRegion, IsClampedToThePlayLengthAndRefusedWhenShorterThanTwoFades)
{
    auto processor = makePreparedProcessor (48000.0);
    fillSlot (*processor, 0, makeRamp (2, 48000));
    const auto fade = ProcessorTestAccess::fadeLength (*processor);
    // 384 samples, 8 ms at 48 kHz, so a loop must be at least 768 samples long.
    ASSERT_EQ (fade, 384);

    // Exactly 768 samples is accepted and 767 refused. A start below 0 is clamped to 0 and an end
    // past 48000 to 48000. A region from 47800 to a clamped 48000 leaves 200 and is refused, as is
    // an end before its start. A refused region after clearLoopRegion reads 0, 0.
    const struct
    {
        int64_t start, end;
        bool accepted;
        int64_t expectedStart, expectedEnd;
    } cases[] = {
        {1000, 2000, true, 1000, 2000},
        {1000, 1000 + 2 * 384, true, 1000, 1768},
        {1000, 1000 + 2 * 384 - 1, false, 0, 0},
        {-500, 3000, true, 0, 3000},
        {40000, 90000, true, 40000, 48000},
        {47800, 90000, false, 0, 0},
        {5000, 1000, false, 0, 0},
    };

    for (const auto& c : cases)
    {
        processor->clearLoopRegion();
        EXPECT_EQ (processor->setLoopRegion (c.start, c.end), c.accepted) << c.start << ".." << c.end;
        EXPECT_EQ (processor->hasLoopRegion(), c.accepted);
        EXPECT_EQ (processor->getLoopRegion().start, c.expectedStart);
        EXPECT_EQ (processor->getLoopRegion().end, c.expectedEnd);
    }

    // A refused region leaves the loop there was.
    ASSERT_TRUE (processor->setLoopRegion (1000, 9000));
    EXPECT_FALSE (processor->setLoopRegion (3000, 3001));
    EXPECT_EQ (processor->getLoopRegion().end, 9000);

    processor->clearLoopRegion();
    EXPECT_FALSE (processor->hasLoopRegion());
    // After clearing, the stored end is no later than the stored start.
    EXPECT_LE (ProcessorTestAccess::loopEnd (*processor), ProcessorTestAccess::loopStart (*processor));
}

TEST (LoopRegion, ShrinksOrGoesWhenTheTracksUnderItAreRemoved)
{
    auto processor = makePreparedProcessor (48000.0);
    fillSlot (*processor, 0, makeRamp (2, 48000));
    fillSlot (*processor, 1, makeRamp (2, 30000));
    fillSlot (*processor, 2, makeRamp (2, 10000));

    // The tracks are 48000, 30000 and 10000 long. Removing the longest clamps the end to 30000.
    // Removing the next leaves only the 10000-sample track, wholly before the loop's start.
    ASSERT_TRUE (processor->setLoopRegion (20000, 40000));
    processor->removeTrack (0);
    EXPECT_EQ (processor->getLoopRegion().start, 20000);
    EXPECT_EQ (processor->getLoopRegion().end, 30000);

    // Nothing of it is left over the last track: no loop over silence.
    processor->removeTrack (1);
    EXPECT_FALSE (processor->hasLoopRegion());
}

TEST (LoopRegion, ARateChangeKeepsTheSameMusicAndResetClearsIt)
{
    auto processor = makePreparedProcessor (48000.0);
    fillSlot (*processor, 0, makeRamp (2, 48000));
    ASSERT_TRUE (processor->setLoopRegion (4800, 24000));

    // 44100 / 48000 = 0.91875, so 4800 goes to 4410 and 24000 to 22050.
    processor->prepareToPlay (44100.0, 512);
    EXPECT_EQ (processor->getLoopRegion().start, 4410);
    EXPECT_EQ (processor->getLoopRegion().end, 22050);

    processor->resetSession();
    EXPECT_FALSE (processor->hasLoopRegion());
}

//==============================================================================
TEST (StartPosition, FollowsTheCuePlayFromStartAndTheLoopButNotTheSelection)
{
    // Read across the rows: a set cue wins over play-from-start and resume, and a cue before the
    // loop or at its end gives the loop's start. A cue past the selected track's end is kept, but
    // one at the end of every track gives 0, as does a resume there.
    struct Case
    {
        const char* what;
        bool cueSet;
        int64_t cue;
        bool playFromStart;
        int64_t resume;
        int64_t loopStart, loopEnd;
        int selected;
        int64_t expected;
    };

    // Track 0 is 48000 samples long, track 1 10000.
    const Case cases[] = {
        {"the cue", true, 7000, true, 3000, 0, 0, 0, 7000},
        {"play from start", false, 0, true, 3000, 0, 0, 0, 0},
        {"resume", false, 0, false, 3000, 0, 0, 0, 3000},
        {"cue inside the loop", true, 7000, true, 0, 5000, 9000, 0, 7000},
        {"cue before the loop", true, 1000, true, 0, 5000, 9000, 0, 5000},
        {"cue at the loop's end", true, 9000, true, 0, 5000, 9000, 0, 5000},
        {"past the selected end", true, 20000, true, 0, 0, 0, 1, 20000},
        {"at the selected end", true, 10000, true, 0, 0, 0, 1, 10000},
        {"before the selected end", true, 9999, true, 0, 0, 0, 1, 9999},
        {"past the end, inside a loop", true, 20000, true, 0, 15000, 30000, 1, 20000},
        {"at the end of every track", true, 48000, true, 0, 0, 0, 0, 0},
        {"resume at the end of every track", false, 0, false, 48000, 0, 0, 1, 0},
    };

    for (const auto& c : cases)
    {
        auto processor = makePreparedProcessor (48000.0);
        fillSlot (*processor, 0, makeRamp (2, 48000));
        fillSlot (*processor, 1, makeRamp (2, 10000));
        ProcessorTestAccess::setCueSet (*processor, c.cueSet);
        ProcessorTestAccess::setCuePosition (*processor, c.cue);
        processor->setPlayFromStart (c.playFromStart);
        ProcessorTestAccess::setResumePosition (*processor, c.resume);
        processor->setTargetSlot (c.selected);
        ProcessorTestAccess::setCurrentSlot (*processor, c.selected);

        // Rows with both loop bounds at 0 set no loop.
        if (c.loopEnd > c.loopStart)
        {
            ASSERT_TRUE (processor->setLoopRegion (c.loopStart, c.loopEnd)) << c.what;
        }

        // The reported start and the position after startPlayback must agree.
        EXPECT_EQ (processor->getStartPosition(), c.expected) << c.what;

        processor->startPlayback();
        EXPECT_EQ (processor->position(), c.expected) << c.what;
    }
}

TEST (StartPosition, PlayPastTheSelectedTracksEndStartsThereInSilenceAndRunsOn)
{
    auto processor = makePreparedProcessor (48000.0);
    const auto longTrack = makeRamp (2, 48000);
    fillSlot (*processor, 0, longTrack);
    fillSlot (*processor, 1, makeRamp (2, 10000));
    processor->setTargetSlot (1);
    ProcessorTestAccess::setCurrentSlot (*processor, 1);
    // Cue 30000 lies past the end of track 1's 10000 samples but within track 0's 48000.
    processor->setCuePosition (30000);

    processor->startPlayback();
    const auto output = play (*processor, 256, 256);

    EXPECT_TRUE (processor->playing());
    EXPECT_EQ (processor->position(), 30256);
    EXPECT_EQ (largestStep (output.data(), output.size()), 0.0f);
    EXPECT_EQ (output[0], 0.0f);
    // Playing does not move the cue.
    EXPECT_EQ (processor->cuePosition(), 30000);

    // Selecting the long track there plays it where the timeline is.
    processor->setTargetSlot (0);
    const auto switched = play (*processor, 512, 512);
    // This block starts at 30256, so its sample 500 is track 0's sample 30756.
    EXPECT_EQ (switched[500], longTrack.getSample (0, 30256 + 500));
}

TEST (StartPosition, ResetReturnsTheLineAndTheStartToZero)
{
    auto processor = makePreparedProcessor (48000.0);
    // Without play-from-start the next start would follow the resume position, which the reset is
    // expected to clear as well.
    processor->setPlayFromStart (false);
    fillSlot (*processor, 0, makeRamp (2, 48000));
    processor->startPlayback();
    // 20 blocks, 10240 samples, are played before the stop.
    play (*processor, 512, 20 * 512);
    processor->stopPlayback();

    processor->resetSession();
    fillSlot (*processor, 0, makeRamp (2, 48000));

    EXPECT_EQ (processor->position(), 0);
    EXPECT_EQ (processor->getStartPosition(), 0);
}
