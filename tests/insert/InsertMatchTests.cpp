// Live measurement and the match, against the instrument's measurement of the same audio
// written to files and read back.
#include "InsertRig.h"

#include "analysis/Loudness.h"
#include "analysis/MatchGains.h"
#include "analysis/TruePeak.h"
#include "insertgroup/LiveLoudness.h"
#include "insertgroup/LiveTruePeak.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
/** The buffer written as a 32-bit float WAV file and read back, as a file track is. */
juce::AudioBuffer<float> throughWavFile (const juce::AudioBuffer<float>& audio, const juce::File& file, double rate)
{
    juce::WavAudioFormat wav;

    {
        std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), rate, 2, 32, {}, 0));
        EXPECT_NE (writer, nullptr);

        if (writer == nullptr)
            return {};

        stream.release();
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }

    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    juce::AudioBuffer<float> read (2, (int) reader->lengthInSamples);
    reader->read (&read, 0, read.getNumSamples(), 0, true, true);
    return read;
}

/** Fades the last 20 ms out, so that the peak is not in the samples whose reconstruction
    needs samples after the end. */
juce::AudioBuffer<float> withFadedEnd (juce::AudioBuffer<float> audio)
{
    const auto fade = 960;

    for (int c = 0; c < 2; ++c)
        audio.applyGainRamp (c, audio.getNumSamples() - fade, fade, 1.0f, 0.0f);

    return audio;
}
} // namespace

TEST (InsertMatch, LiveLoudnessAndTruePeakEqualTheFileMeasurement)
{
    struct Case
    {
        const char* name;
        double rate;
        juce::AudioBuffer<float> audio;
    };

    // Noise with a quiet section that the relative gate drops and one below the absolute
    // gate; a sine a quarter of the rate with its peaks between the samples.
    std::vector<Case> cases;
    cases.push_back ({"gated noise 48 kHz", 48000.0, withFadedEnd (steppedNoise ({-12.0, -35.0, -80.0, -18.0, -15.0}, 48000, 5))});
    cases.push_back ({"gated noise 44.1 kHz", 44100.0, withFadedEnd (steppedNoise ({-20.0, -9.0, -40.0}, 44100, 6))});
    cases.push_back ({"sine between samples", 48000.0, withFadedEnd (stereoSine (12000.0, -1.0, 96000))});

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LiveLoudness loudness;
        LiveTruePeak peak;
        loudness.prepare (c.rate);
        peak.prepare (c.rate);

        for (int start = 0; start < c.audio.getNumSamples(); start += 333)
        {
            const auto n = std::min (333, c.audio.getNumSamples() - start);
            loudness.process (c.audio.getReadPointer (0, start), c.audio.getReadPointer (1, start), n);
            peak.process (c.audio.getReadPointer (0, start), c.audio.getReadPointer (1, start), n);
        }

        EXPECT_NEAR (loudness.integrated(), measureLoudness (c.audio, c.rate).integrated, 0.01);
        EXPECT_NEAR (peak.peakDb(), measureTruePeak (c.audio, c.rate), 0.01);
    }
}

TEST (InsertMatch, MatchGainsFromWhatPlayedEqualThoseOfTheSameAudioAsFiles)
{
    const TemporaryFolder folder;
    InsertRig rig (3, 0, {512, 480, 1000});
    const std::vector<juce::AudioBuffer<float>> inputs{
        withFadedEnd (steppedNoise ({-14.0, -30.0, -16.0}, 64000, 1)),
        withFadedEnd (stereoSine (997.0, -20.0, 192000)),
        withFadedEnd (steppedNoise ({-6.0, -8.0, -7.0}, 64000, 2)),
    };

    rig.run (inputs);
    ASSERT_TRUE (rig.group().matchLoudness());

    std::array<TrackSlot, numSlots> slots;

    for (size_t i = 0; i < inputs.size(); ++i)
    {
        const auto file = throughWavFile (inputs[i], folder.file ("track" + juce::String ((int) i) + ".wav"), InsertRig::rate);
        auto& slot = slots[(size_t) rig.member ((int) i)];
        slot.loaded = true;
        slot.loudness = measureLoudness (file, InsertRig::rate).integrated;
        slot.truePeak = measureTruePeak (file, InsertRig::rate);
    }

    const auto fileGains = computeMatchGains (slots);
    ASSERT_TRUE (fileGains.matched);

    const auto rows = rig.group().rows();
    ASSERT_EQ (rows.size(), 3u);

    for (const auto& row : rows)
    {
        const auto& slot = slots[(size_t) row.member];
        EXPECT_NEAR (row.loudness, slot.loudness.load(), 0.01) << row.name;
        EXPECT_NEAR (row.truePeak, slot.truePeak.load(), 0.01) << row.name;
        EXPECT_NEAR (row.gainDb, slot.matchGainDb.load(), 0.01) << row.name;
        EXPECT_NEAR (row.seconds, 3.7, 0.4) << row.name;
    }

    // The matched gains reach the audio: the quietest one's gain applies to what it passes.
    EXPECT_NEAR (rig.group().gainOf (rig.member (0)), (float) std::pow (10.0, slots[(size_t) rig.member (0)].matchGainDb / 20.0), 1.0e-3f);
}

TEST (InsertMatch, NothingIsMatchedBeforeTwoInsertsHaveSound)
{
    InsertRig rig (2, 0, {512});
    juce::AudioBuffer<float> silence (2, 48000);
    silence.clear();
    rig.run ({stereoSine (440.0, -10.0, 48000), silence});

    EXPECT_FALSE (rig.group().matchLoudness());
    EXPECT_EQ (rig.group().gainDbOf (rig.member (0)), 0.0);
}

TEST (InsertMatch, MeasuringAgainForgetsWhatPlayed)
{
    InsertRig rig (2, 0, {512});
    const auto loud = stereoSine (440.0, -3.0, 48000);
    rig.run ({loud, loud});
    EXPECT_GT (rig.group().rows()[0].loudness, -10.0);

    rig.group().measureAgain();
    rig.run ({stereoSine (440.0, -30.0, 48000), stereoSine (440.0, -30.0, 48000)});
    EXPECT_NEAR (rig.group().rows()[0].loudness, measureLoudness (stereoSine (440.0, -30.0, 48000), 48000.0).integrated, 0.01);
}
