/*
 * Tests how blind exports handle samples. Pure helpers choose the word length, the span shared by
 * all tracks, the raised-cosine fades and the triangular dither. Full exports are then checked so
 * that 16-bit and 24-bit sources give files that cannot be told apart. The helpers at the top read
 * an exported 24-bit WAV back as integer codes and reduce them to three statistics that would
 * reveal a source's word length or length. The fixture writes music-like sources into a temporary
 * folder and loads them into a processor prepared at 48 kHz. Each export goes to a folder that is
 * emptied first, so every case reads only the files it wrote itself.
 */
#include "FakeFolderOpener.h"
#include "export/BlindExport.h"
#include "exportfile/BlindSamples.h"
#include "support/AudioFixtures.h"
#include "support/ProcessorTestAccess.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{
// The same rate is used for the sources, the processor and the fade length: 10 ms at 48,000 Hz is
// the 480 fade frames expected below.
constexpr double rate = 48000.0;

/** A 24-bit WAV's codes, every channel after the other. */
std::vector<int> codesOf (const juce::File& file)
{
    juce::WavAudioFormat wav;
    // Passing true lets the format delete the stream if it cannot open it; a reader that opens
    // keeps the stream.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));

    // Only 24-bit files are read, so any other file gives no codes, and statisticsOf then returns
    // its zero defaults.
    if (reader == nullptr || reader->bitsPerSample != 24)
        return {};

    const auto length = (int) reader->lengthInSamples;
    const auto channels = (int) reader->numChannels;
    // Each channel has its own buffer, so the result holds all of channel 0 first and then all of
    // channel 1.
    std::vector<std::vector<int>> perChannel ((size_t) channels, std::vector<int> ((size_t) length));
    std::vector<int*> pointers;

    for (auto& channel : perChannel)
        pointers.push_back (channel.data());

    // The integer read puts each 24-bit sample in the top 24 bits of a 32-bit int.
    if (! reader->read (pointers.data(), channels, 0, length, false))
        return {};

    std::vector<int> codes;

    for (const auto& channel : perChannel)
        for (const auto sample : channel)
            codes.push_back (sample / 256);

    return codes;
}

/** What the samples of a file could give away about its source. */
struct SampleStatistics
{
    // A 16-bit source padded to 24 bits puts every code on a multiple of 256, while codes spread
    // evenly over 24 bits land there about 1 time in 256 (0.4 %).
    double shareOnMultipleOf256 = 0.0;
    size_t distinctValues = 0;
    // Zero codes counted back from the last code. Because channels are concatenated, this is the
    // end of the last channel only.
    size_t trailingZeros = 0;
};

SampleStatistics statisticsOf (const juce::File& file)
{
    const auto codes = codesOf (file);
    SampleStatistics statistics;

    if (codes.empty())
        return statistics;

    size_t onGrid = 0;

    for (const auto code : codes)
        onGrid += code % 256 == 0 ? 1 : 0;

    statistics.shareOnMultipleOf256 = (double) onGrid / (double) codes.size();
    statistics.distinctValues = std::set<int> (codes.begin(), codes.end()).size();

    // The last channel's end is the file's end.
    for (auto code = codes.rbegin(); code != codes.rend() && *code == 0; ++code)
        ++statistics.trailingZeros;

    return statistics;
}

/** Music enough for the statistics: two tones and noise, the same in both word lengths. */
juce::AudioBuffer<float> musicLike (int samples, float level)
{
    // All three parts scale with level, so doubling level doubles the whole signal. The matched
    // case needs this to make a gain of 0.5 undo it.
    auto audio = makeSine (2, samples, rate, 220.0, 0.6f * level);
    const auto upper = makeSine (2, samples, rate, 1375.0, 0.25f * level);
    const auto noise = makeNoise (2, samples, 0.15f * level, 7);

    for (int channel = 0; channel < 2; ++channel)
    {
        audio.addFrom (channel, 0, upper, channel, 0, samples);
        audio.addFrom (channel, 0, noise, channel, 0, samples);
    }

    return audio;
}

class BlindSamplesExportTest : public testing::Test
{
protected:
    // A failed write is reported but does not stop the test, and the file is returned anyway.
    juce::File source (const juce::String& name, int samples, float level, int bits)
    {
        const auto file = temporary.file (name);
        EXPECT_TRUE (writeWavFile (file, musicLike (samples, level), rate, bits));
        return file;
    }

    ExportOutcome exportAs (ExportSamples samples)
    {
        (void) folder.deleteRecursively();
        // The empty string gives files named plainly A.wav and B.wav, as the checks expect.
        return exportToFolder (*processor, folder, {}, "", nullptr, nullptr, samples);
    }

    FakeFolderOpener opener;
    TemporaryFolder temporary;
    // This depends on temporary being declared and built above it; if the members were reordered,
    // this would read an unbuilt object.
    juce::File folder = temporary.file ("Export");
    std::unique_ptr<QuenlarAudioProcessor> processor = makePreparedProcessor (rate);
};
} // namespace

// The word length is the smallest nonzero source word length, and 0 entries are ignored. The
// result is clamped to 8 to 24 bits, and it is 24 when no source has a word length: {32, 24} gives
// 24, {4} gives 8, and {20, 24, 0} gives 20.
TEST (BlindSamples, WordLengthIsTheCoarsestSourcesClampedToEightTo24Bits)
{
    struct Case
    {
        std::vector<int> sources;
        int bits;
    };

    // 0 stands for float and compressed sources.
    const Case cases[] = {
        {{}, 24},
        {{16}, 16},
        {{24}, 24},
        {{16, 24}, 16},
        {{24, 0}, 24},
        {{0}, 24},
        {{32, 24}, 24},
        {{8, 16}, 8},
        {{4}, 8},
        {{20, 24, 0}, 20},
    };

    for (const auto& c : cases)
        EXPECT_EQ (BlindSamples::exportWordBits (c.sources), c.bits) << testing::PrintToString (c.sources);
}

TEST (BlindSamples, CommonSpanIsWhereEveryTrackHasAudio)
{
    using Tracks = std::vector<BlindSamples::TimelineTrack>;

    struct Case
    {
        const char* what;
        // Each track is a start and a frame count, as the cases show: {30, 100} covers frames 30
        // to 130.
        Tracks tracks;
        int64_t start, end;
    };

    // The span runs from the latest start to the earliest end. For {-40, 100} with {0, 100}, that
    // is from max(-40, 0) = 0 to min(60, 100) = 60. Tracks that only touch give start equal to
    // end, which is an empty span.
    const Case cases[] = {
        {"one track", {{0, 100}}, 0, 100},
        {"the shorter of two", {{0, 100}, {0, 70}}, 0, 70},
        {"a delayed track", {{0, 100}, {30, 100}}, 30, 100},
        {"a track started part-way in", {{-40, 100}, {0, 100}}, 0, 60},
        {"tracks that never meet", {{0, 100}, {100, 50}}, 100, 100},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto span = BlindSamples::commonSpan (c.tracks);
        EXPECT_EQ (span.start, c.start);
        EXPECT_EQ (span.end, c.end);
    }

    // No tracks at all also gives an empty span.
    EXPECT_TRUE (BlindSamples::commonSpan ({}).isEmpty());
}

TEST (BlindSamples, FadeIsARaisedCosineOverTenMillisecondsAtBothEnds)
{
    // A fade lasts 10 ms but at most half the length, so 500 frames get 250, and the two fades
    // never overlap.
    const auto fade = BlindSamples::fadeFrames (rate, 100000);
    ASSERT_EQ (fade, 480);
    EXPECT_EQ (BlindSamples::fadeFrames (rate, 500), 250);

    constexpr int64_t length = 100000;
    const auto pi = juce::MathConstants<double>::pi;

    for (const int64_t k : {0, 1, 239, 479})
    {
        // The half-frame offset keeps frame 0 just above zero (about 2.7e-6) and frame 479 just
        // below one. Frame 239 sits just under 0.5, and the end fade mirrors the start fade frame
        // for frame.
        const auto expected = 0.5 * (1.0 - std::cos (pi * ((double) k + 0.5) / 480.0));
        EXPECT_DOUBLE_EQ (BlindSamples::fadeGain (k, length, fade), expected) << k;
        EXPECT_DOUBLE_EQ (BlindSamples::fadeGain (length - 1 - k, length, fade), expected) << k;
    }

    // Frame 480 is the first past the fade, and a fade of 0 frames leaves every gain at exactly 1.
    EXPECT_EQ (BlindSamples::fadeGain (480, length, fade), 1.0);
    EXPECT_EQ (BlindSamples::fadeGain (length / 2, length, fade), 1.0);
    EXPECT_EQ (BlindSamples::fadeGain (0, length, 0), 1.0);
}

TEST (BlindSamples, DitherIsUnbiasedTriangularNoiseOfOneStepOnTheWordLengthsGrid)
{
    for (const int bits : {8, 16, 20, 24})
    {
        SCOPED_TRACE (bits);
        // One step of the target word length, counted in 24-bit codes: 256 for 16 bits, 65,536 for
        // 8 bits and 1 for 24 bits.
        const auto step = std::ldexp (1.0, 24 - bits);
        // Adding 0.37 of one step at that word length keeps the sample off the grid.
        const auto sample = (float) (0.3 + 0.37 / std::ldexp (1.0, bits - 1)); // between two codes
        // The unrounded value in 24-bit code units, which the mean of the dithered codes must
        // approach.
        const auto exact = (double) sample * std::ldexp (1.0, 23);
        double sum = 0.0;
        double lowest = 1e30, highest = -1e30;
        constexpr int draws = 200000;

        for (int i = 0; i < draws; ++i)
        {
            bool clipped = false;
            // The noise differs only by the draw index i; the other two arguments stay fixed.
            const auto code = BlindSamples::ditheredCode24 (sample, bits, BlindSamples::ditherNoise (99, i, 0), clipped);
            ASSERT_FALSE (clipped);
            // Every dithered code lies on the grid of the chosen word length, not just on the
            // 24-bit grid.
            ASSERT_EQ (std::fmod ((double) code, step), 0.0) << code;
            sum += code;
            lowest = std::min (lowest, (double) code);
            highest = std::max (highest, (double) code);
        }

        // TPDF of +-1 step makes the mean the exact value and reaches one step beyond the
        // two neighbouring codes, never further.
        EXPECT_NEAR (sum / draws, exact, 0.01 * step);
        // As an example, if exact / step is 10.4, every draw must lie within 9 to 12 steps. The
        // two checks after this also need draws at 10 steps or fewer and at 11 steps or more.
        // Because codes are multiples of the step and the step is at least 1, the plus and minus
        // 1.0 there turns the strict comparisons into reaching the lower and upper neighbouring
        // codes.
        EXPECT_GE (lowest, std::floor (exact / step - 1.0) * step);
        EXPECT_LE (highest, std::ceil (exact / step + 1.0) * step);
        EXPECT_LT (lowest, std::floor (exact / step) * step + 1.0);
        EXPECT_GT (highest, std::ceil (exact / step) * step - 1.0);
    }

    bool clipped = false;
    // With zero noise, 1.5 clips to the largest 16-bit code, 32,767, placed in the top of the
    // 24-bit word, and the clipped flag is set.
    EXPECT_EQ (BlindSamples::ditheredCode24 (1.5f, 16, 0, clipped), 32767 * 256);
    EXPECT_TRUE (clipped);
}

TEST_F (BlindSamplesExportTest, SixteenAndTwentyFourBitSourcesCannotBeToldApartBySamplesLengthOrSize)
{
    // The same music as a 16-bit file of 2 s and a 24-bit file of 2.5 s. Matched, the
    // 24-bit source is twice as loud and gets half the gain, so both files end up equally
    // loud, as a match makes them.
    struct Case
    {
        const char* what;
        bool matched;
        float level16, level24;
    };

    const Case cases[] = {
        {"unmatched", false, 0.4f, 0.4f},
        {"matched", true, 0.25f, 0.5f},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case gets its own source names, so the second case's loads do not reuse the first
        // case's files.
        ASSERT_TRUE (processor->loadTrack (0, source (juce::String ("sixteen-") + c.what + ".wav", (int) rate * 2, c.level16, 16)));
        ASSERT_TRUE (processor->loadTrack (1, source (juce::String ("twentyfour-") + c.what + ".wav", (int) (rate * 2.5), c.level24, 24)));
        // The processor must see the two word lengths from the files, so the export picks 16 bits
        // for both outputs.
        ASSERT_EQ (processor->getTrackSummary (0).sourcePcmBits, 16);
        ASSERT_EQ (processor->getTrackSummary (1).sourcePcmBits, 24);

        ProcessorTestAccess::setTrackGain (*processor, 0, 1.0f);
        ProcessorTestAccess::setTrackGain (*processor, 1, c.matched ? 0.5f : 1.0f);
        ProcessorTestAccess::setOutputGainCeiling (*processor, 1.0f);
        ProcessorTestAccess::setMatchApplied (*processor, c.matched);

        const auto outcome = exportAs (ExportSamples::commonSpan);
        ASSERT_EQ (outcome.written, 2) << outcome.summary();

        const auto a = folder.getChildFile ("A.wav");
        const auto b = folder.getChildFile ("B.wav");
        // Both files are cut to the common span of 96,000 frames, even though B's source runs
        // 120,000.
        EXPECT_EQ (readWav (a).getNumSamples(), (int) rate * 2);
        EXPECT_EQ (readWav (b).getNumSamples(), (int) rate * 2);
        // Equal sizes leave no clue in the file length either.
        EXPECT_EQ (a.getSize(), b.getSize());

        const auto from16 = statisticsOf (a);
        const auto from24 = statisticsOf (b);

        // Thresholds: before this export dithered, the 16-bit source gave 100 % of its codes
        // on multiples of 256 against 0.4 %, about 30 times fewer distinct values, and the
        // shorter track ended in 0.5 s (24,000 frames) of zeros. Dithered to one word length
        // the shares are equal, the distinct values differ only by chance (well within 10 %
        // for 192,000 samples of equally loud music), and a run of zeros at the end comes
        // from dither alone: a dithered silent sample is 0 with chance 3/4, so a run of 48
        // has a chance of about 1e-6.
        EXPECT_NEAR (from16.shareOnMultipleOf256, from24.shareOnMultipleOf256, 0.01);
        // The distinct value counts are compared as a ratio within 10 %, not as absolute numbers.
        EXPECT_NEAR ((double) from16.distinctValues / (double) from24.distinctValues, 1.0, 0.1)
            << from16.distinctValues << " against " << from24.distinctValues;
        EXPECT_LT (from16.trailingZeros, 48u);
        EXPECT_LT (from24.trailingZeros, 48u);
    }
}

TEST_F (BlindSamplesExportTest, EveryFileCoversTheSameSpanWhateverTheOption)
{
    const auto longer = (int) rate * 2;
    const auto shorter = (int) rate;
    ASSERT_TRUE (processor->loadTrack (0, source ("long.wav", longer, 0.4f, 24)));
    ASSERT_TRUE (processor->loadTrack (1, source ("short.wav", shorter, 0.4f, 24)));
    // The offset of 12,000 frames moves track 1 to frames 12,000 through 60,000, inside the long
    // track's 0 to 96,000.
    processor->setTrackOffset (1, 12000);

    struct Case
    {
        const char* what;
        ExportSamples samples;
        bool loop;
        int frames;
    };

    // The common span is 12,000 to 60,000, which is 48,000 frames. The loop's 50,000 to 80,000
    // gives 30,000 frames. Whole tracks and exact samples cover 0 to 96,000.
    const Case cases[] = {
        {"the common span", ExportSamples::commonSpan, false, shorter},
        {"the loop", ExportSamples::commonSpan, true, 30000},
        {"whole tracks", ExportSamples::wholeTracks, false, longer},
        {"exact samples", ExportSamples::exact, false, longer},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        // With a loop set, the common span option exports the loop region, as the case's expected
        // 30,000 frames show.
        if (c.loop)
            ASSERT_TRUE (processor->setLoopRegion (50000, 80000));
        else
            processor->clearLoopRegion();

        ASSERT_EQ (exportAs (c.samples).written, 2);
        const auto a = readWav (folder.getChildFile ("A.wav"));
        const auto b = readWav (folder.getChildFile ("B.wav"));
        EXPECT_EQ (a.getNumSamples(), c.frames);
        EXPECT_EQ (b.getNumSamples(), c.frames);
        EXPECT_EQ (folder.getChildFile ("A.wav").getSize(), folder.getChildFile ("B.wav").getSize());

        // B is the shorter track. Past frame 60,000 it has no audio, so in the whole-track and
        // exact files it ends in 36,000 padded frames.
        const auto padded = statisticsOf (folder.getChildFile ("B.wav"));

        if (c.samples == ExportSamples::exact)
        {
            // The padded frames stay exact zeros here, so far more than 1,000 trailing zeros
            // remain.
            EXPECT_GT (padded.trailingZeros, 1000u) << "exact samples keep the padding's silence";
        }
        else
        {
            // The blind options dither the padding too, and the span's ends fade.
            EXPECT_LT (padded.trailingZeros, 48u);
        }

        if (c.samples == ExportSamples::commonSpan)
        {
            // Both ends are faded, and the gain of about 2.7e-6 at the outermost frames leaves
            // those samples near zero. The loop case passes through here too.
            EXPECT_LT (std::abs (a.getSample (0, 0)), 0.01f);
            EXPECT_LT (std::abs (a.getSample (0, c.frames - 1)), 0.01f);
        }
    }
}

TEST_F (BlindSamplesExportTest, TracksThatNeverMeetHaveNoCommonSpanToExport)
{
    // Two 1,000-frame tracks with the second offset by 1,000 cover frames 0 to 1,000 and 1,000 to
    // 2,000, so they share no frame.
    fillSlot (*processor, 0, makeNoise (2, 1000), "first.wav");
    fillSlot (*processor, 1, makeNoise (2, 1000), "second.wav");
    processor->setTrackOffset (1, 1000);

    const auto outcome = exportAs (ExportSamples::commonSpan);
    EXPECT_EQ (outcome.written, 0);
    EXPECT_TRUE (outcome.summary().contains (BlindExport::noCommonSpan)) << outcome.summary();
    EXPECT_FALSE (folder.getChildFile ("A.wav").exists());

    // Whole tracks need no common span, so both files are still written.
    EXPECT_EQ (exportAs (ExportSamples::wholeTracks).written, 2);
}

TEST_F (BlindSamplesExportTest, ExactSamplesBringBackEverySixteenAndTwentyFourBitCode)
{
    constexpr int codes24 = 1 << 24;
    constexpr int codes16 = 1 << 16;
    juce::AudioBuffer<float> all (1, codes24 + codes16);

    // Every value k / 2^23 with k from -2^23 to 2^23 - 1 fits a float exactly, so every 24-bit
    // code has an exact input.
    for (int i = 0; i < codes24; ++i)
        all.setSample (0, i, (float) (i - codes24 / 2) / 8388608.0f);

    // Each 16-bit code k / 32768 must come back as its 24-bit code k × 256.
    for (int i = 0; i < codes16; ++i)
        all.setSample (0, codes24 + i, (float) (i - codes16 / 2) / 32768.0f);

    // One mono slot gives one file, A.wav, whose codes are the buffer's samples in order.
    fillSlot (*processor, 0, all, "codes.wav");
    ASSERT_EQ (exportAs (ExportSamples::exact).written, 1);

    const auto written = codesOf (folder.getChildFile ("A.wav"));
    ASSERT_EQ (written.size(), (size_t) (codes24 + codes16));
    int wrong24 = 0, wrong16 = 0;

    for (int i = 0; i < codes24; ++i)
        wrong24 += written[(size_t) i] != i - codes24 / 2 ? 1 : 0;

    for (int i = 0; i < codes16; ++i)
        wrong16 += written[(size_t) (codes24 + i)] != (i - codes16 / 2) * 256 ? 1 : 0;

    EXPECT_EQ (wrong24, 0);
    EXPECT_EQ (wrong16, 0);
}
