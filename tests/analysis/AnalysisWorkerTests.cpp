#include "analysis/AnalysisStatus.h"
#include "engine/AnalysisWorker.h"
#include "analysis/Loudness.h"
#include "analysis/MatchGains.h"
#include "analysis/TruePeak.h"
#include "support/AudioFixtures.h"
#include "support/LoadWaiting.h"
#include "support/ProcessorTestAccess.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
constexpr double rate = 48000.0;

/** Loads slots 0 and 2 with noise at different levels (slot 1 stays empty). */
void loadTwoTracks (QuenlarAudioProcessor& processor, int seconds = 2)
{
    fillSlot (processor, 0, makeNoise (2, seconds * (int) rate, 0.5f, 1), "loud.wav");
    fillSlot (processor, 2, makeNoise (1, seconds * (int) rate, 0.1f, 2), "quiet.wav");
}

/** Waits for the worker to return from its job; generous, because sanitizer builds are slow. */
void finishJob (QuenlarAudioProcessor& processor)
{
    ASSERT_NE (ProcessorTestAccess::analysisWorker (processor), nullptr);
    ASSERT_TRUE (ProcessorTestAccess::analysisWorker (processor)->waitForThreadToExit (120000));
}

/** The threads of this process that carry the worker's name. */
int countAnalysisThreads()
{
    int count = 0;

    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        if (task.getChildFile ("comm").loadFileAsString().trim() == "QNL Analysis")
            ++count;

    return count;
}

/** Waits until the number of worker threads settles at the wanted one (a thread that has
    finished its job takes a moment to disappear from the system's list). */
int settledAnalysisThreads (int wanted)
{
    for (int attempt = 0; attempt < 10000 && countAnalysisThreads() != wanted; ++attempt)
        juce::Thread::sleep (1);

    return countAnalysisThreads();
}

std::array<float, numSlots> currentGains (const QuenlarAudioProcessor& processor)
{
    std::array<float, numSlots> gains{};

    for (size_t i = 0; i < gains.size(); ++i)
        gains[i] = processor.trackGain ((int) i);

    return gains;
}
} // namespace

TEST (AnalysisWorker, MeasuresEveryTrackAndPublishesTheMatch)
{
    auto processor = makePreparedProcessor (rate);
    loadTwoTracks (*processor);

    {
        // Holding the lock keeps the worker from measuring, so the running state is seen.
        const juce::ScopedLock lock (ProcessorTestAccess::audioLock (*processor));
        processor->startAnalysis (0);
        EXPECT_EQ (processor->analysisStatus(), AnalysisStatus::running);
        EXPECT_EQ (analysisStatusText (processor->analysisStatus(), processor->matchedLoudness()), "Analyzing");
        EXPECT_FALSE (processor->matchReady());
    }

    finishJob (*processor);

    EXPECT_EQ (processor->analysisStatus(), AnalysisStatus::finished);
    EXPECT_TRUE (processor->matchReady());
    EXPECT_TRUE (processor->matchApplied());

    // The published figures are those of the pure functions on the same tracks.
    std::array<TrackSlot, numSlots> expected;

    for (size_t i = 0; i < expected.size(); ++i)
    {
        const auto& slot = ProcessorTestAccess::slot (*processor, (int) i);
        expected[i].loaded = slot.loaded;

        if (slot.loaded)
        {
            expected[i].loudness = measureIntegratedLoudness (slot.playAudio, rate);
            expected[i].truePeak = measureTruePeak (slot.playAudio, rate);
            EXPECT_EQ (slot.loudness, expected[i].loudness);
            EXPECT_EQ (slot.truePeak, expected[i].truePeak);
        }
    }

    const auto gains = computeMatchGains (expected);
    EXPECT_EQ (currentGains (*processor), gains.trackGains);
    EXPECT_EQ (processor->trackGain (1), 0.0f);
    EXPECT_EQ (processor->outputGain(), gains.outputGain);
    EXPECT_EQ (processor->outputGainCeiling(), gains.outputGain);
    EXPECT_EQ (processor->matchMakeupGain(), gains.outputGain);
    EXPECT_EQ (processor->matchedLoudness(), gains.matchedLoudness);
    EXPECT_EQ (analysisStatusText (AnalysisStatus::finished, processor->matchedLoudness()),
               "Matched " + juce::String (gains.matchedLoudness, 2) + " LUFS");
}

TEST (AnalysisWorker, MatchTogglesOffAndBackOnWithoutMeasuringAgain)
{
    auto processor = makePreparedProcessor (rate);
    loadTwoTracks (*processor);
    processor->startAnalysis (0);
    finishJob (*processor);
    const auto matched = currentGains (*processor);
    const auto* finishedWorker = ProcessorTestAccess::analysisWorker (*processor);

    // Second press: unity gains for loaded slots, the finished match kept.
    processor->resetGains();
    EXPECT_EQ (currentGains (*processor), (std::array<float, 10>{1.0f, 0.0f, 1.0f, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ (processor->outputGain(), 1.0f);
    EXPECT_EQ (processor->outputGainCeiling(), 1.0f);
    EXPECT_FALSE (processor->matchApplied());
    EXPECT_TRUE (processor->matchReady());
    EXPECT_EQ (processor->analysisStatus(), AnalysisStatus::finished);

    // Third press: the same gains again, from the stored result.
    processor->applyMatch();
    EXPECT_EQ (currentGains (*processor), matched);
    EXPECT_TRUE (processor->matchApplied());
    EXPECT_EQ (processor->analysisStatus(), AnalysisStatus::finished);
    EXPECT_EQ (ProcessorTestAccess::analysisWorker (*processor), finishedWorker);
    EXPECT_FALSE (ProcessorTestAccess::analysisWorker (*processor)->isThreadRunning());
}

TEST (AnalysisWorker, RefusesWithFewerThanTwoTracksAndLeavesPlaybackAlone)
{
    auto processor = makePreparedProcessor (rate);
    fillSlot (*processor, 0, makeNoise (2, 48000));
    processor->startPlayback();

    processor->startAnalysis (0);

    EXPECT_EQ (processor->analysisStatus(), AnalysisStatus::refused);
    EXPECT_EQ (analysisStatusText (AnalysisStatus::refused, processor->matchedLoudness()), "Need 2 files");
    EXPECT_TRUE (processor->playing());
    EXPECT_EQ (ProcessorTestAccess::analysisWorker (*processor), nullptr);
}

TEST (AnalysisWorker, StartingStopsPlayback)
{
    auto processor = makePreparedProcessor (rate);
    loadTwoTracks (*processor);
    processor->startPlayback();
    ASSERT_TRUE (processor->playing());

    processor->startAnalysis (0);

    EXPECT_FALSE (processor->playing());
    finishJob (*processor);
}

TEST (AnalysisWorker, RestartWhileRunningLeavesOneWorker)
{
    auto processor = makePreparedProcessor (rate);
    loadTwoTracks (*processor);

    {
        // Both workers wait for the lock: the first must be stopped and gone before the
        // second exists.
        const juce::ScopedLock lock (ProcessorTestAccess::audioLock (*processor));
        processor->startAnalysis (0);
        processor->startAnalysis (0);

        EXPECT_EQ (settledAnalysisThreads (1), 1);
        EXPECT_EQ (processor->analysisStatus(), AnalysisStatus::running);
    }

    finishJob (*processor);
    EXPECT_EQ (processor->analysisStatus(), AnalysisStatus::finished);
    EXPECT_EQ (settledAnalysisThreads (0), 0);
}

TEST (AnalysisWorker, DestroyingTheProcessorWhileMeasuringJoinsTheWorker)
{
    {
        auto processor = makePreparedProcessor (rate);
        loadTwoTracks (*processor, 20);
        processor->startAnalysis (0);
    }

    EXPECT_EQ (settledAnalysisThreads (0), 0);
}

TEST (AnalysisWorker, RemovingATrackDuringAJobCancelsIt)
{
    auto processor = makePreparedProcessor (rate);
    loadTwoTracks (*processor, 20);
    fillSlot (*processor, 5, makeNoise (2, 20 * (int) rate, 0.3f, 5));
    processor->startAnalysis (0);

    processor->removeTrack (2);

    EXPECT_EQ (ProcessorTestAccess::analysisWorker (*processor), nullptr);
    EXPECT_EQ (processor->analysisStatus(), AnalysisStatus::idle);
    EXPECT_FALSE (processor->matchReady());
    EXPECT_FALSE (ProcessorTestAccess::slot (*processor, 2).loaded);

    // The next press measures the remaining tracks from scratch.
    processor->startAnalysis (0);
    finishJob (*processor);
    EXPECT_EQ (processor->analysisStatus(), AnalysisStatus::finished);
    EXPECT_EQ (processor->trackGain (2), 0.0f);
    EXPECT_EQ (ProcessorTestAccess::slot (*processor, 5).loudness, measureIntegratedLoudness (ProcessorTestAccess::slot (*processor, 5).playAudio, rate));
}

TEST (AnalysisWorker, ReplacingASlotUnderTheLockDuringAJobIsSafe)
{
    // Replacing audio the way loading does, under audioLock, while the job runs: the job
    // measures either the old or the new audio, never a buffer being changed.
    auto processor = makePreparedProcessor (rate);
    loadTwoTracks (*processor, 5);
    processor->startAnalysis (0);

    const auto replacement = makeNoise (2, 3 * (int) rate, 0.25f, 9);
    fillSlot (*processor, 2, replacement, "replacement.wav");
    fillSlot (*processor, 0, replacement, "replacement.wav");

    finishJob (*processor);
    EXPECT_EQ (processor->analysisStatus(), AnalysisStatus::finished);
    EXPECT_EQ (ProcessorTestAccess::slot (*processor, 0).playAudio.getNumSamples(), replacement.getNumSamples());
}

namespace
{
/** After a rate change and any job that may still be running, the processor holds one of two
    states, never a mixture: the match discarded (unity gains, flags off, idle), or a finished
    match whose every figure is that of the pure functions on the tracks at the new rate. */
void expectDiscardedOrMatchedAt (QuenlarAudioProcessor& processor, double newRate)
{
    // A job pressed while the tracks are converted to the new rate waits for them first.
    ASSERT_TRUE (waitForLoads (processor));

    if (ProcessorTestAccess::analysisWorker (processor) != nullptr)
    {
        ASSERT_TRUE (ProcessorTestAccess::analysisWorker (processor)->waitForThreadToExit (120000));
    }

    ASSERT_EQ (processor.getHostSampleRate(), newRate);

    if (processor.analysisStatus() != AnalysisStatus::finished)
    {
        EXPECT_EQ (processor.analysisStatus(), AnalysisStatus::idle);
        EXPECT_FALSE (processor.matchApplied());
        EXPECT_FALSE (processor.matchReady());
        EXPECT_EQ (processor.outputGain(), 1.0f);
        EXPECT_EQ (processor.outputGainCeiling(), 1.0f);

        for (size_t i = 0; i < (size_t) numSlots; ++i)
            EXPECT_EQ (processor.trackGain ((int) i), ProcessorTestAccess::slot (processor, (int) i).loaded ? 1.0f : 0.0f) << i;

        return;
    }

    std::array<TrackSlot, numSlots> expected;

    for (size_t i = 0; i < expected.size(); ++i)
    {
        const auto& slot = ProcessorTestAccess::slot (processor, (int) i);
        expected[i].loaded = slot.loaded;

        if (slot.loaded)
        {
            expected[i].loudness = measureIntegratedLoudness (slot.playAudio, newRate);
            expected[i].truePeak = measureTruePeak (slot.playAudio, newRate);
        }
    }

    const auto gains = computeMatchGains (expected);
    EXPECT_TRUE (processor.matchApplied());
    EXPECT_TRUE (processor.matchReady());
    EXPECT_EQ (currentGains (processor), gains.trackGains);
    EXPECT_EQ (processor.outputGain(), gains.outputGain);
    EXPECT_EQ (processor.matchMakeupGain(), gains.outputGain);
    EXPECT_EQ (processor.matchedLoudness(), gains.matchedLoudness);
}

/** Calls prepareToPlay from a thread of its own, as a host does. */
void changeRateFromHostThread (QuenlarAudioProcessor& processor, double newRate)
{
    std::thread host ([&processor, newRate]
                      { processor.prepareToPlay (newRate, 512); });
    host.join();
}
} // namespace

TEST (AnalysisWorker, ARateChangeDiscardsTheMatchWhereverTheJobIs)
{
    enum class Moment
    {
        justStarted,
        afterTheFirstTrack,
        afterTheJob
    };

    for (const auto moment : {Moment::justStarted, Moment::afterTheFirstTrack, Moment::afterTheJob})
    {
        auto processor = makePreparedProcessor (44100.0);
        fillSlot (*processor, 0, makeNoise (2, 3 * 44100, 0.5f, 1), "loud.wav");
        fillSlot (*processor, 2, makeNoise (1, 3 * 44100, 0.1f, 2), "quiet.wav");
        processor->startAnalysis (0);

        if (moment == Moment::afterTheFirstTrack)
            while (ProcessorTestAccess::slot (*processor, 0).loudness.load() <= TrackSlot::unmeasured && ProcessorTestAccess::analysisWorker (*processor)->isThreadRunning())
                juce::Thread::sleep (1);

        if (moment == Moment::afterTheJob)
            finishJob (*processor);

        changeRateFromHostThread (*processor, 48000.0);

        // Whatever the job had done, it publishes nothing afterwards.
        EXPECT_EQ (ProcessorTestAccess::analysisWorker (*processor), nullptr);
        expectDiscardedOrMatchedAt (*processor, 48000.0);
        EXPECT_EQ (processor->analysisStatus(), AnalysisStatus::idle) << (int) moment;

        // The next press, once the tracks are converted, measures again at the new rate.
        ASSERT_TRUE (waitForLoads (*processor));
        processor->startAnalysis (0);
        finishJob (*processor);
        ASSERT_EQ (processor->analysisStatus(), AnalysisStatus::finished);
        expectDiscardedOrMatchedAt (*processor, 48000.0);
    }
}

TEST (AnalysisWorker, AJobStartedWhileTheHostChangesRateNeverMixesRates)
{
    // The press and the rate change race each other; either order, or the press landing
    // between the worker's stop and the conversion, must end in one of the two clean states.
    const double rates[]{48000.0, 96000.0, 44100.0, 48000.0};
    auto processor = makePreparedProcessor (44100.0);
    fillSlot (*processor, 0, makeNoise (2, 2 * 44100, 0.5f, 1), "loud.wav");
    fillSlot (*processor, 2, makeNoise (1, 2 * 44100, 0.1f, 2), "quiet.wav");

    for (const auto newRate : rates)
    {
        std::thread host ([&processor, newRate]
                          { processor->prepareToPlay (newRate, 512); });
        processor->startAnalysis (0);
        host.join();

        expectDiscardedOrMatchedAt (*processor, newRate);
    }
}
