/*
 * Tests that decoding refuses a file before reading any samples when MemoryAdmission reports too
 * little memory. ScopedLimit replaces the figure availableBytes returns for as long as it lives.
 * Each case runs TrackDecoder::decode directly, then a background load through the processor, and
 * then decodes the same file again under a generous limit.
 */
#include "decoding/MemoryAdmission.h"
#include "decoding/TrackDecoder.h"
#include "decoding/LoadFailureText.h"
#include "decoding/LoadProgress.h"
#include "support/AudioFixtures.h"
#include "support/LoadWaiting.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
bool writeFlacFile (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate)
{
    // The writer takes the stream over only when createWriterFor succeeds, so the unique_ptr keeps
    // it until then and deletes it on failure.
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    juce::FlacAudioFormat flac;
    std::unique_ptr<juce::AudioFormatWriter> writer (flac.createWriterFor (stream.get(), rate, (unsigned) audio.getNumChannels(), 16, {}, 0));

    if (writer == nullptr)
        return false;

    // Released only after success, so that only the writer deletes the stream.
    stream.release();
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}
} // namespace

TEST (MemoryAdmission, TheSystemSaysHowMuchMemoryIsAvailable)
{
#if JUCE_LINUX || JUCE_WINDOWS
    // The system's own figure is checked only on Linux and Windows.
    EXPECT_GT (MemoryAdmission::availableBytes(), 0);
#endif

    const MemoryAdmission::ScopedLimit limit (12345);
    EXPECT_EQ (MemoryAdmission::availableBytes(), 12345);
}

TEST (MemoryAdmission, ALoadThatWouldNotFitIsRefusedBeforeItDecodes)
{
    // Uncompressed and compressed files, at the host's rate and converted: with too little
    // memory, nothing is decoded and the lane says why; with enough, the same file loads.
    struct Case
    {
        bool compressed;
        double fileRate;
    };

    // One WAV and one FLAC file are at the host's 48000 Hz, and one of each is at another rate, so
    // both the plain decode and the converting decode meet the limit.
    const Case cases[]{{false, 48000.0}, {false, 44100.0}, {true, 48000.0}, {true, 96000.0}};
    const TemporaryFolder folder;
    auto processor = makePreparedProcessor (48000.0);
    fillSlot (*processor, 1, makeNoise (2, 4800), "kept.wav");
    int index = 0;

    for (const auto& c : cases)
    {
        const auto file = folder.file ("take" + juce::String (index++) + (c.compressed ? ".flac" : ".wav"));
        SCOPED_TRACE (file.getFileName() + " at " + juce::String (c.fileRate));
        const auto audio = makeNoise (2, (int) c.fileRate * 2);
        ASSERT_TRUE (c.compressed ? writeFlacFile (file, audio, c.fileRate) : writeWavFile (file, audio, c.fileRate, 16));

        {
            // One mebibyte, against files of two seconds of stereo noise.
            const MemoryAdmission::ScopedLimit tooLittle (1024 * 1024);
            LoadProgress progress;
            DecodedTrack decoded;
            EXPECT_EQ (TrackDecoder::decode (processor->getFormatManager(), file, 48000.0, decoded, &progress, TrackDecoder::Output::hostRate),
                       LoadFailure::outOfMemory);
            // Progress still at zero shows the refusal came before any decoding step.
            EXPECT_EQ (progress.getProgress(), 0.0f);
            EXPECT_EQ (decoded.audio.getNumSamples(), 0);

            processor->requestLoad (1, file);
            ASSERT_TRUE (waitForLoads (*processor));
            const auto state = processor->getLoadState (1);
            EXPECT_EQ (state.kind, LoadState::Kind::failed);
            EXPECT_EQ (describeLoadFailure (state.failure), "Not enough memory");
            // The refused background load leaves the slot with the track it already held.
            EXPECT_EQ (processor->getTrack (1).name, "kept.wav");
        }

        // A limit of one gibibyte, under which the same file decodes.
        const MemoryAdmission::ScopedLimit plenty ((int64_t) 1 << 30);
        DecodedTrack decoded;
        EXPECT_EQ (TrackDecoder::decode (processor->getFormatManager(), file, 48000.0, decoded, nullptr, TrackDecoder::Output::hostRate),
                   LoadFailure::none);
        EXPECT_GT (decoded.audio.getNumSamples(), 0);
    }
}
