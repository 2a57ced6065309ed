/*
 * Tests of background track loading in the processor. requestLoad hands a file to a load that runs
 * off the calling thread; getLoadState and isTrackLoading report on it, and waitForLoads waits
 * until no load remains. ProcessorTestAccess exposes a slot's contents so they can be compared
 * with a direct loadTrack. The cases cover refused files that leave the slot untouched, and
 * cancellation by removal, reset, a newer request or destruction. They also cover a loudness match
 * that waits for loads or is measured again after one, and host rate changes that convert tracks
 * in the background.
 */
#include "analysis/AnalysisStatus.h"
#include "decoding/RateConversion.h"
#include "decoding/LoadFailureText.h"
#include "support/AudioFixtures.h"
#include "support/ComponentTesting.h"
#include "support/LoadWaiting.h"
#include "support/ProcessorTestAccess.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
// The job index these tests hand to startAnalysis to run the loudness match.
constexpr int loudnessMatchJob = 1;

/** A stereo noise file of the given length and rate. */
juce::File writeNoiseFile (const TemporaryFolder& folder, const juce::String& name, double seconds, double rate,
                           int64_t seed = 1)
{
    // EXPECT rather than ASSERT, because the helper returns a value: a failed write is recorded
    // and the file is still returned. For example, 3 s at 44100 Hz gives 132300 stereo frames at
    // amplitude 0.3, and the seed makes the noise repeatable.
    const auto file = folder.file (name);
    EXPECT_TRUE (writeWavFile (file, makeNoise (2, (int) (seconds * rate), 0.3f, seed), rate, 16)) << name;
    return file;
}

/** Runs the message loop until a slot's load has visibly started, so that what a test does
    next happens in the middle of it. */
bool waitUntilUnderWay (QuenlarAudioProcessor& processor, int slot)
{
    // Gives up after 60 s on the millisecond counter.
    const auto giveUp = juce::Time::getMillisecondCounter() + 60000;

    // Requires both positive progress and at least one running load, so that the load has really
    // begun work and is not only queued.
    while (processor.getLoadState (slot).progress <= 0.0f || processor.getNumRunningLoads() == 0)
    {
        // A load that ended before it was seen under way returns false, so the caller's ASSERT
        // fails instead of acting after the load.
        if (juce::Time::getMillisecondCounter() > giveUp || ! processor.isTrackLoading (slot))
            return false;

        juce::Thread::sleep (1);
    }

    return true;
}

// Polls while the match is running or waiting for loads, pumping the message loop in 5 ms steps
// for up to 120 s. The status is returned as it stands, so a timeout shows up as running or
// waitingForLoads in the caller's assertion.
AnalysisStatus waitForAnalysis (QuenlarAudioProcessor& processor)
{
    const auto giveUp = juce::Time::getMillisecondCounter() + 120000;

    while ((processor.analysisStatus() == AnalysisStatus::running || processor.analysisStatus() == AnalysisStatus::waitingForLoads)
           && juce::Time::getMillisecondCounter() < giveUp)
        pumpMessages (5);

    return processor.analysisStatus();
}

// Exact comparison of shape and of every sample. Because exactlyEqual uses ==, a buffer holding a
// NaN never equals anything.
bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;

    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (! juce::exactlyEqual (a.getSample (c, i), b.getSample (c, i)))
                return false;

    return true;
}
} // namespace

TEST (TrackLoader, ABackgroundLoadGivesTheSameTrackAsLoadTrack)
{
    const TemporaryFolder folder;
    const auto file = writeNoiseFile (folder, "take.wav", 3.0, 44100.0);

    auto background = makePreparedProcessor (48000.0);
    auto direct = makePreparedProcessor (48000.0);
    // Right after the request, before anything is pumped, the lane already reports loading with
    // the file's name.
    background->requestLoad (3, file);

    const auto loading = background->getLoadState (3);
    EXPECT_EQ (loading.kind, LoadState::Kind::loading);
    EXPECT_EQ (loading.fileName, "take.wav");
    EXPECT_TRUE (background->isTrackLoading (3));

    ASSERT_TRUE (waitForLoads (*background));
    // The same file, loaded synchronously on a second processor at the same rate, is the
    // reference.
    ASSERT_TRUE (direct->loadTrack (3, file));

    const auto& a = ProcessorTestAccess::slot (*background, 3);
    const auto& b = ProcessorTestAccess::slot (*direct, 3);
    ASSERT_TRUE (a.loaded);
    EXPECT_EQ (a.name, "take.wav");
    EXPECT_EQ (a.fileSampleRate, 44100.0);
    // 3 s converted from 44100 Hz to the host's 48000 Hz gives 144000 frames.
    EXPECT_EQ (a.playAudio.getNumSamples(), 144000);
    EXPECT_TRUE (sameSamples (a.playAudio, b.playAudio));
    EXPECT_EQ (a.waveform, b.waveform);
    EXPECT_EQ (a.loudness.load(), b.loudness.load());
    EXPECT_EQ (a.truePeak.load(), b.truePeak.load());
    EXPECT_GT (a.loudness.load(), -120.0);
    // Unity gain, since no match is applied.
    EXPECT_EQ (background->trackGain (3), 1.0f);
    EXPECT_EQ (background->getLoadState (3).kind, LoadState::Kind::idle);
    EXPECT_FALSE (background->isTrackLoading (3));
}

TEST (TrackLoader, OtherSlotsPlayOnWhileATrackLoads)
{
    const TemporaryFolder folder;
    const auto file = writeNoiseFile (folder, "long.wav", 30.0, 44100.0);

    auto processor = makePreparedProcessor (48000.0);
    // Sixty seconds of noise at 0.5, longer than the load, so that a healthy block is never
    // silent.
    fillSlot (*processor, 0, makeNoise (2, 48000 * 60, 0.5f, 7));
    processor->startPlayback();
    // A 30 s file at 44100 Hz keeps the load running across many blocks.
    processor->requestLoad (1, file);

    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    int silentBlocks = 0;
    int blocks = 0;
    const auto giveUp = juce::Time::getMillisecondCounter() + 120000;

    // Audio blocks are driven from this thread while the load proceeds. The loop ends when the
    // load finishes or after 120 s.
    while (processor->isTrackLoading (1) && juce::Time::getMillisecondCounter() < giveUp)
    {
        processor->processBlock (block, midi);
        ++blocks;

        if (block.getMagnitude (0, 0, 512) <= 0.0f)
            ++silentBlocks;

        pumpMessages (1);
    }

    EXPECT_GT (blocks, 0);
    // A single silent block would mean the load held up playback of slot 0.
    EXPECT_EQ (silentBlocks, 0);
    EXPECT_TRUE (processor->playing());
    EXPECT_EQ (processor->currentSlot(), 0);
    EXPECT_TRUE (ProcessorTestAccess::slot (*processor, 1).loaded);
    EXPECT_EQ (ProcessorTestAccess::slot (*processor, 0).name, "track.wav");
}

TEST (TrackLoader, ARefusedFileLeavesTheSlotAsItWasAndSaysWhy)
{
    const TemporaryFolder folder;
    const auto words = folder.file ("words.wav");
    ASSERT_TRUE (words.replaceWithText ("no audio here, only words; no audio here, only words."));

    auto invalid = makeNoise (2, 4800);
    // A NaN in the second channel makes the file readable but its samples invalid.
    invalid.setSample (1, 100, std::numeric_limits<float>::quiet_NaN());
    const auto nan = folder.file ("nan.wav");
    ASSERT_TRUE (writeWavFile (nan, invalid, 48000.0, 32));

    struct Case
    {
        juce::File file;
        LoadFailure failure;
        const char* reason;
    };

    // A missing file is reported as notAudio, the same failure as a text file with a .wav name.
    const Case cases[] {
        { words, LoadFailure::notAudio, "Not an audio file" },
        { folder.file ("missing.flac"), LoadFailure::notAudio, "Not an audio file" },
        { nan, LoadFailure::invalidSamples, "Invalid samples" },
    };

    // One processor serves every case, so each case also checks that the earlier failures left
    // nothing behind.
    auto processor = makePreparedProcessor (48000.0);
    fillSlot (*processor, 2, makeNoise (2, 4800), "kept.wav");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFileName());
        processor->requestLoad (2, c.file);
        ASSERT_TRUE (waitForLoads (*processor));

        const auto state = processor->getLoadState (2);
        EXPECT_EQ (state.kind, LoadState::Kind::failed);
        EXPECT_EQ (state.failure, c.failure);
        EXPECT_EQ (state.fileName, c.file.getFileName());
        EXPECT_EQ (describeLoadFailure (state.failure), c.reason);
        EXPECT_TRUE (ProcessorTestAccess::slot (*processor, 2).loaded);
        EXPECT_EQ (ProcessorTestAccess::slot (*processor, 2).name, "kept.wav");
    }
}

TEST (TrackLoader, CancellingLeavesTheSlotEmptyAndNoLoadRunning)
{
    const TemporaryFolder folder;
    // Sixty seconds at 44100 Hz keeps the load on slot 4 running when the action comes.
    const auto longFile = writeNoiseFile (folder, "long.wav", 60.0, 44100.0);
    const auto shortFile = writeNoiseFile (folder, "short.wav", 1.0, 48000.0);

    struct Case
    {
        const char* what;
        std::function<void (QuenlarAudioProcessor&)> act;
        // The newer request in the third case replaces the running load, so slot 4 ends holding
        // short.wav.
        const char* expectedName; // nullptr: the slot stays empty
    };

    const Case cases[] {
        { "removing the row", [] (QuenlarAudioProcessor& p) { p.removeTrack (4); }, nullptr },
        { "Reset", [] (QuenlarAudioProcessor& p) { p.resetSession(); }, nullptr },
        { "loading another file", [&] (QuenlarAudioProcessor& p) { p.requestLoad (4, shortFile); }, "short.wav" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto processor = makePreparedProcessor (48000.0);
        processor->requestLoad (4, longFile);
        // The action must interrupt a load that has begun, not one still queued.
        ASSERT_TRUE (waitUntilUnderWay (*processor, 4));

        c.act (*processor);
        ASSERT_TRUE (waitForLoads (*processor));

        EXPECT_EQ (processor->getNumRunningLoads(), 0);
        EXPECT_FALSE (processor->isTrackLoading (4));
        EXPECT_EQ (processor->getLoadState (4).kind, LoadState::Kind::idle);

        if (c.expectedName == nullptr)
            EXPECT_FALSE (ProcessorTestAccess::slot (*processor, 4).loaded);
        else
            EXPECT_EQ (ProcessorTestAccess::slot (*processor, 4).name, c.expectedName);

        // Nothing else is loaded on this fresh processor, so the count is 0 or 1.
        EXPECT_EQ (processor->getNumLoadedTracks(), c.expectedName == nullptr ? 0 : 1);
    }
}

TEST (TrackLoader, DestroyingTheProcessorMidLoadReturnsPromptly)
{
    const TemporaryFolder folder;
    const auto file = writeNoiseFile (folder, "long.wav", 60.0, 44100.0);

    // What a whole load costs in this build, so that the deadline holds under the sanitizers.
    double wholeLoadSeconds = 0.0;
    {
        auto processor = makePreparedProcessor (48000.0);
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE (processor->loadTrack (0, file));
        wholeLoadSeconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }

    auto processor = makePreparedProcessor (48000.0);

    // Every slot requests the same long file, so destruction meets loads both running and queued.
    for (int slot = 0; slot < numSlots; ++slot)
        processor->requestLoad (slot, file);

    ASSERT_TRUE (waitUntilUnderWay (*processor, 0));

    const auto start = std::chrono::steady_clock::now();
    // Destroys the processor while the loads run; the time this takes is what is measured.
    processor.reset();
    const auto destroySeconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();

    // Ten loads run to their end would take five whole loads per core; called off, they end
    // at their next step.
    EXPECT_LT (destroySeconds, wholeLoadSeconds * 0.5) << "whole load " << wholeLoadSeconds << " s";
    // Delivers whatever messages the teardown left queued while the test is still running.
    pumpMessages (20);
}

TEST (TrackLoader, MatchPressedDuringLoadsWaitsForThemAndThenRuns)
{
    const TemporaryFolder folder;
    const auto file = writeNoiseFile (folder, "second.wav", 5.0, 44100.0, 3);

    auto processor = makePreparedProcessor (48000.0);
    fillSlot (*processor, 0, makeSine (2, 48000 * 2, 48000.0, 440.0, 0.5f));
    processor->requestLoad (1, file);
    // Started while slot 1 still loads, the match must not measure yet.
    processor->startAnalysis (loudnessMatchJob);

    EXPECT_EQ (processor->analysisStatus(), AnalysisStatus::waitingForLoads);
    EXPECT_EQ (analysisStatusText (AnalysisStatus::waitingForLoads, -120.0), "Waiting for files");

    ASSERT_EQ (waitForAnalysis (*processor), AnalysisStatus::finished);
    EXPECT_TRUE (ProcessorTestAccess::slot (*processor, 1).loaded);
    EXPECT_TRUE (processor->matchApplied());
    EXPECT_GT (processor->getMeasurements (1).loudness, -120.0);
    // A 0.5 sine and 0.3 noise differ in loudness, so matching gives them different gains.
    EXPECT_NE (processor->trackGain (0), processor->trackGain (1));
}

TEST (TrackLoader, AnAppliedMatchStaysOnAcrossALoadAndTakesTheNewTrackIn)
{
    // A load while matched keeps the match on: the new track stays silent while the match is
    // measured again, then plays matched with the others. One that leaves fewer than two
    // measurable tracks ends the match instead, every track back at unity.
    struct Case
    {
        const char* what;
        int slot;
        float amplitude;
        bool staysMatched;
    };

    // The silent case replaces slot 1, leaving only slot 0 measurable, so the match must end.
    const Case cases[] = {
        {"a third track", 2, 0.05f, true},
        {"a replacement", 1, 0.1f, true},
        {"silence in place of a track", 1, 0.0f, false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const TemporaryFolder folder;
        const auto file = folder.file ("new.wav");
        // Written at the host's 48000 Hz at 24 bits, so no conversion is involved.
        ASSERT_TRUE (writeWavFile (file, makeNoise (2, 48000 * 2, c.amplitude, 7), 48000.0, 24));

        auto processor = makePreparedProcessor (48000.0);
        fillSlot (*processor, 0, makeNoise (2, 48000 * 2, 0.5f, 1));
        fillSlot (*processor, 1, makeNoise (2, 48000 * 2, 0.2f, 2));
        processor->startAnalysis (loudnessMatchJob);
        ASSERT_EQ (waitForAnalysis (*processor), AnalysisStatus::finished);
        ASSERT_TRUE (processor->matchApplied());

        {
            // Held, so that the measurement waits while the handed-back track is looked at.
            const juce::ScopedLock hold (ProcessorTestAccess::trackStorageLock (*processor));
            // With the lock held, the load completes but the new measurement cannot, so the
            // pending state can be inspected.
            processor->requestLoad (c.slot, file);
            ASSERT_TRUE (waitForLoads (*processor));

            EXPECT_TRUE (ProcessorTestAccess::slot (*processor, c.slot).loaded);
            EXPECT_TRUE (processor->matchApplied());
            EXPECT_TRUE (processor->isRematchPending());
            // The new track is muted until it has been measured.
            EXPECT_EQ (processor->trackGain (c.slot), 0.0f);
        }

        const auto status = waitForAnalysis (*processor);
        EXPECT_FALSE (processor->isRematchPending());
        EXPECT_EQ (processor->matchApplied(), c.staysMatched);

        if (! c.staysMatched)
        {
            EXPECT_EQ (status, AnalysisStatus::tooFewMeasurable);

            // When the match ends, each loaded slot returns to unity and each empty slot reads 0.
            for (int slot = 0; slot < 3; ++slot)
                EXPECT_EQ (processor->trackGain (slot), ProcessorTestAccess::slot (*processor, slot).loaded ? 1.0f : 0.0f) << slot;

            continue;
        }

        EXPECT_EQ (status, AnalysisStatus::finished);
        // The level the new track plays at is its loudness plus its gain in dB. For example, -20
        // LUFS at gain 0.5 gives -20 + 20·log10(0.5) ≈ -26.02.
        const auto matched = processor->getMeasurements (c.slot).loudness + 20.0 * std::log10 ((double) processor->trackGain (c.slot));

        for (int slot = 0; slot < 3; ++slot)
        {
            if (! ProcessorTestAccess::slot (*processor, slot).loaded)
                continue;

            const auto gain = (double) processor->trackGain (slot);
            // Checked first because log10 of 0 is minus infinity.
            ASSERT_GT (gain, 0.0) << slot;
            // Each loaded slot must land within 0.01 dB of that same level.
            EXPECT_NEAR (processor->getMeasurements (slot).loudness + 20.0 * std::log10 (gain), matched, 0.01) << slot;
        }
    }
}

TEST (TrackLoader, RemovingATrackWhileTheMatchIsMeasuredAgainGoesOnWithoutIt)
{
    const TemporaryFolder folder;
    const auto file = folder.file ("third.wav");
    ASSERT_TRUE (writeWavFile (file, makeNoise (2, 48000 * 2, 0.05f, 7), 48000.0, 24));

    auto processor = makePreparedProcessor (48000.0);
    fillSlot (*processor, 0, makeNoise (2, 48000 * 2, 0.5f, 1));
    fillSlot (*processor, 1, makeNoise (2, 48000 * 2, 0.2f, 2));
    // Slots 0, 1 and 3 are filled, so that removing slot 3 later still leaves enough tracks to
    // match.
    fillSlot (*processor, 3, makeNoise (2, 48000 * 2, 0.3f, 3));
    processor->startAnalysis (loudnessMatchJob);
    ASSERT_EQ (waitForAnalysis (*processor), AnalysisStatus::finished);

    {
        // Held, so that the measurement cannot end before the removal.
        const juce::ScopedLock hold (ProcessorTestAccess::trackStorageLock (*processor));
        processor->requestLoad (2, file);
        ASSERT_TRUE (waitForLoads (*processor));
        ASSERT_TRUE (processor->isRematchPending());
        // Slot 3 is removed while the lock keeps the new measurement from finishing.
        processor->removeTrack (3);
        EXPECT_TRUE (processor->isRematchPending());
        EXPECT_TRUE (processor->matchApplied());
    }

    EXPECT_EQ (waitForAnalysis (*processor), AnalysisStatus::finished);
    EXPECT_TRUE (processor->matchApplied());
    EXPECT_GT (processor->trackGain (2), 0.0f);
    // The removed slot has no gain, and the match goes on with slots 0, 1 and 2.
    EXPECT_EQ (processor->trackGain (3), 0.0f);
}

TEST (TrackLoader, ARateChangeDuringALoadLoadsAtTheNewRate)
{
    const TemporaryFolder folder;
    const auto file = writeNoiseFile (folder, "rate.wav", 2.0, 44100.0);

    auto processor = makePreparedProcessor (48000.0);
    processor->requestLoad (5, file);
    // The rate changes before the load is waited for, so the load began at 48000 Hz.
    processor->prepareToPlay (96000.0, 512);
    ASSERT_TRUE (waitForLoads (*processor));

    ASSERT_TRUE (ProcessorTestAccess::slot (*processor, 5).loaded);
    // 2 s at 96000 Hz gives 192000 frames.
    EXPECT_EQ (ProcessorTestAccess::slot (*processor, 5).playAudio.getNumSamples(), 192000);
}

TEST (TrackLoader, ATrackAtTheHostRateIsHeldOnce)
{
    const TemporaryFolder folder;
    const auto file = writeNoiseFile (folder, "same-rate.wav", 2.0, 48000.0);
    const auto fileAudio = readWav (file);

    auto processor = makePreparedProcessor (48000.0);
    processor->requestLoad (0, file);
    ASSERT_TRUE (waitForLoads (*processor));

    const auto& slot = ProcessorTestAccess::slot (*processor, 0);
    ASSERT_TRUE (slot.loaded);
    // At the host rate, the played samples are the file's own, unconverted.
    EXPECT_TRUE (sameSamples (slot.playAudio, fileAudio));

    // A rate change converts the track; back at the file's rate it is the file's own samples
    // again, decoded anew rather than kept beside the converted copy.
    processor->prepareToPlay (44100.0, 512);
    ASSERT_TRUE (waitForLoads (*processor));
    // 2 s at 44100 Hz gives 88200 frames.
    EXPECT_EQ (slot.playAudio.getNumSamples(), 88200);

    processor->prepareToPlay (48000.0, 512);
    ASSERT_TRUE (waitForLoads (*processor));
    EXPECT_EQ (slot.playAudio.getNumSamples(), 96000);
    EXPECT_TRUE (sameSamples (slot.playAudio, fileAudio));
}

TEST (TrackLoader, ARateChangeConvertsTenTracksInTheBackground)
{
    // Five tracks from files and five without one (converted from the copy that played),
    // long enough that their conversions are still running when the second change comes.
    const TemporaryFolder folder;
    // The host starts at the files' rate of 44100 Hz, so nothing is converted at first.
    auto processor = makePreparedProcessor (44100.0);
    std::vector<juce::AudioBuffer<float>> originals;

    for (int slot = 0; slot < numSlots; ++slot)
    {
        if (slot % 2 == 0)
        {
            // Even slots load from files.
            const auto file = writeNoiseFile (folder, "track" + juce::String (slot) + ".wav", 8.0, 44100.0, slot + 1);
            ASSERT_TRUE (processor->loadTrack (slot, file));
            originals.push_back (readWav (file));
        }
        else
        {
            // Odd slots get buffers through fillSlot with no file behind them, so their conversion
            // must start from the audio they were playing.
            originals.push_back (makeNoise (2, 8 * 44100, 0.3f, slot + 1));
            fillSlot (*processor, slot, originals.back(), "gone" + juce::String (slot) + ".wav");
        }
    }

    // 4410 frames is 0.1 s at 44100 Hz.
    processor->setTrackOffset (3, 4410);
    // This rate change starts a conversion for every slot.
    processor->prepareToPlay (48000.0, 512);

    // Every lane says its track is being converted, and the slots play silence meanwhile.
    for (int slot = 0; slot < numSlots; ++slot)
    {
        const auto state = processor->getLoadState (slot);
        EXPECT_EQ (state.kind, LoadState::Kind::loading) << slot;
        EXPECT_EQ (state.phase, LoadProgress::Phase::converting) << slot;
        EXPECT_FALSE (ProcessorTestAccess::slot (*processor, slot).loaded) << slot;
    }

    processor->setTargetSlot (1);
    processor->startPlayback();
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    processor->processBlock (block, midi);
    // A target slot that is converting plays silence.
    EXPECT_EQ (block.getMagnitude (0, 512), 0.0f);

    // A second change while they convert: every track ends at the last rate.
    processor->prepareToPlay (96000.0, 512);
    ASSERT_TRUE (waitForLoads (*processor));

    for (int slot = 0; slot < numSlots; ++slot)
    {
        const auto& track = ProcessorTestAccess::slot (*processor, slot);
        ASSERT_TRUE (track.loaded) << slot;
        juce::AudioBuffer<float> expected;
        // The reference is one direct conversion from the 44100 Hz source, so the interrupted pass
        // to 48000 Hz must leave no trace in the samples.
        ASSERT_TRUE (RateConversion::convert (originals[(size_t) slot], 44100.0, 96000.0, expected));
        EXPECT_TRUE (sameSamples (track.playAudio, expected)) << slot;
        EXPECT_GT (track.loudness.load(), -120.0) << slot;
        EXPECT_EQ (processor->getLoadState (slot).kind, LoadState::Kind::idle) << slot;
    }

    // The offset keeps its time: 0.1 s at 96000 Hz is 9600 frames.
    EXPECT_EQ (processor->getTrackOffset (3), 9600);

    // Playback of the converted tracks resumes.
    processor->setTargetSlot (1);
    processor->startPlayback();
    processor->processBlock (block, midi);
    EXPECT_GT (block.getMagnitude (0, 512), 0.0f);
}
