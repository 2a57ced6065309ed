#include "support/AudioFixtures.h"
#include "support/ProcessorTestAccess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr float amplitude = 0.5f;

// Sines of whole periods (128 and 192 samples), so that neither track's own end is a step
// and every step larger than a sine's own comes from the transport.
constexpr int longLength = 48000;
constexpr int shortLength = 12864;

/** Where the long track's sine stands at its crest and at its trough: an unfaded start, stop
    or jump there is a step of half or all of the sine's height. The later crest lies past the
    short track's end. */
constexpr int64_t crest = 4128;
constexpr int64_t trough = 20192;
constexpr int64_t laterCrest = crest + 128 * 128;

/** What the host plays, one block after another, with every sample kept in order. */
struct Listener
{
    QuenlarAudioProcessor& processor;
    int blockSize;
    std::vector<float> heard;
    std::vector<float> right;

    /** Renders at least `samples` more, in whole blocks; returns how many it rendered. */
    int64_t listen (int64_t samples)
    {
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        int64_t rendered = 0;

        while (rendered < samples)
        {
            processor.processBlock (block, midi);
            heard.insert (heard.end(), block.getReadPointer (0), block.getReadPointer (0) + blockSize);
            right.insert (right.end(), block.getReadPointer (1), block.getReadPointer (1) + blockSize);
            rendered += blockSize;
        }

        return rendered;
    }

    /** Plays from a position for whole blocks that end exactly at `until`. */
    void playUpTo (int64_t until, int blocks)
    {
        processor.setCuePosition (until - (int64_t) blocks * blockSize);
        processor.startPlayback();
        listen ((int64_t) blocks * blockSize);
        ASSERT_EQ (processor.position(), until);
    }

    float last() const { return heard.back(); }
};

float largestStep (const std::vector<float>& samples)
{
    // The host's silence before the first block counts: a start that steps from it clicks.
    float largest = samples.empty() ? 0.0f : std::abs (samples.front());

    for (size_t k = 1; k < samples.size(); ++k)
        largest = std::max (largest, std::abs (samples[k] - samples[k - 1]));

    return largest;
}

float largestStep (const juce::AudioBuffer<float>& audio)
{
    const auto* samples = audio.getReadPointer (0);
    return largestStep (std::vector<float> (samples, samples + audio.getNumSamples()));
}

struct TransportCase
{
    const char* action;
    std::function<void (Listener&)> perform;
};
} // namespace

TEST (TransportFade, NoTransportActionStepsFurtherThanTheMusicAndItsFade)
{
    const auto longTrack = makeSine (2, longLength, rate, 375.0, amplitude);
    const auto shortTrack = makeSine (2, shortLength, rate, 250.0, amplitude);
    const auto at = [&longTrack] (int64_t p)
    { return longTrack.getSample (0, (int) p); };

    const std::vector<TransportCase> cases{
        {"start mid-music", [&] (Listener& listener)
         {
             listener.processor.setCuePosition (crest);
             listener.processor.startPlayback();
             const auto rendered = listener.listen (4096);

             // Past the fade the music plays untouched, from where it started.
             EXPECT_TRUE (listener.processor.playing());
             EXPECT_EQ (listener.processor.position(), crest + rendered);
             EXPECT_EQ (listener.heard[2000], at (crest + 2000));
         }},
        {"stop", [&] (Listener& listener)
         {
             listener.playUpTo (crest, 8);
             listener.processor.stopPlayback();
             const auto before = listener.heard.size();
             listener.listen (2048);

             // It fades out past the stop, then is silent, and the transport stays where it stopped.
             EXPECT_FALSE (listener.processor.playing());
             EXPECT_EQ (listener.processor.position(), crest);
             EXPECT_NE (listener.heard[before], 0.0f);
             EXPECT_EQ (listener.heard[before + 300], 0.0f);
             EXPECT_EQ (listener.last(), 0.0f);
         }},
        {"seek during playback", [&] (Listener& listener)
         {
             listener.playUpTo (crest, 8);
             listener.processor.setCuePosition (trough);
             const auto rendered = listener.listen (4096);

             // The timeline ran on from the new place while the old one faded out.
             EXPECT_TRUE (listener.processor.playing());
             EXPECT_EQ (listener.processor.position(), trough + rendered);
             EXPECT_EQ (listener.last(), at (trough + rendered - 1));
         }},
        {"seeks faster than the fade", [&] (Listener& listener)
         {
             listener.playUpTo (crest, 8);
             listener.processor.setCuePosition (trough);
             listener.listen (64);
             listener.processor.setCuePosition (crest + 12800);
             listener.listen (64);
             listener.processor.setCuePosition (trough);
             const auto rendered = listener.listen (4096);

             EXPECT_TRUE (listener.processor.playing());
             EXPECT_EQ (listener.last(), at (listener.processor.position() - 1));
             EXPECT_GE (listener.processor.position(), trough + rendered);
         }},
        {"play again while the stop fades out", [&] (Listener& listener)
         {
             listener.playUpTo (crest, 8);
             listener.processor.stopPlayback();
             listener.listen (64);
             listener.processor.setCuePosition (trough);
             listener.processor.startPlayback();
             const auto rendered = listener.listen (4096);

             EXPECT_TRUE (listener.processor.playing());
             EXPECT_EQ (listener.processor.position(), trough + rendered);
             EXPECT_EQ (listener.last(), at (trough + rendered - 1));
         }},
        {"selecting a shorter track past its end", [&] (Listener& listener)
         {
             listener.playUpTo (laterCrest, 8);
             listener.processor.setTargetSlot (1);
             const auto silent = listener.listen (2048);

             // Only the sound changes: the short track is silent there, the timeline runs on
             // and the start marker stays.
             EXPECT_TRUE (listener.processor.playing());
             EXPECT_EQ (listener.processor.position(), laterCrest + silent);
             EXPECT_EQ (listener.last(), 0.0f);
             EXPECT_EQ (listener.processor.getStartPosition(), laterCrest - 8 * listener.blockSize);

             // Selecting the long track again brings it back where the timeline has come to.
             listener.processor.setTargetSlot (0);
             const auto back = listener.listen (2048);
             EXPECT_TRUE (listener.processor.playing());
             EXPECT_EQ (listener.last(), at (laterCrest + silent + back - 1));
         }},
        {"the selected track ends while a longer one plays on", [&] (Listener& listener)
         {
             listener.processor.selectWithoutCrossfade (1);
             const auto cue = (int64_t) shortLength - 2048;
             listener.processor.setCuePosition (cue);
             listener.processor.startPlayback();
             const auto rendered = listener.listen (4096);

             EXPECT_TRUE (listener.processor.playing());
             EXPECT_EQ (listener.processor.position(), cue + rendered);
             EXPECT_EQ (listener.last(), 0.0f);

             // The long track still sounds when selected, and playback stops at its end.
             listener.processor.setTargetSlot (0);
             const auto more = listener.listen (2048);
             EXPECT_EQ (listener.last(), at (cue + rendered + more - 1));

             listener.listen (longLength);
             EXPECT_FALSE (listener.processor.playing());
             EXPECT_EQ (listener.processor.position(), cue);
             EXPECT_EQ (listener.last(), 0.0f);
         }},
    };

    for (const auto& c : cases)
    {
        for (const auto blockSize : {64, 441, 512})
        {
            SCOPED_TRACE (juce::String (c.action) + ", blocks of " + juce::String (blockSize));
            auto processor = makePreparedProcessor (rate);
            fillSlot (*processor, 0, longTrack);
            fillSlot (*processor, 1, shortTrack);
            processor->selectWithoutCrossfade (0);

            const auto fade = TransportRamp::lengthFor (rate);
            ASSERT_EQ (fade, 240) << "5 ms at 48 kHz";

            // A fade moves each sample by at most its share of the level, and a crossfade
            // between the tracks by its share of their difference, on top of the music's own.
            const auto musicStep = std::max (largestStep (longTrack), largestStep (shortTrack));
            const auto bound = musicStep + amplitude / (float) fade + 2.0f * amplitude / (float) ProcessorTestAccess::fadeLength (*processor) + 1.0e-6f;

            // Unfaded, starting or stopping at a crest, or jumping from it to a trough, would
            // step far beyond that.
            ASSERT_GT (at (crest), 5.0f * bound);
            ASSERT_GT (at (laterCrest), 5.0f * bound);
            ASSERT_GT (at (crest) - at (trough), 10.0f * bound);

            Listener listener{*processor, blockSize, {}, {}};
            c.perform (listener);

            EXPECT_LE (largestStep (listener.heard), bound);
            EXPECT_EQ (listener.heard, listener.right);
        }
    }
}

TEST (TransportFade, RisesAndFallsOneShareOfTheFadeASample)
{
    // A constant track shows the level itself: 1/240, 2/240, ... up, and back down at a stop.
    auto processor = makePreparedProcessor (rate);
    juce::AudioBuffer<float> ones (1, 48000);
    juce::FloatVectorOperations::fill (ones.getWritePointer (0), 1.0f, 48000);
    fillSlot (*processor, 0, ones);
    processor->selectWithoutCrossfade (0);
    processor->setCuePosition (10000);
    processor->startPlayback();

    Listener listener{*processor, 512, {}, {}};
    listener.listen (512);
    processor->stopPlayback();
    listener.listen (512);

    for (int i = 0; i < 240; ++i)
        ASSERT_FLOAT_EQ (listener.heard[(size_t) i], (float) (i + 1) / 240.0f) << i;

    for (int i = 240; i < 512; ++i)
        ASSERT_EQ (listener.heard[(size_t) i], 1.0f) << i;

    for (int i = 0; i < 240; ++i)
        ASSERT_FLOAT_EQ (listener.heard[(size_t) (512 + i)], (float) (240 - i) / 240.0f) << i;

    for (int i = 752; i < 1024; ++i)
        ASSERT_EQ (listener.heard[(size_t) i], 0.0f) << i;
}
