#include "CraftedFiles.h"
#include "EncodedFiles.h"
#include "decoding/FiniteSamples.h"
#include "decoding/TrackDecoder.h"
#include "support/AudioFixtures.h"
#include "support/ProcessorTestAccess.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace
{
constexpr auto loadDeadline = std::chrono::seconds (20);

/** More than any of these small files can honestly need, far less than a header's claim. */
constexpr long extraPeakLimitKb = 64 * 1024;

constexpr uint32_t inflatedFrames = 1u << 26; // 64 Mi frames, half a gigabyte per float channel

long peakResidentKb()
{
    rusage usage{};
    getrusage (RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct LoadOutcome
{
    bool finished = false;
    bool loaded = false;
    LoadFailure failure = LoadFailure::none;
};

/** Loads on a thread of its own. When the deadline passes the thread is left behind, with
    the processor it uses, so that a load that never ends fails the test instead of hanging
    the program. */
LoadOutcome loadWithinDeadline (const std::shared_ptr<QuenlarAudioProcessor>& processor, int slot, const juce::File& file)
{
    struct Shared
    {
        std::mutex mutex;
        std::condition_variable done;
        LoadOutcome outcome;
    };

    auto shared = std::make_shared<Shared>();

    std::thread ([owner = std::shared_ptr<QuenlarAudioProcessor> (processor), shared, slot, file]() mutable
                 {
                     const auto loaded = owner->loadTrack (slot, file);
                     const auto failure = owner->getLastLoadFailure();

                     // Let go first, so that the test thread holds the last reference and ends the processor.
                     owner.reset();
                     const std::lock_guard<std::mutex> lock (shared->mutex);
                     shared->outcome = {true, loaded, failure};
                     shared->done.notify_all(); })
        .detach();

    std::unique_lock<std::mutex> lock (shared->mutex);

    if (! shared->done.wait_for (lock, loadDeadline, [&]
                                 { return shared->outcome.finished; }))
        new std::shared_ptr<QuenlarAudioProcessor> (processor); // still in use by the abandoned load

    return shared->outcome;
}

juce::AudioBuffer<float> twoTones (int channels, int frames)
{
    juce::AudioBuffer<float> audio (channels, frames);

    for (int c = 0; c < channels; ++c)
        audio.copyFrom (c, 0, makeSine (1, frames, 48000.0, 300.0 * (c + 1), 0.5f), 0, 0, frames);

    return audio;
}

juce::AudioBuffer<float> withSampleAt (juce::AudioBuffer<float> audio, int channel, int index, float value)
{
    audio.setSample (channel, index, value);
    return audio;
}

juce::MemoryBlock repeated (int bytes)
{
    juce::MemoryBlock block ((size_t) bytes);
    block.fillWith (0x11);
    return block;
}

/** A file found by the decode fuzzer, kept as the fuzzer prints it. */
juce::MemoryBlock fromBase64 (const char* text)
{
    juce::MemoryOutputStream bytes;
    [[maybe_unused]] const auto decoded = juce::Base64::convertFromBase64 (bytes, text);
    return bytes.getMemoryBlock();
}

/** A WAV whose format chunk names a field of bits above 64, for which the framework takes
    the frame size from the byte rate: the only way to a frame above the copy buffer with
    channels the limit allows. */
juce::MemoryBlock wavWithFrameBytes (int channels, int frameBytes, int frames)
{
    auto format = CraftedFiles::wavFormat (channels, 32);
    format.bitsField = 100;
    format.blockAlign = 0;
    format.bytesPerSecond = format.sampleRate * (uint32_t) frameBytes;
    return CraftedFiles::wav (format, (uint32_t) (frameBytes * frames), repeated (frameBytes * frames));
}

juce::MemoryBlock inflatedFlac (const juce::File& scratch, const juce::AudioBuffer<float>& audio)
{
    juce::MemoryBlock bytes;

    if (! writeEncodedFile (Codec::flac, scratch, audio, 48000.0, 16) || ! scratch.loadFileAsData (bytes) || ! CraftedFiles::setFlacTotalSamples (bytes, inflatedFrames))
        return {};

    return bytes;
}

/** STREAMINFO with an inflated length, then a padding block that runs past the end of the
    file, so that the decoder reaches the end while its reader is being made. */
juce::MemoryBlock flacWithMetadataPastTheEnd (const juce::File& scratch, const juce::AudioBuffer<float>& audio)
{
    auto bytes = inflatedFlac (scratch, audio);

    if (bytes.getSize() < 42)
        return {};

    bytes.setSize (42);
    static_cast<unsigned char*> (bytes.getData())[4] = 0; // STREAMINFO, not the last block
    const unsigned char padding[]{0x81, 0xff, 0xff, 0xff, 0, 0, 0, 0};
    bytes.append (padding, sizeof (padding));
    return bytes;
}

struct Case
{
    std::string what;
    juce::String fileName;
    juce::MemoryBlock bytes;
    LoadFailure failure;               // none: the file loads
    juce::AudioBuffer<float> expected; // what a loaded track holds, at 16-bit precision
};
} // namespace

TEST (HostileFiles, EndBoundedAndLeaveThePreviousTrackWhenRefused)
{
    const TemporaryFolder folder;
    const auto stereo = twoTones (2, 1000);
    const auto many = twoTones (64, 600);
    const auto flacSource = twoTones (2, 4800);

    std::vector<Case> cases;
    const auto add = [&] (std::string what, juce::String name, juce::MemoryBlock bytes, LoadFailure failure,
                          juce::AudioBuffer<float> expected = {})
    { cases.push_back ({std::move (what), std::move (name), std::move (bytes), failure, std::move (expected)}); };

    // Channel counts: the framework reads a field of 0x8000 or more as about four billion.
    add ("2000 channels of 32 bits", "c2000.wav", CraftedFiles::wav (CraftedFiles::wavFormat (2000, 32), 8000 * 4, repeated (8000 * 4)), LoadFailure::tooManyChannels);
    add ("a channel field of 0xFFFF", "cffff.wav", CraftedFiles::wav (CraftedFiles::wavFormat (0xffff, 16), 0xfffffff0u, repeated (8192)), LoadFailure::tooManyChannels);
    add ("a channel field of 0x8000", "c8000.wav", CraftedFiles::wav (CraftedFiles::wavFormat (0x8000, 16), 0xfffffff0u, repeated (8192)), LoadFailure::tooManyChannels);
    add ("3000 channels in an AIFF", "c3000.aiff", CraftedFiles::aiff (3000, 16, 4, 6000 * 4 + 8, repeated (6000 * 4)), LoadFailure::tooManyChannels);
    add ("one channel above the limit", "c1441.wav", CraftedFiles::wav (CraftedFiles::wavFormat (1441, 8), 1441 * 4, repeated (1441 * 4)), LoadFailure::tooManyChannels);
    add ("the most channels, filling the copy buffer", "c1440.wav", CraftedFiles::wav (CraftedFiles::wavFormat (1440, 32), 5760 * 4, repeated (5760 * 4)), LoadFailure::none);
    const auto extensible = [] (int channels)
    {
        auto format = CraftedFiles::wavFormat (channels, 16);
        format.formatTag = 0xfffe;
        format.channelMask = 0x3ffff; // every named speaker, the rest unnamed
        return format;
    };
    add ("129 extensible channels", "x129.wav", CraftedFiles::wav (extensible (129), 129 * 2 * 4, repeated (129 * 2 * 4)), LoadFailure::tooManyChannels);
    add ("128 extensible channels", "x128.wav", CraftedFiles::wav (extensible (128), 128 * 2 * 600, CraftedFiles::int16LittleEndian (twoTones (128, 600))), LoadFailure::none, twoTones (2, 600));
    add ("64 channels", "c64.wav", CraftedFiles::wav (CraftedFiles::wavFormat (64, 16), 64 * 2 * 600, CraftedFiles::int16LittleEndian (many)), LoadFailure::none, twoTones (2, 600));

    // Frame sizes at the copy buffer's edge, and sample depths the readers do not convert.
    add ("a frame of 5761 bytes", "f5761.wav", wavWithFrameBytes (1440, 5761, 4), LoadFailure::unsupported);
    add ("a frame of 5760 bytes", "f5760.wav", wavWithFrameBytes (1440, 5760, 4), LoadFailure::none);
    auto trappingFormat = CraftedFiles::wavFormat (2, 16);
    trappingFormat.bitsField = 100;
    trappingFormat.sampleRate = 0xffffffffu;     // -1 to the framework
    trappingFormat.bytesPerSecond = 0x80000000u; // -2^31, which divided by -1 overflows
    add ("a byte rate the frame size division traps on", "trap.wav", CraftedFiles::wav (trappingFormat, 4000, CraftedFiles::int16LittleEndian (stereo)), LoadFailure::unsupported);
    add ("33 bits per sample in an AIFF", "b33.aiff", CraftedFiles::aiff (2, 33, 100, 800 + 8, repeated (800)), LoadFailure::unsupported);

    // Rates far below any recording's, which converting would multiply the frames of.
    const auto atRate = [&] (uint32_t rate)
    {
        auto format = CraftedFiles::wavFormat (2, 16);
        format.sampleRate = rate;
        format.bytesPerSecond = rate * 4;
        return CraftedFiles::wav (format, 4000, CraftedFiles::int16LittleEndian (stereo));
    };
    add ("a WAV at 999 Hz", "r999.wav", atRate (999), LoadFailure::unsupported);
    add ("a WAV at 1000 Hz", "r1000.wav", atRate (1000), LoadFailure::none);
    add ("a 95-byte FLAC at 1 Hz", "r1.flac", fromBase64 ("ZkxhQwAAACQQAAAAACQQABAAAAAQAAAATwAATwH0AvAAAABAODqKm4i3OARhUiqEAHJlZmVyZW5jZSBsaWJGTEFDIDAuNC4yIDIwMTIyMDIy8m1vdhkNBkGj46OWD5o="), LoadFailure::unsupported);

    // Lengths that claim far more than the bytes present.
    add ("an inflated WAV length", "long.wav", CraftedFiles::wav (CraftedFiles::wavFormat (2, 16), inflatedFrames * 4, CraftedFiles::int16LittleEndian (stereo)), LoadFailure::none, stereo);
    add ("an inflated RF64 length", "long-rf64.wav", CraftedFiles::rf64 (CraftedFiles::wavFormat (2, 16), (uint64_t) inflatedFrames * 4, CraftedFiles::int16LittleEndian (stereo)), LoadFailure::none, stereo);
    add ("an inflated AIFF length", "long.aiff", CraftedFiles::aiff (2, 16, inflatedFrames, inflatedFrames * 4 + 8, CraftedFiles::int16BigEndian (stereo)), LoadFailure::none, stereo);
    add ("an inflated FLAC length", "long.flac", inflatedFlac (folder.file ("honest.flac"), flacSource), LoadFailure::none, flacSource);
    add ("a FLAC whose metadata runs past the end", "meta.flac", flacWithMetadataPastTheEnd (folder.file ("honest2.flac"), flacSource), LoadFailure::notAudio);
    add ("a WAV length with no data after it", "empty-data.wav", CraftedFiles::wav (CraftedFiles::wavFormat (2, 16), inflatedFrames * 4, {}), LoadFailure::notAudio);

    // Metadata chunks that the framework gives a buffer of their declared size.
    const auto claim = [&] (const char* tag, bool bigEndian)
    { return CraftedFiles::chunk (tag, 0x7ffffff0u, repeated (64), bigEndian); };
    add ("a bext chunk claiming 2 GiB", "bext.wav", CraftedFiles::wav (CraftedFiles::wavFormat (2, 16), 4000, CraftedFiles::int16LittleEndian (stereo), claim ("bext", false)), LoadFailure::unsupported);
    add ("a smpl chunk claiming 2 GiB", "smpl.wav", CraftedFiles::wav (CraftedFiles::wavFormat (2, 16), 4000, CraftedFiles::int16LittleEndian (stereo), claim ("smpl", false)), LoadFailure::unsupported);
    add ("an AIFF INST chunk claiming 2 GiB", "inst.aiff", CraftedFiles::aiff (2, 16, 1000, 4008, CraftedFiles::int16BigEndian (stereo), claim ("INST", true)), LoadFailure::unsupported);
    add ("a bext chunk that fits", "bext-fits.wav", CraftedFiles::wav (CraftedFiles::wavFormat (2, 16), 4000, CraftedFiles::int16LittleEndian (stereo), CraftedFiles::chunk ("bext", 64, repeated (64))), LoadFailure::none, stereo);

    // Samples that are not numbers.
    const auto floatWav = [&] (float bad)
    { return CraftedFiles::wav (CraftedFiles::wavFormat (2, 32, true), 1000 * 8, CraftedFiles::float32LittleEndian (withSampleAt (stereo, 1, 500, bad))); };
    add ("a NaN sample", "nan.wav", floatWav (std::numeric_limits<float>::quiet_NaN()), LoadFailure::invalidSamples);
    add ("a +inf sample", "pinf.wav", floatWav (std::numeric_limits<float>::infinity()), LoadFailure::invalidSamples);
    add ("a -inf sample", "ninf.wav", floatWav (-std::numeric_limits<float>::infinity()), LoadFailure::invalidSamples);
    add ("a sample near the largest float", "huge.wav", floatWav (3.0e38f), LoadFailure::invalidSamples);
    add ("a sample past +144 dBFS", "past.wav", floatWav (-2.0f * FiniteSamples::largestFileSample), LoadFailure::invalidSamples);

    const auto good = folder.file ("good.wav");
    ASSERT_TRUE (writeWavFile (good, makeSine (2, 4800, 48000.0, 440.0), 48000.0));
    std::shared_ptr<QuenlarAudioProcessor> processor = makePreparedProcessor (48000.0);
    ASSERT_TRUE (processor->loadTrack (2, good));
    const auto goodPeaks = ProcessorTestAccess::slot (*processor, 2).waveform;

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_GT (c.bytes.getSize(), 0u);
        const auto file = folder.file (c.fileName);
        ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));

        const auto peakBefore = peakResidentKb();
        const auto outcome = loadWithinDeadline (processor, 5, file);
        ASSERT_TRUE (outcome.finished) << "loadTrack did not return within the deadline";
        EXPECT_LE (peakResidentKb() - peakBefore, extraPeakLimitKb);

        EXPECT_EQ (outcome.loaded, c.failure == LoadFailure::none);
        EXPECT_EQ ((int) outcome.failure, (int) c.failure);

        const auto& previous = ProcessorTestAccess::slot (*processor, 2);
        EXPECT_TRUE (previous.loaded);
        EXPECT_EQ (previous.name, "good.wav");
        EXPECT_EQ (previous.playAudio.getNumSamples(), 4800);
        EXPECT_EQ (previous.waveform, goodPeaks);

        const auto& slot = ProcessorTestAccess::slot (*processor, 5);

        if (! outcome.loaded)
        {
            EXPECT_FALSE (slot.loaded && slot.name == c.fileName);
            continue;
        }

        EXPECT_EQ (slot.name, c.fileName);
        EXPECT_LE (slot.playAudio.getNumChannels(), 2);

        if (c.expected.getNumSamples() == 0)
            continue;

        // Only the samples the file holds: its first two channels, nothing after its data.
        ASSERT_EQ (slot.playAudio.getNumSamples(), c.expected.getNumSamples());
        ASSERT_EQ (slot.playAudio.getNumChannels(), c.expected.getNumChannels());

        for (int channel = 0; channel < c.expected.getNumChannels(); ++channel)
            for (int i = 0; i < c.expected.getNumSamples(); ++i)
                ASSERT_NEAR (slot.playAudio.getSample (channel, i), c.expected.getSample (channel, i), 1.0e-4f) << channel << " " << i;
    }
}

TEST (HostileFiles, ATruncatedCompressedFileLoadsWhatItHolds)
{
    const TemporaryFolder folder;
    const auto whole = folder.file ("whole.flac");
    // Long enough that the missing half spans several decode steps.
    constexpr int frames = 10 * 48000;
    const auto source = twoTones (2, frames);
    ASSERT_TRUE (writeEncodedFile (Codec::flac, whole, source, 48000.0, 16));

    juce::MemoryBlock bytes;
    ASSERT_TRUE (whole.loadFileAsData (bytes));
    const auto cut = folder.file ("cut.flac");
    ASSERT_TRUE (cut.replaceWithData (bytes.getData(), bytes.getSize() / 2));

    DecodedTrack decoded;
    juce::FlacAudioFormat flac;
    ASSERT_EQ ((int) TrackDecoder::decodeAs (flac, cut, 48000.0, decoded), (int) LoadFailure::none);

    // About half the frames survive; what is there is the original's, and the silence the
    // reader gives for the missing half is not kept.
    const auto length = decoded.audio.getNumSamples();
    EXPECT_GT (length, frames / 4);
    EXPECT_LT (length, frames * 3 / 4);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < length; ++i)
            ASSERT_NEAR (decoded.audio.getSample (channel, i), source.getSample (channel, i), 1.0e-4f) << channel << " " << i;
}

TEST (HostileFiles, AnHonestCompressedFileKeepsItsSilentEnding)
{
    // Several decode steps of digital silence end the file; its header tells the truth, so
    // nothing of it is taken for the silence a reader gives past the end of its data.
    const TemporaryFolder folder;
    constexpr int toneFrames = 48000;
    constexpr int frames = toneFrames + 4 * TrackDecoder::decodeStep;
    juce::AudioBuffer<float> source (2, frames);
    source.clear();
    source.copyFrom (0, 0, twoTones (2, toneFrames), 0, 0, toneFrames);
    source.copyFrom (1, 0, twoTones (2, toneFrames), 1, 0, toneFrames);

    const auto file = folder.file ("silent-ending.flac");
    ASSERT_TRUE (writeEncodedFile (Codec::flac, file, source, 48000.0, 16));

    DecodedTrack decoded;
    juce::FlacAudioFormat flac;
    ASSERT_EQ ((int) TrackDecoder::decodeAs (flac, file, 48000.0, decoded), (int) LoadFailure::none);
    EXPECT_EQ (decoded.audio.getNumSamples(), frames);
}
