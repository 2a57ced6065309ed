/*
 * Runs whole alignments through the processor and checks that aligned tracks play and export
 * together. alignAll drives a TrackAligner by polling it to its end. renderAlone plays one slot
 * from the timeline start in 512-frame blocks. rms and difference measure how far two renders
 * disagree. Each test loads the same music into slots, one copy with a lead-in of `delay` silent
 * frames. It then aligns or places the slots and compares offsets, renders or exported WAV files.
 */
#include "alignment/TrackAligner.h"
#include "export/BlindExport.h"
#include "support/AudioFixtures.h"
#include "support/ProcessorTestAccess.h"
#include "support/TestEnvironment.h"
#include "support/TestMusic.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
constexpr double hostRate = 48000.0;
// 12345 frames at 48 kHz is about 257 ms; the same time at 44.1 kHz is about 11341.97 frames, so
// there the delay is not a whole number of samples.
constexpr int delay = 12345;

/** Runs an alignment of the loaded tracks to its end, as the window's refresh would. */
juce::String alignAll (QuenlarAudioProcessor& processor)
{
    TrackAligner aligner (processor);

    // Slot numbers become the letters used in the status text: slot 0 is "A", slot 2 is "C". A
    // refused start returns its own text, so the test's comparison fails with a readable reason.
    if (! aligner.start ([] (int slot)
                         { return juce::String::charToString ((juce::juce_wchar) ('A' + slot)); }))
        return "did not start";

    // A generous deadline: only a hung job gets near it.
    const auto deadline = juce::Time::getMillisecondCounter() + 120000;

    // poll returns true once the job has ended; between polls the test sleeps 5 ms rather than
    // spinning.
    while (! aligner.poll())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return "timed out";

        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }

    // The final status text, such as "Aligned to A" or "Could not align C", which the tests
    // compare exactly.
    return aligner.getStatus();
}

/** One slot played alone from the start of the timeline to where playback stops. */
juce::AudioBuffer<float> renderAlone (QuenlarAudioProcessor& processor, int slot)
{
    // The target and the current slot are both set to the same slot. Playback then starts at
    // position 0 with no cue, so the render holds that slot alone from the timeline start.
    processor.setTargetSlot (slot);
    ProcessorTestAccess::setCurrentSlot (processor, slot);
    ProcessorTestAccess::setCueSet (processor, false);
    ProcessorTestAccess::setPosition (processor, 0);
    ProcessorTestAccess::setPlaying (processor, true);

    // The output is cleared first, so any frames after playback stops early stay silent.
    const auto length = (int) processor.getPlayLength();
    juce::AudioBuffer<float> output (2, length);
    output.clear();
    juce::MidiBuffer midi;

    // Each block is a view into the output's own channels at `start`, so processBlock writes in
    // place. A play length of 100000 gives 195 full blocks and a final one of 160 frames. The loop
    // also ends as soon as the processor stops playing.
    for (int start = 0; start < length && processor.playing(); start += 512)
    {
        const auto count = std::min (512, length - start);
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, count);
        processor.processBlock (block, midi);
    }

    return output;
}

double rms (const juce::AudioBuffer<float>& audio)
{
    double sum = 0.0;

    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            sum += (double) audio.getSample (c, i) * audio.getSample (c, i);

    // The mean square runs over every sample of every channel. The max with 1 keeps an empty
    // buffer from dividing by zero; such a buffer gives 0.
    return std::sqrt (sum / std::max (1, audio.getNumChannels() * audio.getNumSamples()));
}

juce::AudioBuffer<float> difference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    juce::AudioBuffer<float> result (a);
    // Subtracts b from a on channels 0 and 1 only, over b's length. Both buffers must therefore
    // have two channels, and b must be no longer than a.
    result.addFrom (0, 0, b, 0, 0, b.getNumSamples(), -1.0f);
    result.addFrom (1, 0, b, 1, 0, b.getNumSamples(), -1.0f);
    return result;
}

juce::AudioBuffer<float> exportSlot (QuenlarAudioProcessor& processor, int slot, const juce::File& file)
{
    // The slot's export is written to disk and read back, so the test checks the file as saved. A
    // failed write is recorded as a failure, but reading still goes ahead.
    EXPECT_TRUE (processor.writeExportWav (BlindExport::exportAudio (processor, slot), file, "track.wav"));
    return readWav (file);
}
} // namespace

TEST (AlignedTracks, ADelayedTrackAlignsWithinASampleFromFilesAtEitherRate)
{
    // The same music at two rates; the second starts `delay` host samples late, so at
    // 44.1 kHz it is delayed by a fraction of a sample, and the rate conversion meets it.
    const double delaySeconds = delay / hostRate;

    for (const auto otherRate : {48000.0, 44100.0})
    {
        TemporaryFolder folder;
        const auto first = folder.file ("first.wav");
        const auto second = folder.file ("second.wav");
        ASSERT_TRUE (writeWavFile (first, makeMusic (2, hostRate, 8.0), hostRate));
        // The second file holds the same music, starting delaySeconds late, written at otherRate.
        ASSERT_TRUE (writeWavFile (second, makeMusic (2, otherRate, 8.0, delaySeconds), otherRate));

        auto processor = makePreparedProcessor (hostRate);
        ASSERT_TRUE (processor->loadTrack (0, first));
        ASSERT_TRUE (processor->loadTrack (1, second));

        EXPECT_EQ (alignAll (*processor), "Aligned to A") << otherRate;
        // A is the reference and receives the positive offset that makes it wait for B's lead-in,
        // to within one frame after rate conversion. B stays at 0 because the earliest start is
        // placed at zero.
        EXPECT_NEAR ((double) processor->getTrackOffset (0), delay, 1.0) << otherRate;
        EXPECT_EQ (processor->getTrackOffset (1), 0) << otherRate;
    }
}

TEST (AlignedTracks, PlayTheSameMaterialAtTheSameTime)
{
    const auto music = makeMusic (2, hostRate, 6.0);
    auto processor = makePreparedProcessor (hostRate);
    fillSlot (*processor, 0, music);
    fillSlot (*processor, 1, delayed (music, delay));

    ASSERT_EQ (alignAll (*processor), "Aligned to A");
    ASSERT_EQ (processor->getTrackOffset (0), delay);

    const auto first = renderAlone (*processor, 0);
    const auto second = renderAlone (*processor, 1);
    ASSERT_GT (rms (first), 0.01);
    // With A delayed by exactly the lead-in, both slots play sample-identical audio, so the
    // difference must be exactly zero.
    EXPECT_EQ (rms (difference (first, second)), 0.0);
}

TEST (AlignedTracks, TracksConvertedFromAnotherRatePlayTogetherWithinTheConvertersError)
{
    TemporaryFolder folder;
    const auto first = folder.file ("first.wav");
    const auto second = folder.file ("second.wav");
    ASSERT_TRUE (writeWavFile (first, makeMusic (2, hostRate, 6.0), hostRate));
    ASSERT_TRUE (writeWavFile (second, makeMusic (2, 44100.0, 6.0, delay / hostRate), 44100.0));

    auto processor = makePreparedProcessor (hostRate);
    ASSERT_TRUE (processor->loadTrack (0, first));
    ASSERT_TRUE (processor->loadTrack (1, second));
    ASSERT_EQ (alignAll (*processor), "Aligned to A");

    const auto a = renderAlone (*processor, 0);
    const auto b = renderAlone (*processor, 1);
    // The difference is measured relative to A's level. Below -40 dB means the residual's rms is
    // under 1% of A's, since gainToDecibels (0.01) is -40.
    const auto residual = juce::Decibels::gainToDecibels (rms (difference (a, b)) / rms (a));
    EXPECT_LT (residual, -40.0);
}

TEST (AlignedTracks, ExportedFilesLineUpSampleExactly)
{
    const auto music = makeMusic (2, hostRate, 4.0);
    TemporaryFolder folder;

    // Aligned as "Align Tracks" places them (the first waits for the second's lead-in), and
    // placed the other way round (the second's lead-in is skipped).
    const std::pair<int64_t, int64_t> placements[] = {{delay, 0}, {0, -delay}};

    // Both placements keep A 12345 frames later than B relative to their own starts. In the first,
    // A waits; in the second, B skips its lead-in. Either way, both exports must be identical.
    for (const auto& [firstOffset, secondOffset] : placements)
    {
        auto processor = makePreparedProcessor (hostRate);
        fillSlot (*processor, 0, music);
        fillSlot (*processor, 1, delayed (music, delay));
        processor->setTrackOffset (0, firstOffset);
        processor->setTrackOffset (1, secondOffset);

        // File names carry firstOffset, so each placement writes its own pair, such as
        // "A12345.wav" and "A0.wav".
        const auto a = exportSlot (*processor, 0, folder.file ("A" + juce::String (firstOffset) + ".wav"));
        const auto b = exportSlot (*processor, 1, folder.file ("B" + juce::String (firstOffset) + ".wav"));

        ASSERT_EQ (a.getNumSamples(), processor->getPlayLength());
        ASSERT_EQ (b.getNumSamples(), a.getNumSamples());
        EXPECT_EQ (rms (difference (a, b)), 0.0) << "offset " << firstOffset;

        // The delayed track's lead-in is silence; a track placed part-way in starts there.
        const auto leadIn = (int) std::max<int64_t> (0, firstOffset);
        // Checks channel 0's first leadIn samples for silence. With firstOffset 0, the range is
        // empty and the magnitude is 0, so the check holds trivially.
        EXPECT_EQ (a.getMagnitude (0, leadIn), 0.0f);
        // Frame 2000 of the music must appear leadIn + 2000 frames into both exports. In the
        // second placement, B's skipped lead-in is what brings its music frame 2000 to export
        // frame 2000.
        EXPECT_NEAR (a.getSample (0, leadIn + 2000), music.getSample (0, 2000), 1.0e-6f);
        EXPECT_NEAR (b.getSample (0, leadIn + 2000), music.getSample (0, 2000), 1.0e-6f);
    }
}

TEST (AlignedTracks, AnAlignmentOfTracksThatChangedMeanwhileChangesNothing)
{
    const auto music = makeMusic (1, hostRate, 4.0);
    auto processor = makePreparedProcessor (hostRate);
    fillSlot (*processor, 0, music);
    fillSlot (*processor, 1, delayed (music, delay));

    TrackAligner aligner (*processor);
    // An empty naming function is passed, because this test reads only the status and the offsets.
    ASSERT_TRUE (aligner.start ({}));
    EXPECT_FALSE (aligner.start ({})) << "one alignment at a time";
    // Slot 1 is replaced with different audio, delayed by 50 frames instead of 12345, while the
    // job is still running.
    processor->removeTrack (1);
    fillSlot (*processor, 1, delayed (music, 50), "other.wav");

    const auto deadline = juce::Time::getMillisecondCounter() + 120000;

    // The loop ends at the deadline without failing; an alignment that never finishes shows up
    // instead as a wrong status below.
    while (! aligner.poll() && juce::Time::getMillisecondCounter() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));

    // A job whose tracks changed meanwhile applies no offsets, so both slots keep their offset of
    // 0.
    EXPECT_EQ (aligner.getStatus(), "Tracks changed while aligning");
    EXPECT_EQ (processor->getTrackOffset (0), 0);
    EXPECT_EQ (processor->getTrackOffset (1), 0);
}

TEST (AlignedTracks, ATrackThatCannotBeAlignedIsNamedAndKeepsItsPlace)
{
    auto processor = makePreparedProcessor (hostRate);
    const auto music = makeMusic (1, hostRate, 4.0);
    fillSlot (*processor, 0, music);
    fillSlot (*processor, 2, makeNoise (1, (int) (4.0 * hostRate), 0.3f, 9));
    fillSlot (*processor, 3, delayed (music, 480));
    processor->setTrackOffset (2, 100);

    // Slot C holds unrelated noise and cannot be matched. D, with a 480-frame lead-in, makes A
    // wait 480 frames. C keeps its 100-frame place relative to A, so it moves to 100 + 480 = 580.
    EXPECT_EQ (alignAll (*processor), "Could not align C");
    EXPECT_EQ (processor->getTrackOffset (0), 480);
    EXPECT_EQ (processor->getTrackOffset (2), 580);
    EXPECT_EQ (processor->getTrackOffset (3), 0);
}
