#include "EncodedFiles.h"
#include "decoding/FiniteSamples.h"
#include "decoding/TrackDecoder.h"
#include "decoding/TrackFormats.h"
#include "support/AudioFixtures.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace
{
/** One encoder frame at the rates used here; lame's delay and padding stay below two. */
constexpr int mp3Frame = 1152;

struct Decoded
{
    LoadFailure failure = LoadFailure::notAudio;
    DecodedTrack track;
};

Decoded decodeAsTracksAre (const juce::File& file)
{
    juce::AudioFormatManager formats;
    TrackFormats::registerAll (formats);
    Decoded result;
    result.failure = TrackDecoder::decode (formats, file, 48000.0, result.track);
    return result;
}

/** The shift of `decoded` against `source` (positive: decoded is late) whose correlation
    over a window in the middle of the source is largest. */
int lagOfBestCorrelation (const juce::AudioBuffer<float>& source, const juce::AudioBuffer<float>& decoded, int channel)
{
    constexpr int window = 8192;
    constexpr int range = 3000;
    const auto start = source.getNumSamples() / 2 - window / 2;
    auto bestLag = 0;
    auto best = -1.0;

    for (int lag = -range; lag <= range; ++lag)
    {
        if (start + lag < 0 || start + lag + window > decoded.getNumSamples())
            continue;

        auto sum = 0.0;

        for (int i = 0; i < window; ++i)
            sum += (double) source.getSample (channel, start + i) * decoded.getSample (channel, start + lag + i);

        if (sum > best)
        {
            best = sum;
            bestLag = lag;
        }
    }

    return bestLag;
}

struct SourceCase
{
    int channels;
    double rate;
    int length;
};

std::string describe (const SourceCase& c)
{
    return std::to_string (c.channels) + "ch " + std::to_string ((int) c.rate) + "Hz " + std::to_string (c.length) + " frames";
}

bool encoderMissing()
{
    return ! findLameEncoder().existsAsFile();
}
} // namespace

// lame delays the audio by its encoder delay plus the decoder's and pads the last frame; the
// info frame it writes states both, so the decoded track is the source, sample for sample.
TEST (Mp3Decoding, LoadsAtItsSourcesLengthAndLinesUpWithIt)
{
    if (encoderMissing())
        GTEST_SKIP() << "lame is not installed, so no MP3 file could be made";

    const SourceCase cases[]{
        {1, 48000.0, 96000},
        {2, 44100.0, 88200},
        {2, 48000.0, 100003},
        {1, 32000.0, 40001},
    };

    const TemporaryFolder folder;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (describe (c));
        const auto source = makeNoise (c.channels, c.length, 0.3f, c.length);
        const auto file = folder.file ("source-" + juce::String (c.length) + ".mp3");
        ASSERT_TRUE (writeMp3File (file, source, c.rate));

        const auto decoded = decodeAsTracksAre (file);
        ASSERT_EQ (decoded.failure, LoadFailure::none);
        EXPECT_EQ (decoded.track.sampleRate, c.rate);
        EXPECT_EQ (decoded.track.audio.getNumChannels(), c.channels);
        EXPECT_EQ (decoded.track.audio.getNumSamples(), c.length);

        for (int channel = 0; channel < c.channels; ++channel)
            EXPECT_LE (std::abs (lagOfBestCorrelation (source, decoded.track.audio, channel)), 2) << channel;
    }
}

// Without an info frame nothing says where the encoded audio starts or ends: the file loads
// with the encoder's delay and padding, so its length is right to within a few frames only.
TEST (Mp3Decoding, LoadsAFileWithoutAnInfoFrame)
{
    if (encoderMissing())
        GTEST_SKIP() << "lame is not installed, so no MP3 file could be made";

    const TemporaryFolder folder;
    const auto source = makeNoise (2, 48000, 0.3f);
    const auto file = folder.file ("bare.mp3");
    ASSERT_TRUE (writeMp3File (file, source, 48000.0, Mp3Header::none));

    const auto decoded = decodeAsTracksAre (file);
    ASSERT_EQ (decoded.failure, LoadFailure::none);
    EXPECT_GE (decoded.track.audio.getNumSamples(), source.getNumSamples());
    EXPECT_LE (decoded.track.audio.getNumSamples(), source.getNumSamples() + 3 * mp3Frame);
    EXPECT_TRUE (FiniteSamples::allFinite (decoded.track.audio));
}

// What the file's bytes hold decides the length, whatever its info frame claims, and damaged
// files are refused or load what they hold.
TEST (Mp3Decoding, DamagedFilesLoadWhatTheyHoldOrAreRefused)
{
    if (encoderMissing())
        GTEST_SKIP() << "lame is not installed, so no MP3 file could be made";

    const TemporaryFolder folder;
    const auto source = makeNoise (2, 96000, 0.3f);
    const auto good = folder.file ("good.mp3");
    ASSERT_TRUE (writeMp3File (good, source, 48000.0));

    juce::MemoryBlock bytes;
    ASSERT_TRUE (good.loadFileAsData (bytes));
    const auto* data = static_cast<const char*> (bytes.getData());

    const auto write = [&folder] (const juce::String& name, const void* content, size_t size)
    {
        const auto file = folder.file (name);
        EXPECT_TRUE (file.replaceWithData (content, size));
        return file;
    };

    // The info frame's frame count, claimed far beyond the frames present.
    juce::MemoryBlock inflated (bytes);
    int tag = 0;
    while (tag < 400 && std::memcmp (data + tag, "Info", 4) != 0)
        ++tag;
    ASSERT_LT (tag, 400);
    ASSERT_NE (data[tag + 7] & 1, 0); // the frame count is present
    for (int i = 0; i < 4; ++i)
        static_cast<unsigned char*> (inflated.getData())[tag + 8 + i] = i == 0 ? 0x7f : 0xff;

    juce::Random random (7);
    juce::MemoryBlock noise (bytes.getSize());
    random.fillBitsRandomly (noise.getData(), noise.getSize());

    struct Case
    {
        const char* what;
        juce::File file;
        int shortest; // the fewest frames a load must hold; 0: it may be refused
        int longest;
    };

    const Case cases[]{
        {"cut in half", write ("half.mp3", data, bytes.getSize() / 2), 40000, 50000},
        {"cut inside its first frame", write ("first-frame.mp3", data, 300), 0, 2 * mp3Frame},
        {"an inflated frame count", write ("inflated.mp3", inflated.getData(), inflated.getSize()), 96000, 96000 + 3 * mp3Frame},
        {"random bytes", write ("noise.mp3", noise.getData(), noise.getSize()), 0, 96000 + 3 * mp3Frame},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto decoded = decodeAsTracksAre (c.file);
        const auto length = decoded.track.audio.getNumSamples();

        if (decoded.failure != LoadFailure::none)
        {
            EXPECT_EQ (c.shortest, 0) << "refused with reason " << (int) decoded.failure;
            EXPECT_EQ (length, 0);
            continue;
        }

        EXPECT_GE (length, c.shortest);
        EXPECT_LE (length, c.longest);
        EXPECT_TRUE (FiniteSamples::allFinite (decoded.track.audio));
    }
}

// A reader asked for samples out of order seeks to them: a block read alone holds the same
// samples as the same block of a read from the start.
TEST (Mp3Decoding, ReadsAnyBlockAsAReadFromTheStartDoes)
{
    if (encoderMissing())
        GTEST_SKIP() << "lame is not installed, so no MP3 file could be made";

    const TemporaryFolder folder;
    const auto file = folder.file ("seek.mp3");
    ASSERT_TRUE (writeMp3File (file, makeNoise (2, 60000, 0.3f), 44100.0));

    const auto whole = decodeWithFramework (file);
    ASSERT_EQ (whole.getNumSamples(), 60000);

    juce::AudioFormatManager formats;
    TrackFormats::registerAll (formats);
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    ASSERT_NE (reader, nullptr);

    for (const int start : {41000, 3, 29999, 59000})
    {
        SCOPED_TRACE (start);
        juce::AudioBuffer<float> block (2, 1000);
        ASSERT_TRUE (reader->read (&block, 0, 1000, start, true, true));

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 1000; ++i)
                ASSERT_EQ (block.getSample (channel, i), whole.getSample (channel, start + i)) << channel << " " << i;
    }
}
