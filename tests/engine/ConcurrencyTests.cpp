#include "support/AudioFixtures.h"
#include "support/ProcessorTestAccess.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

namespace
{
juce::AudioBuffer<float> constantTrack (int channels, int samples, float left, float right)
{
    juce::AudioBuffer<float> audio (channels, samples);
    juce::FloatVectorOperations::fill (audio.getWritePointer (0), left, samples);

    if (channels > 1)
        juce::FloatVectorOperations::fill (audio.getWritePointer (1), right, samples);

    return audio;
}

/** Renders blocks continuously, as a host's audio thread does, and checks every sample it
    gets against what the loaded tracks can produce. */
class AudioThread
{
public:
    explicit AudioThread (QuenlarAudioProcessor& processorToUse)
        : processor (processorToUse)
        , thread ([this]
                  { run(); })
    {
    }

    ~AudioThread()
    {
        stop();
    }

    void stop()
    {
        keepRunning.store (false);

        if (thread.joinable())
            thread.join();
    }

    std::atomic<int> audibleBlocks{0};
    std::atomic<int> blocks{0};
    std::atomic<int> wrongSamples{0};
    std::atomic<int> positionsOutOfRange{0};

    /** The largest position a block may leave behind; the tracks do not change under it, so
        it is given rather than asked of the processor, whose slots may be changing. */
    std::atomic<int64_t> positionLimit{std::numeric_limits<int64_t>::max()};

private:
    /** Track A plays 0.25 left and -0.25 right, track B 0.5 on both sides, each times its
        gains (which the analysis may change at any time), so the two sides of a sample are
        equal or opposite, and finite. Anything else was read from audio that was not there. */
    static bool isExpected (float left, float right)
    {
        return std::isfinite (left) && std::abs (left) <= 16.0f && (juce::exactlyEqual (right, left) || juce::exactlyEqual (right, -left));
    }

    void run()
    {
        juce::AudioBuffer<float> block (2, 256);
        juce::MidiBuffer midi;

        while (keepRunning.load())
        {
            processor.processBlock (block, midi);
            auto audible = false;

            for (int i = 0; i < block.getNumSamples(); ++i)
            {
                const auto left = block.getSample (0, i);
                const auto right = block.getSample (1, i);
                audible = audible || !juce::exactlyEqual (left, 0.0f);

                if (!isExpected (left, right))
                    wrongSamples.fetch_add (1);
            }

            const auto position = processor.position();

            if (position < 0 || position > positionLimit.load())
                positionsOutOfRange.fetch_add (1);

            blocks.fetch_add (1);

            if (audible)
                audibleBlocks.fetch_add (1);

            std::this_thread::yield();
        }
    }

    QuenlarAudioProcessor& processor;
    std::atomic<bool> keepRunning{true};
    std::thread thread;
};

/** Waits until the audio thread has rendered something audible after `before` audible
    blocks. Guards against a hang; it measures nothing. */
bool waitForAudibleBlock (const AudioThread& audio, int before)
{
    const auto giveUp = juce::Time::getMillisecondCounter() + 20000;

    while (audio.audibleBlocks.load() <= before)
    {
        if (juce::Time::getMillisecondCounter() > giveUp)
            return false;

        std::this_thread::yield();
    }

    return true;
}
} // namespace

TEST (Concurrency, RenderingGoesOnWhileTracksComeAndGo)
{
    const TemporaryFolder folder;
    const auto trackA = folder.file ("a.wav");
    const auto trackB = folder.file ("b.wav");
    ASSERT_TRUE (writeWavFile (trackA, constantTrack (2, 24000, 0.25f, -0.25f), 48000.0));
    ASSERT_TRUE (writeWavFile (trackB, constantTrack (1, 20000, 0.5f, 0.5f), 48000.0));

    auto processor = makePreparedProcessor (48000.0);
    ASSERT_TRUE (processor->loadTrack (0, trackA));
    processor->startPlayback();

    AudioThread audio (*processor);

    for (int round = 0; round < 12; ++round)
    {
        // The selection stays on slot 0, so no crossfade mixes two tracks' values.
        ASSERT_TRUE (processor->loadTrack (0, round % 2 == 0 ? trackB : trackA));
        ASSERT_TRUE (processor->loadTrack (1 + round % 3, trackA));
        processor->startAnalysis (0);

        const auto before = audio.audibleBlocks.load();
        processor->startPlayback();
        ASSERT_TRUE (waitForAudibleBlock (audio, before)) << "round " << round;

        processor->setCuePosition (round * 1000);
        processor->removeTrack (1 + round % 3);
        processor->removeTrack (0);

        const auto silentBefore = audio.blocks.load();
        processor->startPlayback();
        EXPECT_FALSE (processor->playing());

        while (audio.blocks.load() < silentBefore + 2)
            std::this_thread::yield();
    }

    processor->stopAnalysis();
    audio.stop();

    EXPECT_EQ (audio.wrongSamples.load(), 0);
    EXPECT_GE (audio.audibleBlocks.load(), 12);
}

TEST (Concurrency, TheLoopChangesWhileRenderingGoesOn)
{
    auto processor = makePreparedProcessor (48000.0);
    fillSlot (*processor, 0, constantTrack (2, 24000, 0.25f, -0.25f));
    processor->startPlayback();

    AudioThread audio (*processor);
    audio.positionLimit.store (24000);

    // Regions that overlap and that lie apart, so that a half-written pair would make a loop
    // that none of them is; the audio thread must only ever see whole ones.
    const std::pair<int64_t, int64_t> regions[] = {{1000, 5000}, {20000, 23000}, {3000, 21000}, {0, 800}};

    for (int round = 0; round < 400; ++round)
    {
        const auto& [start, end] = regions[round % 4];
        ASSERT_TRUE (processor->setLoopRegion (start, end));

        if (round % 7 == 0)
            processor->clearLoopRegion();

        if (! processor->playing())
            processor->startPlayback();

        const auto before = audio.blocks.load();

        while (audio.blocks.load() < before + 1)
            std::this_thread::yield();
    }

    audio.stop();

    EXPECT_EQ (audio.wrongSamples.load(), 0);
    EXPECT_EQ (audio.positionsOutOfRange.load(), 0);
    EXPECT_GE (audio.blocks.load(), 400);
}

TEST (Concurrency, SummariesReadDuringPlaybackSilenceNoBlock)
{
    // The rows of a test round, the aligner and an install read summaries while the audio
    // thread renders; a reader that held the audio lock would cost the blocks it overlapped.
    constexpr int blockSize = 64;
    constexpr int trackLength = 48000;
    auto processor = makePreparedProcessor (48000.0);
    fillSlot (*processor, 0, constantTrack (2, trackLength, 0.25f, -0.25f));
    fillSlot (*processor, 1, constantTrack (1, 1000, 0.5f, 0.5f));
    processor->selectWithoutCrossfade (0);
    processor->startPlayback();

    std::atomic<bool> keepReading{true};
    std::atomic<int> reads{0};
    std::vector<std::thread> readers;

    for (int r = 0; r < 2; ++r)
        readers.emplace_back ([&]
                              {
                                  while (keepReading.load())
                                  {
                                      const auto summary = processor->getTrackSummary (reads.load() % 2);
                                      reads.fetch_add (summary.loaded ? 1 : 0);
                                  } });

    while (reads.load() < 10)
        std::this_thread::yield();

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    int blocks = 0, silentBlocks = 0;
    const auto end = juce::Time::getMillisecondCounter() + 300;

    while (juce::Time::getMillisecondCounter() < end)
    {
        // Back to the start before the track ends, so that every block has music to play;
        // the jump fades out where it leaves, so it leaves room for that fade.
        if (processor->position() > trackLength - 2 * blockSize - TransportRamp::lengthFor (48000.0))
            ProcessorTestAccess::setPosition (*processor, 0);

        processor->processBlock (block, midi);
        ++blocks;

        if (juce::exactlyEqual (block.getMagnitude (0, 0, blockSize), 0.0f))
            ++silentBlocks;
    }

    const auto readsDuringPlayback = reads.load();
    keepReading.store (false);

    for (auto& reader : readers)
        reader.join();

    EXPECT_GT (readsDuringPlayback, 10);
    EXPECT_GT (blocks, 100);
    EXPECT_EQ (silentBlocks, 0) << "of " << blocks << " blocks";
}
