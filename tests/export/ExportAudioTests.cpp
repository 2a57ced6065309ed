/*
 * Tests the conversion of float tracks to 24-bit PCM codes. pcm24Code rounds one sample to the
 * nearest code and reports clipping. ExportAudio reads a track as 24-bit words for a file: it adds
 * channels, pads past the track's end with zeros, applies a gain and shifts the track by an
 * offset. A full write through the processor is then read back to check that every 16-bit and
 * 24-bit code survives unchanged.
 */
#include "engine/QuenlarAudioProcessor.h"
#include "exportfile/ExportAudio.h"
#include "support/AudioFixtures.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// 2^24 codes cover every 24-bit value, and 2^16 codes cover every 16-bit value.
constexpr int codes24 = 1 << 24;
constexpr int codes16 = 1 << 16;

/** Reads a 24-bit WAV back as its codes, a block at a time. */
std::vector<int> codesIn (const juce::File& file, int channel)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));

    if (reader == nullptr || reader->bitsPerSample != 24)
        return {};

    const auto length = (int) reader->lengthInSamples;
    std::vector<int> codes ((size_t) length);
    // Reading blocks of 65,536 samples keeps memory small even for the 16.8-million-sample file
    // below.
    std::vector<int> block (65536);

    for (int start = 0; start < length; start += (int) block.size())
    {
        const auto count = std::min ((int) block.size(), length - start);
        // Only the wanted channel gets a buffer. The reader skips channels whose pointer is null.
        std::vector<int*> channels ((size_t) reader->numChannels, nullptr);
        channels[(size_t) channel] = block.data();

        if (! reader->read (channels.data(), (int) reader->numChannels, start, count, false))
            return {};

        for (int i = 0; i < count; ++i)
            codes[(size_t) (start + i)] = block[(size_t) i] / 256;
    }

    return codes;
}
} // namespace

TEST (ExportAudio, SamplesRoundToTheNearestCodeAndClampAtFullScale)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    // One 24-bit step is 2^-23 of full scale.
    const auto step = 1.0f / 8388608.0f;

    struct Case
    {
        float sample;
        int code;
        bool clipped;
    };

    // Samples round to the nearest code: 0.4 of a step gives 0, and 0.6 of a step gives 1. The
    // range is uneven: -1.0 fits exactly as -8,388,608, but +1.0 clamps to 8,388,607 and counts as
    // clipped. NaN gives 0 without clipping.
    const Case cases[] = {
        {0.0f, 0, false},
        {step, 1, false},
        {-step, -1, false},
        {0.4f * step, 0, false},
        {0.6f * step, 1, false},
        {-0.6f * step, -1, false},
        {1.0f - step, 8388607, false},
        {-1.0f, -8388608, false},
        {1.0f - 0.5f * step, 8388607, true}, // rounds to 2^23, one past the largest code
        {1.0f, 8388607, true},
        {1.5f, 8388607, true},
        {-1.0f - 2.0f * step, -8388608, true},
        {std::numeric_limits<float>::infinity(), 8388607, true},
        {-std::numeric_limits<float>::infinity(), -8388608, true},
        {nan, 0, false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sample);
        bool clipped = false;
        EXPECT_EQ (pcm24Code (c.sample, clipped), c.code);
        EXPECT_EQ (clipped, c.clipped);
    }
}

TEST (ExportAudio, WidensLengthensAndScalesWithoutACopy)
{
    juce::AudioBuffer<float> track (2, 3);

    for (int i = 0; i < 3; ++i)
    {
        track.setSample (0, i, (float) (i + 1) / 8388608.0f);
        track.setSample (1, i, -(float) (i + 1) / 8388608.0f);
    }

    // The track has 2 channels and 3 frames, and is read as 3 channels and 5 frames with a gain of
    // 2.
    const ExportAudio audio{&track, 3, 5, 2.0f};
    // Every word starts as -7, so a word the read skipped would show up in the checks.
    std::vector<int> storage (3 * 4, -7);
    int* channels[] = {storage.data(), storage.data() + 4, storage.data() + 8};

    // Reading 4 frames from frame 1 gives frames 1 and 2 as codes 2 and 3 doubled to 4 and 6.
    // Frames 3 and 4 lie past the track but inside the length of 5, so they become 0. The third
    // channel repeats channel 1.
    EXPECT_EQ (audio.readPcm24 (1, 4, channels), 0);

    const std::vector<int> expected[] = {{4, 6, 0, 0}, {-4, -6, 0, 0}, {-4, -6, 0, 0}};

    for (int ch = 0; ch < 3; ++ch)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (channels[ch][i], expected[ch][(size_t) i] * 256) << ch << ":" << i;
}

TEST (ExportAudio, AnOffsetPlacesTheTrackInTheFile)
{
    // Track frame k holds code k + 1, so every written code tells which frame it came from.
    juce::AudioBuffer<float> track (1, 4);

    for (int i = 0; i < 4; ++i)
        track.setSample (0, i, (float) (i + 1) / 8388608.0f);

    struct Case
    {
        int64_t offset;
        int64_t start;
        std::vector<int> codes;
    };

    // Track frame = file frame - offset. With offset 3 read from 2, file frames 2 to 7 map to
    // track frames -1 to 4, which gives 0, 1, 2, 3, 4, 0. With offset -2, file frame 0 is track
    // frame 2, which holds code 3. Offsets of 10 and -4 leave no track frame inside the six read.
    const Case cases[] = {
        {3, 0, {0, 0, 0, 1, 2, 3}},
        {3, 2, {0, 1, 2, 3, 4, 0}},
        {-2, 0, {3, 4, 0, 0, 0, 0}},
        {-2, 1, {4, 0, 0, 0, 0, 0}},
        {10, 0, {0, 0, 0, 0, 0, 0}},
        {-4, 0, {0, 0, 0, 0, 0, 0}},
    };

    for (const auto& c : cases)
    {
        // The length of 12 covers every frame read, so zeros here come only from being outside the
        // track.
        ExportAudio audio{&track, 1, 12, 1.0f};
        audio.offset = c.offset;
        std::vector<int> written (6, -7);
        int* channels[] = {written.data()};

        EXPECT_EQ (audio.readPcm24 (c.start, 6, channels), 0);

        for (size_t i = 0; i < 6; ++i)
            EXPECT_EQ (written[i], c.codes[i] * 256) << "offset " << c.offset << " from " << c.start << " at " << i;
    }
}

TEST (ExportAudio, EverySixteenAndTwentyFourBitCodeComesBackExactly)
{
    // One channel: every 24-bit code once, then every 16-bit code once.
    juce::AudioBuffer<float> all (1, codes24 + codes16);

    for (int i = 0; i < codes24; ++i)
        all.setSample (0, i, (float) (i - codes24 / 2) / 8388608.0f);

    for (int i = 0; i < codes16; ++i)
        all.setSample (0, codes24 + i, (float) (i - codes16 / 2) / 32768.0f);

    const TemporaryFolder temporary;
    const auto processor = makePreparedProcessor (48000.0);
    const auto file = temporary.file ("codes.wav");
    const auto result = processor->writeExportWav (all, file, "codes");
    ASSERT_TRUE (result);
    // The largest input, 8,388,607 / 2^23, is below 1.0, so nothing may clip.
    EXPECT_EQ (result.clippedSamples, 0);

    const auto written = codesIn (file, 0);
    ASSERT_EQ (written.size(), (size_t) (codes24 + codes16));
    int wrong24 = 0, wrong16 = 0;

    for (int i = 0; i < codes24; ++i)
        wrong24 += written[(size_t) i] != i - codes24 / 2 ? 1 : 0;

    // Each 16-bit code must come back as exactly that code shifted into the top 16 bits of the
    // 24-bit word.
    for (int i = 0; i < codes16; ++i)
        wrong16 += written[(size_t) (codes24 + i)] != (i - codes16 / 2) * 256 ? 1 : 0;

    EXPECT_EQ (wrong24, 0);
    EXPECT_EQ (wrong16, 0);
}
