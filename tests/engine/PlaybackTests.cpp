/*
 * Exercises the processor's playback path by rendering blocks through processBlock and checking
 * them sample by sample against tracks whose values are known, such as ramps, constants and sines.
 * Each test builds a fresh processor with makePreparedProcessor, fills slots, and then sets the
 * state it needs, either through the public calls or directly through ProcessorTestAccess. The
 * cases cover stopped and lock-held blocks, channel mapping, gains, crossfades between slots, the
 * fades of starts and stops, the end of the tracks, selections of empty or out-of-range slots, a
 * change of sample rate, and samples that are denormal, not finite or overflowing. The local
 * helpers build constant tracks, test for exact silence, and render a block that was first filled
 * with garbage.
 */
#include "support/AudioFixtures.h"
#include "support/LoadWaiting.h"
#include "support/ProcessorTestAccess.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace
{
/** One block rendered by the processor, as the host would ask for it. */
juce::AudioBuffer<float> render (QuenlarAudioProcessor& processor, int samples, int channels = 2)
{
    // The caller picks the channel count, so a test can ask for more outputs than the track has,
    // as the four-channel case does, or for zero samples, as the empty-buffer case does.
    juce::AudioBuffer<float> block (channels, samples);

    // Garbage in the host's buffer must not survive the block.
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (block.getWritePointer (c), 123.0f, samples);

    // The MIDI buffer is always empty here; MidiHasNoEffect checks on its own that events change
    // nothing.
    juce::MidiBuffer midi;
    // processBlock writes the block in place. Because of the 123.0f fill, any sample the processor
    // leaves unwritten shows up as 123 rather than as a chance zero, which isSilent and the exact
    // comparisons then catch.
    processor.processBlock (block, midi);
    return block;
}

/** A track whose every sample is the same value, one value per channel. */
juce::AudioBuffer<float> constant (int samples, float left, float right)
{
    // Slot 0 gets 1 on the left and slot 1 gets 1 on the right in the crossfade tests, so the left
    // channel reads the outgoing weight directly and the right channel reads the incoming one.
    juce::AudioBuffer<float> audio (2, samples);
    juce::FloatVectorOperations::fill (audio.getWritePointer (0), left, samples);
    juce::FloatVectorOperations::fill (audio.getWritePointer (1), right, samples);
    return audio;
}

// A mono track feeds both outputs, so a single value per slot lets channel 0 show the whole mix of
// several slots.
juce::AudioBuffer<float> constantMono (int samples, float value)
{
    juce::AudioBuffer<float> audio (1, samples);
    juce::FloatVectorOperations::fill (audio.getWritePointer (0), value, samples);
    return audio;
}

// The comparison is exact, so a leftover 123.0f or a denormal such as 1e-40 makes the block count
// as not silent.
bool isSilent (const juce::AudioBuffer<float>& block)
{
    for (int c = 0; c < block.getNumChannels(); ++c)
        for (int i = 0; i < block.getNumSamples(); ++i)
            if (! juce::exactlyEqual (block.getSample (c, i), 0.0f))
                return false;

    // A block with no channels or no samples counts as silent.
    return true;
}
} // namespace

TEST (Playback, StoppedBlocksAreSilentAndKeepThePosition)
{
    auto processor = makePreparedProcessor (48000.0);
    fillSlot (*processor, 0, makeRamp (2, 1000));
    processor->setTargetSlot (0);
    // startPlayback is never called, so the processor is stopped even though the slot, the
    // selection and the position all point at audio.
    ProcessorTestAccess::setCurrentSlot (*processor, 0);
    ProcessorTestAccess::setPosition (*processor, 100);

    // The block must be all zeros over the 123.0f garbage, and position stays at 100 because a
    // stopped block does not move the timeline.
    const auto block = render (*processor, 256);
    EXPECT_TRUE (isSilent (block));
    EXPECT_EQ (processor->position(), 100);
}

TEST (Playback, OnlyABusyAudioLockGivesASilentBlockThatDoesNotAdvance)
{
    // The analysis, the export and the alignment hold the storage lock while they read a
    // track; the audio thread never takes it, so nothing they do can silence a block.
    struct Case
    {
        const char* held;
        juce::CriticalSection& (*lock) (QuenlarAudioProcessor&);
        bool silent;
    };

    // Holding audioLock makes the block silent and leaves position at 0. Holding trackStorageLock
    // changes nothing, so the block plays and position moves to 256.
    for (const auto& c : {Case{"audioLock", &ProcessorTestAccess::audioLock, true},
                          Case{"trackStorageLock", &ProcessorTestAccess::trackStorageLock, false}})
    {
        SCOPED_TRACE (c.held);
        auto processor = makePreparedProcessor (48000.0);
        fillSlot (*processor, 0, makeRamp (2, 10000));
        processor->startPlayback();

        juce::WaitableEvent locked, release;
        // The holder takes the lock and then waits for release, so the lock stays held through the
        // whole render. Waiting on locked first makes sure the lock is taken before processBlock
        // runs; otherwise the render could win the race and never meet a held lock.
        std::thread holder ([&]
                            {
                                const juce::ScopedLock lock (c.lock (*processor));
                                locked.signal();
                                release.wait(); });
        locked.wait();

        const auto block = render (*processor, 256);
        // The release signal must come before join, because the holder thread is blocked on
        // release and join would wait forever.
        release.signal();
        holder.join();

        EXPECT_EQ (isSilent (block), c.silent);
        // A block skipped for the busy lock does not advance the timeline, so position stays 0; in
        // the other case all 256 samples advance it.
        EXPECT_EQ (processor->position(), c.silent ? 0 : 256);
        EXPECT_TRUE (processor->playing());

        // Once the lock is free the next block sounds, bringing position to 256 in the silenced
        // case and to 512 in the other.
        EXPECT_FALSE (isSilent (render (*processor, 256)));
        EXPECT_EQ (processor->position(), c.silent ? 256 : 512);
    }
}

TEST (Playback, StereoTracksKeepTheirSidesAndMonoFeedsBoth)
{
    auto processor = makePreparedProcessor (48000.0);
    const auto stereo = makeRamp (2, 1000);
    const auto mono = makeRamp (1, 1000);
    fillSlot (*processor, 0, stereo);
    fillSlot (*processor, 1, mono);

    processor->startPlayback();
    // playSteadilyFrom puts the timeline at 200, and the block must equal ramp samples 200 to 299
    // exactly, so no start fade scales them.
    playSteadilyFrom (*processor, 200);
    auto block = render (*processor, 100);

    for (int i = 0; i < 100; ++i)
    {
        ASSERT_EQ (block.getSample (0, i), stereo.getSample (0, 200 + i)) << i;
        ASSERT_EQ (block.getSample (1, i), stereo.getSample (1, 200 + i)) << i;
    }

    processor->setTargetSlot (1);
    // Setting the current slot along with the target slot switches at once without a crossfade, so
    // the next block is mono samples 300 to 399, copied to both outputs.
    ProcessorTestAccess::setCurrentSlot (*processor, 1);
    block = render (*processor, 100);

    for (int i = 0; i < 100; ++i)
    {
        ASSERT_EQ (block.getSample (0, i), mono.getSample (0, 300 + i)) << i;
        ASSERT_EQ (block.getSample (1, i), mono.getSample (0, 300 + i)) << i;
    }

    // Two blocks of 100 samples, starting from 200, end at 400.
    EXPECT_EQ (processor->position(), 400);
}

TEST (Playback, ExtraOutputChannelsRepeatTheTracksLastChannel)
{
    auto processor = makePreparedProcessor (48000.0);
    const auto stereo = makeRamp (2, 1000);
    fillSlot (*processor, 0, stereo);
    processor->startPlayback();
    playSteadilyFrom (*processor, 0);

    // With four outputs for a stereo track, channel 1 and the extra channels 2 and 3 all carry the
    // track's right channel. Channel 0 is not checked here.
    const auto block = render (*processor, 64, 4);

    for (int i = 0; i < 64; ++i)
        for (int channel = 1; channel < 4; ++channel)
            ASSERT_EQ (block.getSample (channel, i), stereo.getSample (1, i));
}

TEST (Playback, GainsScaleEverySample)
{
    struct Case
    {
        float trackGain, outputGain;
    };

    // The cases include a zero for each gain, which must give exact zeros. Every sample is
    // compared exactly with trackGain * sample * outputGain, so the rendered product has to round
    // the same way as that expression.
    const Case cases[]{{1.0f, 0.5f}, {0.25f, 1.0f}, {0.5f, 0.5f}, {0.0f, 1.0f}, {1.0f, 0.0f}};
    const auto track = makeRamp (2, 5000);

    for (const auto& c : cases)
    {
        auto processor = makePreparedProcessor (48000.0);
        fillSlot (*processor, 0, track);
        ProcessorTestAccess::setTrackGain (*processor, 0, c.trackGain);
        ProcessorTestAccess::setOutputGain (*processor, c.outputGain);
        processor->startPlayback();
        playSteadilyFrom (*processor, 0);

        const auto block = render (*processor, 512);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 512; ++i)
                ASSERT_EQ (block.getSample (channel, i), c.trackGain * track.getSample (channel, i) * c.outputGain)
                    << c.trackGain << " " << c.outputGain << " " << i;
    }
}

TEST (Playback, OutputGainOfOneHalfHalvesEverySample)
{
    auto processor = makePreparedProcessor (48000.0);
    fillSlot (*processor, 0, makeNoise (2, 2048, 0.9f));
    processor->startPlayback();
    playSteadilyFrom (*processor, 0);
    const auto full = render (*processor, 1024);

    // The same 1024 samples are rendered again from 0, this time at an output gain of 0.5.
    // Multiplying by 0.5 is exact in float, so the two renders must match bit for bit.
    playSteadilyFrom (*processor, 0);
    ProcessorTestAccess::setOutputGain (*processor, 0.5f);
    const auto half = render (*processor, 1024);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 1024; ++i)
            ASSERT_EQ (half.getSample (channel, i), full.getSample (channel, i) * 0.5f);
}

TEST (Playback, CrossfadeTakesExactly384SamplesAt48k)
{
    auto processor = makePreparedProcessor (48000.0);
    fillSlot (*processor, 0, constant (4000, 1.0f, 0.0f));
    fillSlot (*processor, 1, constant (4000, 0.0f, 1.0f));
    processor->startPlayback();
    playSteadilyFrom (*processor, 0);
    // A first block of 100 samples leaves the processor in steady playback at position 100, so the
    // switch that follows starts mid-track.
    render (*processor, 100);

    processor->setTargetSlot (1);
    const auto block = render (*processor, 512);

    // Left carries the outgoing weight, right the incoming one.
    EXPECT_EQ (block.getSample (0, 0), 1.0f);
    EXPECT_EQ (block.getSample (1, 0), 0.0f);
    // At i = 383 the outgoing weight is 1 - 383/384 = 1/384 and the incoming weight is 383/384.
    // Sample 384 is the first at full weight: 384 samples is 8 ms at 48 kHz.
    EXPECT_EQ (block.getSample (0, 383), 1.0f - 383.0f / 384.0f);
    EXPECT_EQ (block.getSample (1, 383), 383.0f / 384.0f);

    for (int i = 0; i < 384; ++i)
        ASSERT_EQ (block.getSample (1, i), (float) i / 384.0f) << i;

    for (int i = 384; i < 512; ++i)
    {
        ASSERT_EQ (block.getSample (0, i), 0.0f) << i;
        ASSERT_EQ (block.getSample (1, i), 1.0f) << i;
    }

    EXPECT_EQ (processor->currentSlot(), 1);
    // A fadePosition of -1 means no crossfade is running once all 384 samples are done.
    EXPECT_EQ (ProcessorTestAccess::fadePosition (*processor), -1);
}

TEST (Playback, CrossfadeSpansTwoBlocks)
{
    auto processor = makePreparedProcessor (48000.0);
    fillSlot (*processor, 0, constant (4000, 1.0f, 0.0f));
    fillSlot (*processor, 1, constant (4000, 0.0f, 1.0f));
    processor->startPlayback();
    playSteadilyFrom (*processor, 0);

    processor->setTargetSlot (1);
    const auto first = render (*processor, 256);
    EXPECT_EQ (processor->currentSlot(), 0);
    // After 256 of the 384 samples the fade is still running: fadePosition counts the samples
    // done, and currentSlot stays on the old track until the fade ends.
    EXPECT_EQ (ProcessorTestAccess::fadePosition (*processor), 256);

    const auto second = render (*processor, 256);
    EXPECT_EQ (processor->currentSlot(), 1);

    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (first.getSample (1, i), (float) i / 384.0f) << i;

    // The second block continues the ramp at 256/384 and reaches full weight at its sample 128,
    // which is 384 - 256.
    for (int i = 0; i < 128; ++i)
        ASSERT_EQ (second.getSample (1, i), (float) (256 + i) / 384.0f) << i;

    for (int i = 128; i < 256; ++i)
        ASSERT_EQ (second.getSample (1, i), 1.0f) << i;
}

TEST (Playback, ANewSelectionDuringACrossfadeFadesFromTheMixOfThatMoment)
{
    auto processor = makePreparedProcessor (48000.0);
    fillSlot (*processor, 0, constantMono (4000, 1.0f));
    fillSlot (*processor, 1, constantMono (4000, 2.0f));
    fillSlot (*processor, 2, constantMono (4000, 4.0f));
    processor->startPlayback();
    playSteadilyFrom (*processor, 0);

    processor->setTargetSlot (1);
    const auto first = render (*processor, 100);
    processor->setTargetSlot (2);
    const auto second = render (*processor, 500);

    for (int i = 0; i < 100; ++i)
    {
        const auto g = (float) i / 384.0f;
        ASSERT_EQ (first.getSample (0, i), 1.0f * (1.0f - g) + 2.0f * g) << i;
    }

    // The second track keeps the share it had reached and fades out with the first, over a
    // whole crossfade from the switch.
    const auto reached = 100.0f / 384.0f;

    for (int i = 0; i < 384; ++i)
    {
        const auto g = (float) i / 384.0f;
        // For i = 0 the expected value is 1 + 100/384 ≈ 1.26, the mix one sample after the first
        // block's last sample, so the output does not jump. ASSERT_NEAR allows for the nested mix
        // rounding differently from this expression.
        const auto expected = (1.0f * (1.0f - reached) + 2.0f * reached) * (1.0f - g) + 4.0f * g;
        ASSERT_NEAR (second.getSample (0, i), expected, 1.0e-6f) << i;
    }

    // From 384 samples after the switch, only slot 2 remains, at exactly 4.0.
    for (int i = 384; i < 500; ++i)
        ASSERT_EQ (second.getSample (0, i), 4.0f) << i;

    EXPECT_EQ (processor->currentSlot(), 2);
}

TEST (Playback, SwitchingFasterThanTheCrossfadeNeverSteps)
{
    // Each track a different constant, so every step in the output comes from the fades.
    const std::array<float, 4> values{1.0f, -1.0f, 0.5f, -0.25f};
    const auto fadeLength = 384.0f;
    // 2/384 ≈ 0.0052 per sample is the steepest change a single fade can make between the two
    // values farthest apart, 1 and -1. Each new selection fades from the current mix, so no step
    // between samples may exceed this.
    const auto slope = (1.0f - -1.0f) / fadeLength;

    struct Case
    {
        const char* name;
        int period; // samples between switches, one block each
        std::vector<int> order;
    };

    const std::vector<Case> cases{
        {"A B C D every 1 ms", 48, {1, 2, 3, 0}},
        {"A B C D every 3 ms", 144, {1, 2, 3, 0}},
        {"A B C D every 8 ms", 384, {1, 2, 3, 0}},
        {"A B A every 1 ms", 48, {1, 0}},
        {"A B A every 3 ms", 144, {1, 0}},
        {"A B A every 8 ms", 384, {1, 0}},
        {"A B A every 7 samples", 7, {1, 0}},
    };

    for (const auto& c : cases)
    {
        auto processor = makePreparedProcessor (48000.0);

        for (size_t slot = 0; slot < values.size(); ++slot)
            fillSlot (*processor, (int) slot, constantMono (48000, values[slot]));

        processor->startPlayback();
        playSteadilyFrom (*processor, 0);
        // A 64-sample block before the first switch leaves slot 0 playing steadily, so previous
        // can start at values[0] without a false step.
        render (*processor, 64);

        auto previous = values[0];
        auto largestStep = 0.0f;

        for (int k = 0; k < 100; ++k)
        {
            // A switch comes at the start of every block. With a period of 7, each fade is
            // interrupted after 7 samples, 100 times in a row.
            processor->setTargetSlot (c.order[(size_t) k % c.order.size()]);
            const auto block = render (*processor, c.period);

            for (int i = 0; i < c.period; ++i)
            {
                largestStep = std::max (largestStep, std::abs (block.getSample (0, i) - previous));
                previous = block.getSample (0, i);
            }
        }

        // The 1e-6 allows for float rounding in the mixed weights.
        EXPECT_LE (largestStep, slope + 1.0e-6f) << c.name;
    }
}

TEST (Playback, ASelectionWhileStoppedFadesInAtTheNextStart)
{
    auto processor = makePreparedProcessor (48000.0);
    fillSlot (*processor, 0, constant (4000, 1.0f, 0.0f));
    fillSlot (*processor, 3, constant (4000, 0.0f, 1.0f));
    processor->startPlayback();
    playSteadilyFrom (*processor, 0);
    render (*processor, 256);
    processor->stopPlayback();

    // The stop fades out over the next 240 samples; after that the blocks are silent.
    const auto fadingOut = render (*processor, 256);
    EXPECT_EQ (fadingOut.getSample (0, 0), 1.0f);
    // The stop fade's weight is (240 - i)/240: 1 at i = 0, 1/240 at i = 239, and zero from i = 240
    // on, which is 5 ms at 48 kHz.
    EXPECT_EQ (fadingOut.getSample (0, 239), 1.0f / 240.0f);
    EXPECT_EQ (fadingOut.getSample (0, 240), 0.0f);

    processor->setTargetSlot (3);
    EXPECT_TRUE (isSilent (render (*processor, 256)));
    // A selection made while stopped leaves currentSlot on 0 until playback starts again.
    EXPECT_EQ (processor->currentSlot(), 0);

    // The start's fade-in and the crossfade begin together; past the fade-in the crossfade
    // goes on alone.
    processor->startPlayback();
    const auto block = render (*processor, 512);
    // At the first sample the two fades multiply: on the left, the start fade's 1/240 times the
    // outgoing weight of 1; on the right, the incoming weight is 0.
    EXPECT_EQ (block.getSample (0, 0), 1.0f / 240.0f);
    EXPECT_EQ (block.getSample (1, 0), 0.0f);
    // At sample 300 the 240-sample start fade is over, so the right channel is the crossfade
    // weight 300/384 alone. At sample 400 the 384-sample crossfade has finished.
    EXPECT_EQ (block.getSample (1, 300), 300.0f / 384.0f);
    EXPECT_EQ (block.getSample (1, 400), 1.0f);
    EXPECT_EQ (processor->currentSlot(), 3);
}

TEST (Playback, FromSilenceTheSelectedTrackFadesIn)
{
    auto processor = makePreparedProcessor (48000.0);
    fillSlot (*processor, 2, constantMono (4000, 1.0f));
    // startPlayback is not called here; playSteadilyFrom places the timeline, and the selection of
    // slot 2 then brings it in.
    playSteadilyFrom (*processor, 0);
    processor->setTargetSlot (2);

    const auto block = render (*processor, 512);

    // The fade-in runs over the crossfade's 384 samples, not over the 240 of the fade after a
    // start.
    for (int i = 0; i < 384; ++i)
        ASSERT_EQ (block.getSample (0, i), (float) i / 384.0f) << i;

    EXPECT_EQ (block.getSample (0, 384), 1.0f);
    EXPECT_EQ (processor->currentSlot(), 2);
}

TEST (Playback, TheTrackEndsInsideTheLastBlock)
{
    for (const auto cue : {false, true})
    {
        SCOPED_TRACE (cue ? "with a cue" : "without a cue");
        auto processor = makePreparedProcessor (48000.0);
        const auto track = makeRamp (2, 1000);
        fillSlot (*processor, 0, track);
        processor->startPlayback();

        if (cue)
        {
            // The cue is set directly, so when the track ends the position returns to 123 instead
            // of 0.
            ProcessorTestAccess::setCuePosition (*processor, 123);
            ProcessorTestAccess::setCueSet (*processor, true);
        }

        for (int block = 0; block < 3; ++block)
        {
            render (*processor, 256);
            EXPECT_TRUE (processor->playing());
            EXPECT_EQ (processor->position(), 256 * (block + 1));
        }

        const auto last = render (*processor, 256);

        // After three blocks the position is 768, and 1000 - 768 = 232 samples remain, so the last
        // block holds ramp samples 768 to 999 and then zeros.
        for (int i = 0; i < 232; ++i)
            ASSERT_EQ (last.getSample (1, i), track.getSample (1, 768 + i)) << i;

        for (int i = 232; i < 256; ++i)
        {
            ASSERT_EQ (last.getSample (0, i), 0.0f) << i;
            ASSERT_EQ (last.getSample (1, i), 0.0f) << i;
        }

        EXPECT_FALSE (processor->playing());
        EXPECT_EQ (processor->position(), cue ? 123 : 0);
        // resumePosition is 0 after the end in both cases, with or without a cue.
        EXPECT_EQ (ProcessorTestAccess::resumePosition (*processor), 0);
    }
}

TEST (Playback, ATrackSelectedPastItsEndFadesToSilenceAndTheLongestTrackDecidesTheEnd)
{
    auto processor = makePreparedProcessor (48000.0);
    const auto longer = makeRamp (2, 1000);
    fillSlot (*processor, 0, longer);
    fillSlot (*processor, 1, makeRamp (2, 500));
    processor->startPlayback();
    playSteadilyFrom (*processor, 600);

    processor->setTargetSlot (1);
    const auto block = render (*processor, 64);

    // The long track fades out under a silent short one, and the timeline runs on.
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (block.getSample (0, i), longer.getSample (0, 600 + i) * (1.0f - (float) i / 384.0f)) << i;

    EXPECT_TRUE (processor->playing());
    EXPECT_EQ (processor->position(), 664);
    EXPECT_EQ (ProcessorTestAccess::fadePosition (*processor), 64);

    for (int k = 0; k < 5; ++k)
        render (*processor, 64);

    EXPECT_TRUE (processor->playing());
    // 664 + 5 × 64 = 984, leaving 16 samples of the 1000-sample track. The next block reaches the
    // end of the longest track, stops playback and returns the position to 0.
    EXPECT_EQ (processor->position(), 984);
    render (*processor, 64);
    EXPECT_FALSE (processor->playing());
    EXPECT_EQ (processor->position(), 0);
}

TEST (Playback, AnEmptyOrOutOfRangeSelectionIsSilentAndRunsToTheEndOfTheTracks)
{
    // Slot 5 is empty and 10, 42 and -7 are out of range; all four play silence while the timeline
    // keeps going.
    for (const auto selection : {5, 10, 42, -7})
    {
        SCOPED_TRACE (selection);
        auto processor = makePreparedProcessor (48000.0);
        fillSlot (*processor, 0, makeRamp (2, 1300));
        ProcessorTestAccess::setPlaying (*processor, true);
        processor->setTargetSlot (selection);
        ProcessorTestAccess::setCurrentSlot (*processor, selection);
        // Starting at 1000 in a 1300-sample track, one 256-sample block reaches 1256, 44 samples
        // short of the end, so playback goes on; the next block crosses 1300 and stops it.
        ProcessorTestAccess::setPosition (*processor, 1000);

        EXPECT_TRUE (isSilent (render (*processor, 256)));
        EXPECT_TRUE (processor->playing());
        EXPECT_EQ (processor->position(), 1256);

        render (*processor, 256);
        EXPECT_FALSE (processor->playing());
    }
}

TEST (Playback, AnEmptyBufferDoesNothing)
{
    auto processor = makePreparedProcessor (48000.0);
    fillSlot (*processor, 0, makeRamp (2, 300));
    processor->startPlayback();

    // A block of zero samples leaves the position at 0.
    render (*processor, 0);
    EXPECT_EQ (processor->position(), 0);

    juce::AudioBuffer<float> noChannels (0, 256);
    juce::MidiBuffer midi;
    // A buffer that has 256 samples but no channels must not advance the position either.
    processor->processBlock (noChannels, midi);
    EXPECT_EQ (processor->position(), 0);
}

TEST (Playback, MidiHasNoEffect)
{
    auto withMidi = makePreparedProcessor (48000.0);
    auto without = makePreparedProcessor (48000.0);

    for (auto* processor : {withMidi.get(), without.get()})
    {
        fillSlot (*processor, 0, makeNoise (2, 4096));
        processor->startPlayback();
    }

    juce::AudioBuffer<float> a (2, 512), b (2, 512);
    juce::MidiBuffer notes, none;
    notes.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
    notes.addEvent (juce::MidiMessage::allNotesOff (1), 100);
    notes.addEvent (juce::MidiMessage::controllerEvent (1, 7, 0), 200);

    withMidi->processBlock (a, notes);
    without->processBlock (b, none);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (a.getSample (channel, i), b.getSample (channel, i));

    // The three events are still in the buffer afterwards: processBlock neither consumes nor
    // clears the MIDI it is given.
    EXPECT_EQ (notes.getNumEvents(), 3);
}

TEST (Playback, ACrossfadeLongerThanTheNewLengthFinishesAtOnce)
{
    auto processor = makePreparedProcessor (48000.0);
    fillSlot (*processor, 0, constant (48000, 1.0f, 0.0f));
    fillSlot (*processor, 1, constant (48000, 0.0f, 1.0f));
    processor->startPlayback();
    processor->setTargetSlot (1);
    render (*processor, 370);
    // 370 samples into a 384-sample fade at 48 kHz, so 14 samples of the fade remain.
    ASSERT_EQ (ProcessorTestAccess::fadePosition (*processor), 370);

    // At 44.1 kHz a crossfade lasts 353 samples, fewer than this one has already run.
    processor->prepareToPlay (44100.0, 512);
    // The tracks are converted for the new rate; the test waits for those loads before rendering
    // anything.
    ASSERT_TRUE (waitForLoads (*processor));
    const auto start = processor->getStartPosition();
    processor->startPlayback();
    playSteadilyFrom (*processor, start);
    const auto block = render (*processor, 64);

    // The tracks were converted to the new rate, so their start rings with the filter's
    // response to a step: only the second track sounds, as its own converted samples.
    EXPECT_EQ (processor->currentSlot(), 1);
    // The new fade length of 353 is shorter than the 370 samples already run, so the fade finishes
    // at once: fadePosition is -1 and slot 1 is current.
    EXPECT_EQ (ProcessorTestAccess::fadePosition (*processor), -1);
    EXPECT_NEAR (block.getSample (0, 32), 0.0f, 1.0e-6f);
    // The output is compared with slot 1's converted playAudio at the same index, not with the
    // original 1.0. The next check adds that the converted value stays within 1% of 1.
    EXPECT_NEAR (block.getSample (1, 32), ProcessorTestAccess::slot (*processor, 1).playAudio.getSample (1, (int) start + 32), 1.0e-6f);
    EXPECT_NEAR (block.getSample (1, 32), 1.0f, 0.01f);
}

TEST (Playback, DenormalSamplesComeOutAsSilence)
{
    auto processor = makePreparedProcessor (48000.0);
    // 1e-40 is below the smallest normal float, about 1.18e-38, so it is a denormal. isSilent
    // accepts only exact zeros.
    fillSlot (*processor, 0, constantMono (1000, 1.0e-40f));
    processor->startPlayback();

    const auto block = render (*processor, 256);
    EXPECT_TRUE (isSilent (block));
}

TEST (Playback, NonFiniteSamplesAndOverflowsNeverSound)
{
    // Tracks that loading would refuse, put in directly: the engine still emits numbers
    // only, at a gain of 1 (NaN and infinity as they are) and of 0 (infinity times 0).
    auto track = makeSine (2, 2000, 48000.0, 440.0, 0.5f);
    track.setSample (0, 100, std::numeric_limits<float>::quiet_NaN());
    track.setSample (1, 200, std::numeric_limits<float>::infinity());
    track.setSample (0, 300, -std::numeric_limits<float>::infinity());
    // 3e38 × 4 = 1.2e39, which is beyond the float maximum of about 3.4e38.
    track.setSample (1, 400, 3.0e38f); // finite, but not after a gain of 4

    for (const auto gain : {1.0f, 0.0f, 4.0f})
    {
        SCOPED_TRACE (gain);
        auto processor = makePreparedProcessor (48000.0);
        fillSlot (*processor, 0, makeSine (2, 2000, 48000.0, 220.0));
        fillSlot (*processor, 1, track);
        ProcessorTestAccess::setTrackGain (*processor, 1, gain);
        processor->startPlayback();
        processor->setTargetSlot (1); // a crossfade into the track, then the track alone
        // This counts the nonzero samples over 4 blocks of 128 stereo samples, 1024 in all. At
        // gains above 0 more than 900 must sound; at gain 0 only slot 0's fade-out is left.
        auto sounding = 0;

        for (int block = 0; block < 4; ++block)
        {
            const auto output = render (*processor, 128);

            for (int c = 0; c < output.getNumChannels(); ++c)
                for (int i = 0; i < output.getNumSamples(); ++i)
                {
                    ASSERT_TRUE (std::isfinite (output.getSample (c, i))) << block << " " << c << " " << i;
                    sounding += juce::exactlyEqual (output.getSample (c, i), 0.0f) ? 0 : 1;
                }
        }

        // The rest of the track still plays around the silenced samples.
        EXPECT_GT (sounding, gain > 0.0f ? 900 : 0);
    }
}

TEST (Playback, ATrackOfKnownPeakIsStillWatchedAtGainsBeyondReason)
{
    // A track's known peak lets the engine skip watching its samples only while the peak
    // times the gains cannot overflow; past that, or with a gain that is not a number, the
    // rendered samples are watched and cleaned again.
    const struct
    {
        float trackGain;
        float outputGain;
    } cases[] = {
        { 1.0e30f, 1.0e10f },
        { -1.0e30f, 1.0e10f },
        { 1.0e30f, -1.0e10f },
        { std::numeric_limits<float>::infinity(), 1.0f },
        { std::numeric_limits<float>::quiet_NaN(), 1.0f },
        { 1.0f, std::numeric_limits<float>::infinity() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.trackGain) + " " + std::to_string (c.outputGain));
        auto processor = makePreparedProcessor (48000.0);
        fillSlot (*processor, 0, makeSine (2, 4800, 48000.0, 440.0, 0.5f));
        // fillSlot records a samplePeak of 0.5 for this sine. For example, 0.5 × 1e30 × 1e10 =
        // 5e39, which overflows a float, so the peak cannot excuse the engine from watching the
        // samples.
        ASSERT_FLOAT_EQ (ProcessorTestAccess::slot (*processor, 0).samplePeak, 0.5f);
        ProcessorTestAccess::setTrackGain (*processor, 0, c.trackGain);
        ProcessorTestAccess::setOutputGain (*processor, c.outputGain);
        processor->startPlayback();

        for (int block = 0; block < 4; ++block)
        {
            const auto output = render (*processor, 512);

            for (int channel = 0; channel < output.getNumChannels(); ++channel)
                for (int i = 0; i < output.getNumSamples(); ++i)
                    ASSERT_TRUE (std::isfinite (output.getSample (channel, i))) << block << " " << channel << " " << i;
        }
    }
}

TEST (Playback, ARefusedFileWithNaNLeavesAValidTrackThatSoundsFinite)
{
    const TemporaryFolder folder;
    const auto good = folder.file ("good.wav");
    const auto poisoned = folder.file ("nan.wav");
    ASSERT_TRUE (writeWavFile (good, makeSine (2, 4800, 48000.0, 440.0), 48000.0));

    auto nan = makeSine (2, 4800, 48000.0, 440.0);
    nan.setSample (0, 1000, std::numeric_limits<float>::quiet_NaN());
    // The NaN is written into the file so that loading it has to be refused.
    ASSERT_TRUE (writeWavFile (poisoned, nan, 48000.0, 32));

    auto processor = makePreparedProcessor (48000.0);
    ASSERT_TRUE (processor->loadTrack (0, good));
    EXPECT_FALSE (processor->loadTrack (0, poisoned));
    // The reason for the refusal is invalidSamples, and slot 0 still holds good.wav under its
    // name: a failed load does not replace the track that was there.
    EXPECT_EQ (processor->getLastLoadFailure(), LoadFailure::invalidSamples);
    EXPECT_EQ (ProcessorTestAccess::slot (*processor, 0).name, "good.wav");

    for (const auto gain : {1.0f, 0.0f})
    {
        ProcessorTestAccess::setTrackGain (*processor, 0, gain);
        processor->setTargetSlot (0);
        processor->startPlayback();

        for (int block = 0; block < 8; ++block)
        {
            const auto output = render (*processor, 512);

            for (int c = 0; c < output.getNumChannels(); ++c)
                for (int i = 0; i < output.getNumSamples(); ++i)
                    ASSERT_TRUE (std::isfinite (output.getSample (c, i))) << gain << " " << block << " " << i;
        }

        // Playback stops before the next gain so that startPlayback begins it afresh at the top of
        // the loop.
        processor->stopPlayback();
    }
}
