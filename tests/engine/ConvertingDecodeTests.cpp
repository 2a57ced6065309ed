/*
 * Checks that decoding a track straight to the host's rate, step by step, gives exactly the
 * samples of decoding at the file's rate and then converting the whole buffer, across codecs, bit
 * depths, channel counts and rate pairs. A six-channel file keeps its own rate. Samples beyond the
 * finite file range are refused whether or not the decode converts, and a decode whose progress
 * was cancelled beforehand reports cancellation.
 */
#include "EncodedFiles.h"
#include "decoding/FiniteSamples.h"
#include "decoding/RateConversion.h"
#include "decoding/TrackDecoder.h"
#include "decoding/LoadProgress.h"
#include "support/AudioFixtures.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{
/** Decodes at the file's rate and converts the whole file in one go: what a track held
    twice used to be made of. */
juce::AudioBuffer<float> decodedThenConverted (juce::AudioFormatManager& formats, const juce::File& file, double hostRate)
{
    DecodedTrack whole;
    // Called with no output argument, the decode is expected to keep the file's rate, so audioRate
    // equals sampleRate.
    EXPECT_EQ ((int) TrackDecoder::decode (formats, file, hostRate, whole), (int) LoadFailure::none);
    EXPECT_EQ (whole.audioRate, whole.sampleRate);
    juce::AudioBuffer<float> converted;
    // The whole buffer is converted in a single call.
    EXPECT_TRUE (RateConversion::convert (whole.audio, whole.sampleRate, hostRate, converted));
    return converted;
}
} // namespace

TEST (ConvertingDecode, MatchesDecodingWholeThenConverting)
{
    // Lengths of several decode steps and a part, uncompressed (known length, written straight
    // into the track) and compressed (length known at the end, kept in blocks meanwhile), up,
    // down and at rates that need nothing: the same samples as converting the whole file.
    struct Case
    {
        Codec codec;
        int bits;
        int channels;
        double fileRate, hostRate;
    };

    // The last two cases have equal rates, where the decode is expected to copy the samples
    // unchanged.
    const Case cases[]{
        {Codec::wav, 16, 2, 44100.0, 48000.0},
        {Codec::wav, 32, 1, 96000.0, 48000.0},
        {Codec::aiff, 24, 2, 48000.0, 44100.0},
        {Codec::flac, 16, 2, 44100.0, 48000.0},
        {Codec::flac, 24, 1, 192000.0, 44100.0},
        {Codec::ogg, 16, 2, 44100.0, 48000.0},
        {Codec::flac, 16, 2, 48000.0, 48000.0},
        {Codec::wav, 16, 2, 44100.0, 44100.0},
    };

    const TemporaryFolder folder;
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    int index = 0;

    for (const auto& c : cases)
    {
        const auto label = extensionFor (c.codec) + " " + juce::String (c.fileRate) + " -> " + juce::String (c.hostRate);
        // Three whole decode steps plus 12345 frames, so the stream ends partway through a step.
        const auto frames = 3 * TrackDecoder::decodeStep + 12345;
        const auto file = folder.file ("case" + juce::String (index++) + extensionFor (c.codec));
        // index has already been incremented for the file name, so case 0 writes "case0" with
        // noise seed 1.
        ASSERT_TRUE (writeEncodedFile (c.codec, file, makeNoise (c.channels, frames, 0.5f, index), c.fileRate, c.bits)) << label;

        const auto expected = decodedThenConverted (formats, file, c.hostRate);
        DecodedTrack streamed;
        ASSERT_EQ ((int) TrackDecoder::decode (formats, file, c.hostRate, streamed, nullptr, TrackDecoder::Output::hostRate),
                   (int) LoadFailure::none)
            << label;

        // Rates that RateConversion copies unchanged leave the audio at the file's rate; otherwise
        // it comes out at the host's rate.
        const auto converts = ! RateConversion::isCopiedUnchanged (c.fileRate, c.hostRate);
        // sampleRate always reports the file's rate, audioRate the rate of the samples actually
        // held.
        EXPECT_EQ (streamed.sampleRate, c.fileRate) << label;
        EXPECT_EQ (streamed.audioRate, converts ? c.hostRate : c.fileRate) << label;
        ASSERT_EQ (streamed.audio.getNumChannels(), expected.getNumChannels()) << label;
        ASSERT_EQ (streamed.audio.getNumSamples(), expected.getNumSamples()) << label;

        // Exact equality, sample by sample and channel by channel, with no tolerance.
        for (int channel = 0; channel < expected.getNumChannels(); ++channel)
            for (int i = 0; i < expected.getNumSamples(); ++i)
                ASSERT_EQ (streamed.audio.getSample (channel, i), expected.getSample (channel, i)) << label << " " << channel << " " << i;
    }
}

TEST (ConvertingDecode, AFileOfMoreChannelsComesOutAtItsOwnRate)
{
    // It is measured as itself and mixed down before it is converted.
    const TemporaryFolder folder;
    const auto file = folder.file ("surround.wav");
    // Six channels, 4410 frames at 44.1 kHz: a tenth of a second.
    ASSERT_TRUE (writeEncodedFile (Codec::wav, file, makeNoise (6, 4410, 0.5f, 3), 44100.0, 16));

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    DecodedTrack decoded;
    ASSERT_EQ ((int) TrackDecoder::decode (formats, file, 48000.0, decoded, nullptr, TrackDecoder::Output::hostRate), (int) LoadFailure::none);
    // Asked for the host rate, the six-channel file still comes back at 44100 Hz with all six
    // channels and its 4410 frames.
    EXPECT_EQ (decoded.audioRate, 44100.0);
    EXPECT_EQ (decoded.audio.getNumChannels(), 6);
    EXPECT_EQ (decoded.audio.getNumSamples(), 4410);
}

TEST (ConvertingDecode, RefusesSamplesOutOfRangeAtEitherRateAndStopsWhenCancelled)
{
    const TemporaryFolder folder;
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    // Whether a file loads may not depend on the rate it is decoded to: a sample near the
    // float range used to load at the file's rate and overflow in the converter.
    const struct
    {
        const char* what;
        float sample;
        LoadFailure expected;
    } cases[] = {
        { "infinity", std::numeric_limits<float>::infinity(), LoadFailure::invalidSamples },
        { "NaN", std::numeric_limits<float>::quiet_NaN(), LoadFailure::invalidSamples },
        { "near the largest float", 3.0e38f, LoadFailure::invalidSamples },
        { "just past the file range", std::nextafter (FiniteSamples::largestFileSample, 1.0e30f), LoadFailure::invalidSamples },
        { "at the file range's edge", -FiniteSamples::largestFileSample, LoadFailure::none },
    };

    DecodedTrack decoded;

    for (const auto& c : cases)
    {
        // The bad sample goes into channel 1 seven frames into the second decode step, so the
        // check must cover steps past the first.
        auto audio = makeNoise (2, 2 * TrackDecoder::decodeStep, 0.5f, 5);
        audio.setSample (1, TrackDecoder::decodeStep + 7, c.sample);
        const auto file = folder.file ("sample.wav");
        ASSERT_TRUE (writeEncodedFile (Codec::wav, file, audio, 44100.0, 32));

        // Each case is decoded at the file's rate and converted, and must give the same result
        // either way.
        for (const auto output : {TrackDecoder::Output::fileRate, TrackDecoder::Output::hostRate})
        {
            SCOPED_TRACE (std::string (c.what) + (output == TrackDecoder::Output::hostRate ? ", converted" : ", at its own rate"));
            EXPECT_EQ ((int) TrackDecoder::decode (formats, file, 48000.0, decoded, nullptr, output), (int) c.expected);

            if (c.expected == LoadFailure::none)
            {
                // A decode that succeeds must hold finite samples only.
                EXPECT_TRUE (FiniteSamples::allFinite (decoded.audio));
            }
        }
    }

    for (const auto codec : {Codec::wav, Codec::flac})
    {
        const auto file = folder.file ("fine" + extensionFor (codec));
        ASSERT_TRUE (writeEncodedFile (codec, file, makeNoise (2, 2 * TrackDecoder::decodeStep), 44100.0, 16));
        LoadProgress progress;
        // Cancelled before the decode starts, so the decode must report cancellation rather than
        // finish.
        progress.cancel();
        EXPECT_EQ ((int) TrackDecoder::decode (formats, file, 48000.0, decoded, &progress, TrackDecoder::Output::hostRate),
                   (int) LoadFailure::cancelled)
            << extensionFor (codec);
    }
}
