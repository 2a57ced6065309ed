/*
 * Tests three pieces of the engine: converting decoded audio from a file's sample rate to the
 * host's, computing the waveform's 512 peak bins, and how a prepared processor reacts when
 * prepareToPlay brings a new host rate. The conversion tests check the converted length and the
 * copy made between rates less than a hertz apart. They also compare results exactly against the
 * soxr library's one-shot call, and check timing against a sine sampled directly at the new rate.
 * Spectral purity is measured through FrequencyLevels, and loudness and true peak are compared
 * with an external sox run when one is installed. The host-rate tests check which tracks are
 * rebuilt, which processor state is reset, and how positions are rescaled.
 */
#include "decoding/RateConversion.h"
#include "support/FrequencyLevels.h"
#include "track/Waveform.h"
#include "analysis/Loudness.h"
#include "decoding/LoadProgress.h"
#include "loading/TrackBuilder.h"
#include "support/LoadWaiting.h"
#include "support/ProcessorTestAccess.h"
#include "support/TestMusic.h"
#include "support/TestEnvironment.h"
#include "support/AudioFixtures.h"

#include <gtest/gtest.h>
#include <soxr.h>

#include <cmath>
#include <limits>
#include <optional>

namespace
{
/** The same conversion in one call of the library's own one-shot function. */
juce::AudioBuffer<float> oneShotConversion (const juce::AudioBuffer<float>& source, double fileRate, double hostRate, int length)
{
    const auto channels = source.getNumChannels();
    juce::AudioBuffer<float> result (channels, length);
    // Cleared so that any tail the library does not write reads as zeros rather than uninitialised
    // memory.
    result.clear();
    // The _S formats take one pointer per channel (split), which matches JUCE's array of channel
    // pointers, so no interleaving is needed.
    const auto io = soxr_io_spec (SOXR_FLOAT32_S, SOXR_FLOAT32_S);
    // The callers compare this result with RateConversion::convert for exact equality, so this
    // quality and phase choice must match what that conversion uses.
    const auto quality = soxr_quality_spec (SOXR_VHQ, SOXR_LINEAR_PHASE);
    // Receives the number of frames written; nothing here checks it, because the result keeps the
    // requested length either way.
    size_t made = 0;
    // The null after the input length declines the count of input frames consumed, and the final
    // null selects the library's default runtime settings.
    const auto error = soxr_oneshot (fileRate, hostRate, (unsigned) channels, source.getArrayOfReadPointers(),
                                     (size_t) source.getNumSamples(), nullptr, const_cast<float**> (result.getArrayOfWritePointers()),
                                     (size_t) length, &made, &io, &quality, nullptr);
    // soxr reports success with a null error.
    EXPECT_EQ (error, nullptr);
    return result;
}

juce::File findProgram (const juce::String& name)
{
    // Searches the colon-separated PATH the Unix way, falling back to /usr/bin and /bin when the
    // variable is unset.
    const auto path = juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin");

    // Relative entries are skipped, so the result never depends on the working directory.
    for (const auto& folder : juce::StringArray::fromTokens (path, ":", {}))
        if (juce::File::isAbsolutePath (folder) && juce::File (folder).getChildFile (name).existsAsFile())
            return juce::File (folder).getChildFile (name);

    // A default File does not exist, which the caller tests with existsAsFile to decide whether to
    // skip.
    return {};
}

/** A sine computed in double precision, stored as floats. */
juce::AudioBuffer<float> makeTone (int samples, double sampleRate, double frequency, double amplitude)
{
    juce::AudioBuffer<float> buffer (1, samples);

    // The phase is computed afresh from each sample index in double precision instead of being
    // accumulated, so it does not drift over long buffers; only the stored value is rounded to
    // float.
    for (int i = 0; i < samples; ++i)
        buffer.setSample (0, i, (float) (amplitude * std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate)));

    return buffer;
}
} // namespace

TEST (RateConversion, LengthIsCopiedOrRoundedUp)
{
    struct Case
    {
        int length;
        double fileRate, hostRate;
        int64_t expected;
    };

    // Each case expects the length scaled by hostRate / fileRate and rounded up: 1000 × 48000 /
    // 44100 = 1088.4 gives 1089, and 1000 × 44100 / 48000 = 918.75 gives 919. Rates less than a
    // hertz apart keep the length as it is, even 48000 into 48000.99, while 48001 gives 1000.02
    // and so 1001. A single sample taken from 192 kHz down to 8 kHz is 1/24 of a sample, which
    // still rounds up to 1, never to 0.
    const Case cases[]{
        {1000, 44100.0, 48000.0, 1089},
        {44100, 44100.0, 48000.0, 48000},
        {300, 44100.0, 48000.0, 327},
        {1000, 48000.0, 44100.0, 919},
        {1000, 48000.5, 48000.0, 1000},
        {1000, 48000.0, 48000.99, 1000},
        {1000, 48000.0, 48001.0, 1001},
        {1000, 96000.0, 48000.0, 500},
        {1, 192000.0, 8000.0, 1},
    };

    // The streamed message names the case, since the loop would otherwise report only the two
    // numbers.
    for (const auto& c : cases)
        EXPECT_EQ (RateConversion::convertedLength (c.length, c.fileRate, c.hostRate), c.expected)
            << c.length << " at " << c.fileRate << " into " << c.hostRate;
}

TEST (RateConversion, LengthsBeyondABufferAreReportedAsSuch)
{
    const auto longest = std::numeric_limits<int>::max();
    // INT_MAX samples taken up 24 times overflow an int, so the 64-bit length is reported as not
    // fitting.
    EXPECT_FALSE (RateConversion::fitsBuffer (RateConversion::convertedLength (longest, 8000.0, 192000.0)));
    // A file rate of 1e-300 scales 1000 samples to about 4.8e307, far beyond any buffer.
    EXPECT_FALSE (RateConversion::fitsBuffer (RateConversion::convertedLength (1000, 1.0e-300, 48000.0)));
    // Equal rates keep INT_MAX itself, which is the largest length accepted.
    EXPECT_TRUE (RateConversion::fitsBuffer (RateConversion::convertedLength (longest, 48000.0, 48000.0)));
    // A zero length is refused as well, so a usable length lies between 1 and INT_MAX.
    EXPECT_FALSE (RateConversion::fitsBuffer (0));
    EXPECT_FALSE (RateConversion::fitsBuffer ((int64_t) longest + 1));
}

TEST (RateConversion, EachChannelIsConvertedOnItsOwn)
{
    // Stereo converts as two mono tracks would: no channel leaks into or shifts the other.
    const auto source = makeNoise (2, 4410, 0.5f, 7);
    juce::AudioBuffer<float> converted;
    ASSERT_TRUE (RateConversion::convert (source, 44100.0, 48000.0, converted));

    ASSERT_EQ (converted.getNumChannels(), 2);
    // 4410 samples are 0.1 s at 44.1 kHz, which is 4800 samples at 48 kHz.
    ASSERT_EQ (converted.getNumSamples(), 4800);

    for (int channel = 0; channel < 2; ++channel)
    {
        juce::AudioBuffer<float> alone (1, 4410);
        alone.copyFrom (0, 0, source, channel, 0, 4410);
        juce::AudioBuffer<float> expected;
        // The same mono conversion serves as the reference, and the comparison is exact, not
        // within a tolerance.
        ASSERT_TRUE (RateConversion::convert (alone, 44100.0, 48000.0, expected));

        for (int i = 0; i < 4800; ++i)
            ASSERT_EQ (converted.getSample (channel, i), expected.getSample (0, i)) << channel << " " << i;
    }
}

TEST (RateConversion, AConvertedTrackIsNotLate)
{
    // A band-limited signal sampled at both rates: the conversion of one must match the
    // other sample for sample in time, not a couple of samples behind it.
    const auto source = makeSine (1, 44100, 44100.0, 1000.0, 0.5f);
    const auto direct = makeSine (1, 48000, 48000.0, 1000.0, 0.5f);
    juce::AudioBuffer<float> converted;
    ASSERT_TRUE (RateConversion::convert (source, 44100.0, 48000.0, converted));

    // The first 100 and the last thousand or so samples are skipped because the filter's start and
    // run-out there differ from an endless sine. The tolerance rules out even a one-sample lag: at
    // 1 kHz and 48 kHz, one sample shifts the 0.5 amplitude sine by up to 0.5 × 2π × 1000 / 48000
    // ≈ 0.065, far above 0.002.
    for (int i = 100; i < 47000; i += 97)
        ASSERT_NEAR (converted.getSample (0, i), direct.getSample (0, i), 0.002f) << i;
}

TEST (RateConversion, ALongTrackConvertedInStepsMatchesOneCall)
{
    // Several of the conversion's steps, and a last step the source runs out in, up and down:
    // sample for sample what the library makes of the whole track in one call.
    for (const auto& rates : { std::pair { 44100.0, 48000.0 }, std::pair { 96000.0, 44100.0 } })
    {
        // 3 × 65536 + 1234 = 197842 samples per channel, with a partial remainder at the end.
        const auto source = makeNoise (2, 3 * 65536 + 1234, 0.5f, 11);
        juce::AudioBuffer<float> converted;
        ASSERT_TRUE (RateConversion::convert (source, rates.first, rates.second, converted));
        const auto length = converted.getNumSamples();
        // For 44100 into 48000, 197842 × 48000 / 44100 = 215338.2 rounds up to 215339. For 96000
        // into 44100, 197842 × 44100 / 96000 = 90883.7 gives 90884.
        ASSERT_EQ (length, (int) std::ceil (source.getNumSamples() / (rates.first / rates.second)));
        // The library gets the same output length, so both buffers can be compared index by index.
        const auto expected = oneShotConversion (source, rates.first, rates.second, length);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < length; ++i)
                ASSERT_EQ (converted.getSample (channel, i), expected.getSample (channel, i)) << rates.first << " " << channel << " " << i;
    }
}

TEST (RateConversion, TonesKeepTheirLevelAndGainNothingElse)
{
    // Each tone at -6 dBFS comes out at its level within 0.01 dB, and every other bin of the
    // spectrum stays below -120 dBFS: no image, alias or distortion product. A tone above the
    // new rate's band must vanish altogether rather than fold back into it.
    struct Case
    {
        double fileRate, hostRate, frequency;
        bool audible;
    };

    const Case cases[]{
        {44100.0, 48000.0, 1000.0, true},   {44100.0, 48000.0, 10000.0, true},
        {44100.0, 48000.0, 16000.0, true},  {44100.0, 48000.0, 19000.0, true},
        {48000.0, 44100.0, 1000.0, true},   {48000.0, 44100.0, 14000.0, true},
        {48000.0, 44100.0, 19000.0, true},  {96000.0, 48000.0, 1000.0, true},
        {96000.0, 48000.0, 19000.0, true},  {96000.0, 48000.0, 30000.0, false},
        {192000.0, 44100.0, 1000.0, true},  {192000.0, 44100.0, 12000.0, true},
        {192000.0, 44100.0, 19000.0, true},
    };

    // The analysed window is 65536 samples long. It starts 16384 samples into the converted track,
    // past the filter's start-up, and the source is long enough to leave the same margin after it.
    constexpr int fftLength = 1 << 16;
    constexpr int settle = 1 << 14;
    constexpr double amplitude = 0.5;
    // 20 × log10 (0.5) ≈ −6.02 dBFS.
    const auto expectedLevel = 20.0 * std::log10 (amplitude);

    for (const auto& c : cases)
    {
        // Audible tones sit on a bin's centre at the new rate, so that one bin holds them.
        const auto frequency = c.audible ? FrequencyLevels::binCentre (c.frequency, c.hostRate, fftLength) : c.frequency;
        // Scaled back to the file's rate. For 44100 into 48000, (65536 + 32768) × 44100 / 48000 =
        // 90317.7 rounds up to 90318 source samples.
        const auto fileLength = (int) std::ceil ((fftLength + 2 * settle) * c.fileRate / c.hostRate);
        juce::AudioBuffer<float> converted;
        ASSERT_TRUE (RateConversion::convert (makeTone (fileLength, c.fileRate, frequency, amplitude), c.fileRate, c.hostRate, converted));

        const auto levels = FrequencyLevels::levels (converted.getReadPointer (0, settle), fftLength);
        // The bin nearest the tone at the new rate. Because the tone was moved to a bin centre,
        // the rounding is exact for audible cases.
        const auto toneBin = (int) std::lround (frequency * fftLength / c.hostRate);
        // Starts below any level the analysis can produce, so the first bin examined always
        // replaces it.
        auto loudestOther = -400.0;
        auto loudestBin = -1;

        for (int bin = 0; bin < (int) levels.size(); ++bin)
        {
            // Only the window's main lobe around an audible tone is excused. For the inaudible
            // case every bin counts, so any folded-back energy fails the test.
            if (c.audible && std::abs (bin - toneBin) <= FrequencyLevels::mainLobeBins)
                continue;

            if (levels[(size_t) bin] > loudestOther)
            {
                loudestOther = levels[(size_t) bin];
                loudestBin = bin;
            }
        }

        const auto label = juce::String (c.fileRate) + " -> " + juce::String (c.hostRate) + " at " + juce::String (frequency) + " Hz";

        if (c.audible)
        {
            EXPECT_NEAR (levels[(size_t) toneBin], expectedLevel, 0.01) << label;
        }

        // The loudest remaining bin is converted to hertz, bin × hostRate / fftLength, to show
        // where an image or alias appeared.
        EXPECT_LT (loudestOther, -120.0) << label << ": " << loudestBin * c.hostRate / fftLength << " Hz";
    }
}

TEST (RateConversion, LoudnessAndTruePeakMatchAnIndependentConverter)
{
    // The same music converted by sox's very-high-quality `rate -v`, a converter of its own,
    // measures the same as the track a load converts.
    const auto sox = findProgram ("sox");

    // The test is skipped rather than failed when the external program is absent.
    if (! sox.existsAsFile())
        GTEST_SKIP() << "sox is not installed (scripts/setup.sh installs it)";

    const TemporaryFolder folder;

    for (const auto& rates : { std::pair { 44100.0, 48000.0 }, std::pair { 96000.0, 44100.0 } })
    {
        const auto label = juce::String (rates.first) + " -> " + juce::String (rates.second);
        const auto original = folder.file ("music.wav");
        const auto reference = folder.file ("by-sox.wav");
        // Twenty seconds of stereo test music as a 24-bit WAV at the source rate. The file is
        // rewritten on each pass, for the second pair's rate.
        ASSERT_TRUE (writeWavFile (original, makeMusic (2, rates.first, 20.0), rates.first, 24));

        juce::ChildProcess process;
        // -D turns off sox's dither, and -e floating-point with -b 32 writes 32-bit float, so the
        // reference holds no added noise or requantisation. rate -v asks for sox's
        // very-high-quality resampler at the target rate.
        ASSERT_TRUE (process.start (juce::StringArray { sox.getFullPathName(), "-D", original.getFullPathName(), "-e", "floating-point",
                                                        "-b", "32", reference.getFullPathName(), "rate", "-v", juce::String ((int) rates.second) },
                                    0));
        // Waits up to 60 seconds; a non-zero exit code fails the pass with the rate pair named.
        ASSERT_TRUE (process.waitForProcessToFinish (60000));
        ASSERT_EQ (process.getExitCode(), 0u) << label;

        // The processor runs at the target rate: the original must be converted on load, while the
        // sox output already has that rate.
        auto processor = makePreparedProcessor (rates.second);
        ASSERT_TRUE (processor->loadTrack (0, original)) << label;
        ASSERT_TRUE (processor->loadTrack (1, reference)) << label;
        const auto ours = processor->getMeasurements (0);
        const auto theirs = processor->getMeasurements (1);

        // The lower bound makes sure real programme material was measured, so two silent results
        // cannot pass by agreeing.
        EXPECT_GT (ours.loudness, -70.0) << label;
        // Agreement is required within 0.005 LU of loudness and 0.02 dB of true peak.
        EXPECT_NEAR (ours.loudness, theirs.loudness, 0.005) << label;
        EXPECT_NEAR (ours.truePeak, theirs.truePeak, 0.02) << label;
    }
}

TEST (RateConversion, ACancelledLoadStopsTheConversion)
{
    const auto source = makeNoise (2, 200000);
    // The output starts non-empty, so that being emptied by the failed call can be observed.
    auto converted = makeNoise (1, 50);
    LoadProgress progress;
    // Cancelled before the call starts, so the conversion must notice it and stop rather than run
    // to completion.
    progress.cancel();
    EXPECT_FALSE (RateConversion::convert (source, 44100.0, 48000.0, converted, &progress));
    EXPECT_EQ (converted.getNumSamples(), 0);
}

TEST (RateConversion, IdenticalChannelsStayIdentical)
{
    const auto source = makeSine (2, 44100, 44100.0, 997.0);
    juce::AudioBuffer<float> converted;
    // 44100 into 32000 is a non-integer ratio. The two channels must still come out bit-identical,
    // so nothing channel-dependent enters the conversion.
    ASSERT_TRUE (RateConversion::convert (source, 44100.0, 32000.0, converted));

    for (int i = 0; i < converted.getNumSamples(); ++i)
        ASSERT_EQ (converted.getSample (0, i), converted.getSample (1, i)) << i;
}

TEST (RateConversion, CloseRatesCopyExactly)
{
    const auto source = makeNoise (2, 999, 0.9f, 3);

    // All three pairs are less than a hertz apart, including 48000.0 into 48000.9, so each must
    // return the source samples unchanged and keep all 999 of them.
    for (const auto& rates : {std::pair{48000.5, 48000.0}, std::pair{44100.0, 44100.0}, std::pair{48000.0, 48000.9}})
    {
        juce::AudioBuffer<float> converted;
        ASSERT_TRUE (RateConversion::convert (source, rates.first, rates.second, converted));
        ASSERT_EQ (converted.getNumSamples(), 999);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 999; ++i)
                ASSERT_EQ (converted.getSample (channel, i), source.getSample (channel, i));
    }
}

TEST (RateConversion, AConversionTooLongForABufferLeavesNothing)
{
    const auto source = makeNoise (1, 100);
    auto converted = makeNoise (1, 50);
    // The length computed for a 1e-300 file rate does not fit a buffer, so the call fails. The
    // output is left with no channels and no samples, not with its earlier 50.
    EXPECT_FALSE (RateConversion::convert (source, 1.0e-300, 48000.0, converted));
    EXPECT_EQ (converted.getNumSamples(), 0);
    EXPECT_EQ (converted.getNumChannels(), 0);
}

TEST (Waveform, BinsHoldThePeakOfEveryChannel)
{
    // 1024 samples spread over 512 bins gives exactly two samples per bin.
    juce::AudioBuffer<float> audio (2, 1024);
    audio.clear();

    // Bin k covers samples 2k and 2k + 1; its peak sits in one channel or the other.
    for (int bin = 0; bin < 512; ++bin)
        audio.setSample (bin % 2, 2 * bin + 1, (bin % 3 == 0 ? -1.0f : 1.0f) * (float) bin / 512.0f);

    const auto peaks = Waveform::computePeaks (audio);
    // The number of bins is fixed at 512 regardless of the buffer's length.
    ASSERT_EQ (peaks.size(), 512u);

    // A bin's peak is the magnitude: every third bin was written negative, yet the positive value
    // bin / 512 is expected.
    for (int bin = 0; bin < 512; ++bin)
        EXPECT_EQ (peaks[(size_t) bin], (float) bin / 512.0f) << bin;
}

TEST (Waveform, UnevenLengthsSplitAsTruncatedQuotients)
{
    // 1500 / 512 is about 2.93, so bins hold either two or three samples.
    const auto length = 1500;
    auto audio = makeNoise (1, length, 1.0f, 11);
    const auto peaks = Waveform::computePeaks (audio);

    for (int bin = 0; bin < 512; ++bin)
    {
        auto expected = 0.0f;

        // The bounds use integer division. Bin 0 covers samples 0 to 1, and bin 1 covers 1500 /
        // 512 = 2 up to 3000 / 512 = 5, that is samples 2 to 4.
        for (int i = bin * length / 512; i < (bin + 1) * length / 512; ++i)
            expected = std::max (expected, std::abs (audio.getSample (0, i)));

        EXPECT_EQ (peaks[(size_t) bin], expected) << bin;
    }
}

TEST (Waveform, AnEmptyBufferGivesSilentBins)
{
    // Even an empty buffer still yields all 512 bins, each zero.
    const auto peaks = Waveform::computePeaks (juce::AudioBuffer<float>());
    ASSERT_EQ (peaks.size(), 512u);

    for (const auto peak : peaks)
        EXPECT_EQ (peak, 0.0f);
}

//==============================================================================
TEST (HostRate, ATrackWithinOneHertzOfTheNewRateIsCopied)
{
    // What a rate change does with a track whose file is gone: the copy that played, within
    // a hertz of the new rate, is taken over sample for sample.
    TrackSlot held;
    held.playAudio = makeNoise (2, 777);
    held.name = "gone.wav";
    // The held track's file rate differs from the new host rate by half a hertz, within the
    // copying range.
    held.fileSampleRate = 48000.5;
    held.loaded = true;

    TrackSlot track;
    // LoadFailure::none is compared as an int so that a failure prints as a number. The held
    // slot's name and file rate are expected to carry over along with its audio.
    ASSERT_EQ ((int) TrackBuilder::rebuild (held, 48000.5, 48000.0, nullptr, track), (int) LoadFailure::none);

    ASSERT_TRUE (track.loaded);
    EXPECT_EQ (track.name, "gone.wav");
    EXPECT_EQ (track.fileSampleRate, 48000.5);
    ASSERT_EQ (track.playAudio.getNumChannels(), 2);
    ASSERT_EQ (track.playAudio.getNumSamples(), 777);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 777; ++i)
            ASSERT_EQ (track.playAudio.getSample (channel, i), held.playAudio.getSample (channel, i));
}

TEST (HostRate, ARateChangeLeavesEmptySlotsEmptyAndConvertsTracksWithoutAFileRate)
{
    auto processor = makePreparedProcessor (48000.0);
    fillSlot (*processor, 1, makeNoise (1, 480));
    // A zero file rate takes away any rate to read the file at, so the track can only be rebuilt
    // from the audio it already plays.
    ProcessorTestAccess::slot (*processor, 1).fileSampleRate = 0.0;

    processor->prepareToPlay (96000.0, 512);
    // The rebuild runs as a load, so the test waits for all loads before inspecting the slots.
    ASSERT_TRUE (waitForLoads (*processor));

    EXPECT_EQ (processor->getNumLoadedTracks(), 1);
    ASSERT_TRUE (ProcessorTestAccess::slot (*processor, 1).loaded);
    // 480 samples at 48 kHz double to 960 at 96 kHz; the empty slot 0 gains no audio.
    EXPECT_EQ (ProcessorTestAccess::slot (*processor, 1).playAudio.getNumSamples(), 960);
    EXPECT_EQ (ProcessorTestAccess::slot (*processor, 0).playAudio.getNumSamples(), 0);
}

TEST (HostRate, SetsTheCrossfadeLengthOnEveryCall)
{
    struct Case
    {
        double rate;
        int fadeLength;
    };

    // Each expected length is 8 ms of the rate, rounded to the nearest sample: 44100 × 0.008 =
    // 352.8 gives 353, 22050 × 0.008 = 176.4 gives 176, and 48000.5 gives 384.004, hence 384.
    const Case cases[]{{48000.0, 384}, {44100.0, 353}, {96000.0, 768}, {48000.5, 384}, {22050.0, 176}};
    // One processor serves every case, so the length must be recomputed on each call, not only on
    // the first.
    QuenlarAudioProcessor processor;

    for (const auto& c : cases)
    {
        processor.prepareToPlay (c.rate, 512);
        EXPECT_EQ (processor.getHostSampleRate(), c.rate);
        EXPECT_EQ (ProcessorTestAccess::fadeLength (processor), c.fadeLength) << c.rate;
    }
}

TEST (HostRate, ARateChangeConvertsEveryTrackAgainFromTheFile)
{
    const TemporaryFolder folder;
    const auto file = folder.file ("take.wav");
    ASSERT_TRUE (writeWavFile (file, makeNoise (2, 4410, 0.5f, 1), 44100.0));
    // The file's decoded samples are kept to compare against after returning to 44.1 kHz.
    const auto fileAudio = readWav (file);

    auto processor = makePreparedProcessor (44100.0);
    ASSERT_TRUE (processor->loadTrack (0, file));
    // Slot 7 holds audio with no file behind it, so it can only be converted from what it plays.
    fillSlot (*processor, 7, makeNoise (1, 441, 0.5f, 2));
    // Every value set from here to the start of playback differs from its default, so the rate
    // change below shows which state it resets.
    ProcessorTestAccess::setTrackGain (*processor, 0, 0.25f);
    ProcessorTestAccess::setOutputGainCeiling (*processor, 0.7f);
    ProcessorTestAccess::setOutputGain (*processor, 0.5f);
    ProcessorTestAccess::slot (*processor, 0).loudness = -17.0;
    ProcessorTestAccess::setMatchReady (*processor, true);
    ProcessorTestAccess::setMatchApplied (*processor, true);
    ProcessorTestAccess::setAnalysisStatus (*processor, AnalysisStatus::finished);
    processor->startPlayback();

    processor->prepareToPlay (48000.0, 256);

    // These checks run right after prepareToPlay, before waiting for loads, so the reset is
    // immediate.
    EXPECT_FALSE (processor->matchReady());
    EXPECT_FALSE (processor->matchApplied());
    EXPECT_FALSE (processor->playing());
    EXPECT_EQ (processor->analysisStatus(), AnalysisStatus::idle);
    EXPECT_EQ (processor->outputGainCeiling(), 1.0f);
    EXPECT_EQ (processor->outputGain(), 1.0f);

    ASSERT_TRUE (waitForLoads (*processor));
    EXPECT_EQ (ProcessorTestAccess::slot (*processor, 0).playAudio.getNumSamples(), 4800);
    // 441 × 48000 / 44100 = 480 exactly, for the slot without a file.
    EXPECT_EQ (ProcessorTestAccess::slot (*processor, 7).playAudio.getNumSamples(), 480);
    EXPECT_EQ (processor->trackGain (0), 1.0f);
    EXPECT_EQ (processor->trackGain (7), 1.0f);

    // The measurements are those of what now plays.
    EXPECT_EQ (ProcessorTestAccess::slot (*processor, 0).loudness.load(), measureIntegratedLoudness (ProcessorTestAccess::slot (*processor, 0).playAudio, 48000.0));

    // Back at the first rate, the file's own samples come back unchanged.
    processor->prepareToPlay (44100.0, 256);
    ASSERT_TRUE (waitForLoads (*processor));
    // The track is decoded from its file again instead of converting 4800 samples back down, which
    // is why channel 1 matches the file sample for sample.
    EXPECT_EQ (ProcessorTestAccess::slot (*processor, 0).playAudio.getNumSamples(), 4410);

    for (int i = 0; i < 4410; ++i)
        ASSERT_EQ (ProcessorTestAccess::slot (*processor, 0).playAudio.getSample (1, i), fileAudio.getSample (1, i));
}

TEST (HostRate, ASmallRateChangeOnlyUpdatesTheRate)
{
    auto processor = makePreparedProcessor (48000.0);
    fillSlot (*processor, 0, makeNoise (2, 480));
    ProcessorTestAccess::setMatchReady (*processor, true);
    processor->startPlayback();

    // Half a hertz is below the threshold for rebuilding, so no load starts and the fade stays at
    // 8 ms of 48 kHz.
    processor->prepareToPlay (48000.5, 512);

    EXPECT_FALSE (processor->areTracksLoading());
    EXPECT_EQ (processor->getHostSampleRate(), 48000.5);
    EXPECT_EQ (ProcessorTestAccess::fadeLength (*processor), 384);
    EXPECT_TRUE (processor->matchReady());
    EXPECT_TRUE (processor->playing());
    EXPECT_EQ (ProcessorTestAccess::slot (*processor, 0).playAudio.getNumSamples(), 480);
}

TEST (HostRate, ARateThatIsNotAPositiveNumberChangesNothing)
{
    auto processor = makePreparedProcessor (48000.0);
    fillSlot (*processor, 0, makeNoise (2, 480));
    processor->startPlayback();

    // Zero, negative, NaN and infinite rates are all ignored. The rate, fade length and playback
    // all stay as they were.
    for (const auto rate : {0.0, -44100.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
    {
        processor->prepareToPlay (rate, 512);
        EXPECT_EQ (processor->getHostSampleRate(), 48000.0);
        EXPECT_EQ (ProcessorTestAccess::fadeLength (*processor), 384);
        EXPECT_TRUE (processor->playing());
    }
}

TEST (HostRate, CueAndPausedPositionStayAtTheSameTimeAcrossRateChanges)
{
    // Twelve seconds of audio, so that ten seconds lie inside the track at every rate.
    auto processor = makePreparedProcessor (44100.0);
    // 12 × 44100 = 529200 samples; 441000 is ten seconds in.
    fillSlot (*processor, 0, makeNoise (1, 12 * 44100, 0.5f, 3));
    processor->startPlayback();
    ProcessorTestAccess::setPosition (*processor, 441000);
    // Playback is stopped after the position is set, so the paused position that resumePosition
    // reports is also ten seconds.
    processor->stopPlayback();
    processor->setCuePosition (441000);

    for (const auto rate : {48000.0, 96000.0, 44100.0})
    {
        processor->prepareToPlay (rate, 512);
        // 480000 at 48 kHz, 960000 at 96 kHz and 441000 again at 44.1 kHz. The return to 44.1 kHz
        // yields the original position with no rounding loss.
        const auto tenSeconds = (int64_t) (10.0 * rate);

        EXPECT_EQ (processor->cuePosition(), tenSeconds) << rate;
        EXPECT_EQ (ProcessorTestAccess::resumePosition (*processor), tenSeconds) << rate;
        EXPECT_EQ (processor->position(), tenSeconds) << rate;
        EXPECT_TRUE (processor->cueSet());
    }
}

TEST (HostRate, PositionsAreRoundedToTheNearestSampleAndClampedToTheNewLength)
{
    struct Case
    {
        double from, to;
        int64_t before, after;
    };

    // 1000 samples at 44.1 kHz are 1088.4 at 48 kHz; 1001 are 1089.52; the track's own
    // 4410 samples become 4800, so anything beyond that end is clamped to it.
    const Case cases[]{{44100.0, 48000.0, 1000, 1088},
                       {44100.0, 48000.0, 1001, 1090},
                       {48000.0, 44100.0, 1090, 1001},
                       {44100.0, 48000.0, 4410, 4800},
                       {44100.0, 48000.0, 9999, 4800}};

    for (const auto& c : cases)
    {
        auto processor = makePreparedProcessor (c.from);
        // The track is a tenth of a second long: 4410 samples at 44.1 kHz, or 4800 samples when
        // starting from 48 kHz.
        fillSlot (*processor, 0, makeNoise (1, (int) (c.from / 10.0), 0.5f, 4));
        ProcessorTestAccess::setPosition (*processor, c.before);
        ProcessorTestAccess::setCuePosition (*processor, c.before);
        ProcessorTestAccess::setResumePosition (*processor, c.before);

        // Positions round to the nearest sample, unlike lengths, which round up. 1090 × 44100 /
        // 48000 = 1001.4 gives 1001, and 9999 at 44.1 kHz lies past the converted track's 4800
        // samples.
        processor->prepareToPlay (c.to, 512);

        EXPECT_EQ (processor->position(), c.after) << c.before << " at " << c.from;
        EXPECT_EQ (processor->cuePosition(), c.after) << c.before << " at " << c.from;
        EXPECT_EQ (ProcessorTestAccess::resumePosition (*processor), c.after) << c.before << " at " << c.from;
    }
}
