/*
 * Loads audio files into the processor's slots and checks what each slot then holds, read through
 * ProcessorTestAccess. Each test writes its files into a TemporaryFolder, calls loadTrack, and
 * compares the slot's audio with a separate framework decode, with the source buffer or with exact
 * expected values. The cases cover every codec at several channel counts and rates, a host rate
 * that arrives after loading, refused inputs that must leave the previous track playing, truncated
 * files, the reset of gains and match state, the summary's shorter-than-header flag, replacement,
 * waveform bins and silence.
 */
#include "EncodedFiles.h"
#include "decoding/StereoDownmix.h"
#include "decoding/TrackDecoder.h"
#include "support/AudioFixtures.h"
#include "support/LoadWaiting.h"
#include "support/ProcessorTestAccess.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
/** Each channel a sine of its own frequency and level, so that a test can tell channels
    apart after a lossy codec as well as after a lossless one. */
juce::AudioBuffer<float> distinctChannels (int channels, int samples, double sampleRate)
{
    juce::AudioBuffer<float> audio (channels, samples);

    for (int c = 0; c < channels; ++c)
    {
        // Channel 0 is 220 Hz at 0.8, channel 1 is 440 Hz at 0.4 and channel 5 is 1320 Hz at about
        // 0.133, so no two channels share a frequency or a level.
        const auto sine = makeSine (1, samples, sampleRate, 220.0 * (c + 1), 0.8f / (float) (c + 1));
        audio.copyFrom (c, 0, sine, 0, 0, samples);
    }

    return audio;
}

// The length divided by the rate ratio, rounded up. For 24000 samples at 44100 Hz played at 48000
// Hz, 24000 / 0.91875 is about 26122.45, which gives 26123.
int64_t expectedConvertedLength (int length, double fileRate, double hostRate)
{
    return (int64_t) std::ceil ((double) length / (fileRate / hostRate));
}

// Only the shorter of the two lengths is compared, so a difference in length is not counted here
// and an empty buffer gives 0. Both channel indices must exist in their buffers.
float largestDifference (const juce::AudioBuffer<float>& a, int channelA, const juce::AudioBuffer<float>& b, int channelB)
{
    auto largest = 0.0f;

    for (int i = 0; i < std::min (a.getNumSamples(), b.getNumSamples()); ++i)
        largest = std::max (largest, std::abs (a.getSample (channelA, i) - b.getSample (channelB, i)));

    return largest;
}

// One row of the format matrix: the codec, the number of channels the file is written with, and
// the file's sample rate.
struct FileCase
{
    Codec codec;
    int channels;
    double fileRate;
};

// Builds the SCOPED_TRACE label from the extension without its first character, the channel count
// and the rate printed with no decimals, so 44100.0 shows as 44100.
std::string describe (const FileCase& c)
{
    return (extensionFor (c.codec).substring (1) + " " + juce::String (c.channels) + "ch " + juce::String (c.fileRate, 0) + "Hz")
        .toStdString();
}
} // namespace

TEST (Loading, RealFilesOfEveryFormatLoadAtTheHostRate)
{
    // Only wav, aiff and flac are written with more than two channels; the lossy codecs are tried
    // in mono and stereo only.
    const FileCase cases[]{
        {Codec::wav, 1, 48000.0},
        {Codec::wav, 2, 44100.0},
        {Codec::wav, 6, 48000.0},
        {Codec::aiff, 1, 44100.0},
        {Codec::aiff, 2, 48000.0},
        {Codec::aiff, 4, 48000.0},
        {Codec::flac, 1, 48000.0},
        {Codec::flac, 2, 44100.0},
        {Codec::flac, 6, 48000.0},
        {Codec::ogg, 1, 48000.0},
        {Codec::ogg, 2, 44100.0},
        {Codec::mp3, 1, 48000.0},
        {Codec::mp3, 2, 44100.0},
    };

    // Without the lame encoder the MP3 rows are passed over, and the test reports itself skipped
    // only after every other row has run.
    const auto haveLame = findLameEncoder().existsAsFile();
    const TemporaryFolder folder;
    auto processor = makePreparedProcessor (48000.0);
    int slot = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (describe (c));

        if (c.codec == Codec::mp3 && !haveLame)
            continue;

        const auto source = distinctChannels (c.channels, 24000, c.fileRate);
        const auto file = folder.file ("track-" + juce::String (slot) + extensionFor (c.codec));
        ASSERT_TRUE (writeEncodedFile (c.codec, file, source, c.fileRate));

        double decodedRate = 0.0;
        // The framework's own decode of the written file is the reference for length and content,
        // since a lossy encoder need not give back the source's length.
        const auto reference = decodeWithFramework (file, &decodedRate);
        ASSERT_GT (reference.getNumSamples(), 0);

        // The counter gives each file its own name and picks the slot, wrapping back to slot 0
        // once it passes numSlots, so later cases can land on a slot that is already in use.
        const auto target = slot++ % numSlots;
        ASSERT_TRUE (processor->loadTrack (target, file));

        const auto& loaded = ProcessorTestAccess::slot (*processor, target);
        // Files with more than two channels arrive as stereo, so 6 and 4 channels expect 2, while
        // mono stays at 1.
        const auto expectedChannels = std::min (c.channels, 2);
        EXPECT_TRUE (loaded.loaded);
        EXPECT_EQ (loaded.name, file.getFileName());
        EXPECT_EQ (loaded.fileSampleRate, c.fileRate);
        EXPECT_EQ (loaded.playAudio.getNumChannels(), expectedChannels);

        // The slot holds only the audio at the host rate; the decode it was made from is the
        // loader's own, made again here.
        DecodedTrack decoded;
        // Decoded with the processor's format manager at the host rate. fileAudio must still match
        // the reference decode in length, so this decode is not yet resampled.
        ASSERT_EQ ((int) TrackDecoder::decode (processor->getFormatManager(), file, 48000.0, decoded), (int) LoadFailure::none);
        // A file of more than two channels plays as its stereo downmix, so that every channel
        // is heard.
        const auto fileAudio = StereoDownmix::toStereo (decoded.audio, decoded.layout);
        EXPECT_EQ (fileAudio.getNumChannels(), expectedChannels);
        EXPECT_EQ (fileAudio.getNumSamples(), reference.getNumSamples());
        EXPECT_EQ (loaded.waveform.size(), 512u);
        EXPECT_EQ (processor->trackGain (target), 1.0f);

        // At equal rates the played length is the decode's length; otherwise it is the converted
        // length, rounded up.
        const auto expectedLength = juce::exactlyEqual (c.fileRate, 48000.0)
                                        ? (int64_t) reference.getNumSamples()
                                        : expectedConvertedLength (reference.getNumSamples(), c.fileRate, 48000.0);
        EXPECT_EQ (loaded.playAudio.getNumSamples(), expectedLength);

        // The track holds the file's channels as the framework decodes them, a file of more
        // than two channels mixed down to stereo.
        const auto layout = juce::AudioChannelSet::canonicalChannelSet (c.channels);
        const auto heard = StereoDownmix::toStereo (reference, layout);
        const auto heardSource = StereoDownmix::toStereo (source, layout);

        // Exact equality: the loader's decode and downmix must agree with the framework's sample
        // for sample, codec losses included.
        for (int channel = 0; channel < expectedChannels; ++channel)
            EXPECT_EQ (largestDifference (fileAudio, channel, heard, channel), 0.0f) << channel;

        // Only lossless codecs are held to the source; a lossy codec's output is compared with the
        // reference decode alone.
        if (isLossless (c.codec))
        {
            // The downmix adds up to three channels' rounding.
            for (int channel = 0; channel < expectedChannels; ++channel)
                EXPECT_LT (largestDifference (fileAudio, channel, heardSource, channel), 3.0e-4f) << channel;
        }

        // Only when no rate conversion takes place can the played audio be compared with the
        // file's audio sample for sample.
        if (juce::exactlyEqual (c.fileRate, 48000.0))
        {
            for (int channel = 0; channel < expectedChannels; ++channel)
                EXPECT_EQ (largestDifference (loaded.playAudio, channel, fileAudio, channel), 0.0f) << channel;
        }
    }

    // GTEST_SKIP comes last, so the test shows as skipped while the expectations for every other
    // format still count.
    if (!haveLame)
        GTEST_SKIP() << "lame is not installed, so no MP3 file could be made; the other formats passed";
}

TEST (Loading, LoadsAtTheDefaultRateUntilTheHostGivesOne)
{
    const TemporaryFolder folder;
    const auto file = folder.file ("early.wav");
    ASSERT_TRUE (writeWavFile (file, makeSine (2, 44100, 44100.0, 440.0, 0.5f), 44100.0));

    // The standalone app without an audio device never hears of a rate.
    QuenlarAudioProcessor processor;
    // The processor is never prepared, so the load runs at the default rate: a 44100-sample file
    // at 44.1 kHz comes out as 48000 samples, which means a 48 kHz default.
    ASSERT_TRUE (processor.loadTrack (0, file));
    EXPECT_EQ (ProcessorTestAccess::slot (processor, 0).playAudio.getNumSamples(), 48000);
    // Loudness is already measured with no device present, and lies above the -120 that the slot
    // records for silence.
    EXPECT_GT (ProcessorTestAccess::slot (processor, 0).loudness, -120.0);

    // When a device arrives the track is converted to its rate, from the file's audio.
    processor.prepareToPlay (44100.0, 512);
    // The conversion may finish after prepareToPlay returns, so waitForLoads is awaited before the
    // slot is read.
    ASSERT_TRUE (waitForLoads (processor));
    const auto& slot = ProcessorTestAccess::slot (processor, 0);
    ASSERT_EQ (slot.playAudio.getNumSamples(), 44100);
    const auto fileAudio = readWav (file);

    // Now that the rates match, channel 0 must equal the file bit for bit.
    for (int i = 0; i < 44100; ++i)
        ASSERT_EQ (slot.playAudio.getSample (0, i), fileAudio.getSample (0, i)) << i;
}

TEST (Loading, RefusalsLeaveThePreviousTrackPlaying)
{
    const TemporaryFolder folder;
    const auto good = folder.file ("good.wav");
    ASSERT_TRUE (writeWavFile (good, makeSine (2, 4800, 48000.0, 440.0), 48000.0));

    const auto garbageWav = folder.file ("garbage.wav");
    const auto garbageFlac = folder.file ("garbage.flac");
    const auto garbageMp3 = folder.file ("garbage.mp3");
    const auto garbageOgg = folder.file ("garbage.ogg");
    const auto garbageAiff = folder.file ("garbage.aiff");
    juce::String text;

    // 400 copies of a 41-byte sentence make 16400 bytes of plain text, which is written below
    // under every audio extension.
    for (int i = 0; i < 400; ++i)
        text << "this is not audio, just words in a file. ";

    for (const auto& file : {garbageWav, garbageFlac, garbageMp3, garbageOgg, garbageAiff})
        ASSERT_TRUE (file.replaceWithText (text));

    juce::MemoryBlock wavBytes;
    ASSERT_TRUE (good.loadFileAsData (wavBytes));
    const auto cutInHeader = folder.file ("cut.wav");
    // Keeps only the first 30 bytes of a valid WAV, so the file ends inside its header.
    ASSERT_TRUE (cutInHeader.replaceWithData (wavBytes.getData(), 30));

    const auto empty = folder.file ("empty.wav");
    ASSERT_TRUE (empty.create());

    const auto folderWithExtension = folder.file ("folder.wav");
    ASSERT_TRUE (folderWithExtension.createDirectory());

    const auto unclaimedExtension = folder.file ("audio.txt");
    // Valid WAV bytes under an extension that no registered format claims, so the refusal can rest
    // on the name alone.
    ASSERT_TRUE (good.copyFileTo (unclaimedExtension));

    struct Case
    {
        const char* what;
        int slot;
        juce::File file;
    };

    // Every file case targets slot 2, the occupied one, so a refusal that touched it would show.
    // The last two rows pass the good file with slots outside the range.
    const Case cases[]{
        {"garbage with a .wav name", 2, garbageWav},
        {"garbage with a .flac name", 2, garbageFlac},
        {"garbage with a .mp3 name", 2, garbageMp3},
        {"garbage with a .ogg name", 2, garbageOgg},
        {"garbage with a .aiff name", 2, garbageAiff},
        {"a file cut inside its header", 2, cutInHeader},
        {"an empty file", 2, empty},
        {"a folder", 2, folderWithExtension},
        {"a missing path", 2, folder.file ("missing.wav")},
        {"an extension no format claims", 2, unclaimedExtension},
        {"a slot below the range", -1, good},
        {"a slot above the range", 10, good},
    };

    auto processor = makePreparedProcessor (48000.0);
    // This is the state that each refusal must leave as it is: the loaded track, its gain of 0.5,
    // an applied match and running playback.
    ASSERT_TRUE (processor->loadTrack (2, good));
    ProcessorTestAccess::setTrackGain (*processor, 2, 0.5f);
    ProcessorTestAccess::setMatchApplied (*processor, true);
    processor->startPlayback();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_FALSE (processor->loadTrack (c.slot, c.file));

        // Checked after every case rather than once at the end, so damage from one case is tied to
        // that case's trace.
        const auto& slot = ProcessorTestAccess::slot (*processor, 2);
        EXPECT_TRUE (slot.loaded);
        EXPECT_EQ (slot.name, "good.wav");
        EXPECT_EQ (slot.playAudio.getNumSamples(), 4800);
        EXPECT_EQ (processor->trackGain (2), 0.5f);
        EXPECT_TRUE (processor->matchApplied());
        EXPECT_TRUE (processor->playing());
        EXPECT_EQ (processor->getNumLoadedTracks(), 1);
    }
}

TEST (Loading, AFileCutInsideItsSamplesLoadsWhatItHolds)
{
    const TemporaryFolder folder;
    const auto whole = folder.file ("whole.wav");
    // 10000 stereo frames at 16 bits, so each frame takes 4 bytes of the data chunk.
    ASSERT_TRUE (writeWavFile (whole, makeSine (2, 10000, 48000.0, 440.0, 0.5f), 48000.0, 16));

    juce::MemoryBlock bytes;
    ASSERT_TRUE (whole.loadFileAsData (bytes));
    const auto cut = folder.file ("cut.wav");
    // Keeps the first half of the bytes, while the header still gives the full length.
    ASSERT_TRUE (cut.replaceWithData (bytes.getData(), bytes.getSize() / 2));

    auto processor = makePreparedProcessor (48000.0);
    ASSERT_TRUE (processor->loadTrack (0, cut));

    // Whatever length the header claims, the samples the file no longer has are silent and
    // the ones it has are the original's.
    const auto& audio = ProcessorTestAccess::slot (*processor, 0).playAudio;
    const auto reference = decodeWithFramework (whole);
    const auto* begin = static_cast<const char*> (bytes.getData());
    const auto* end = begin + bytes.getSize();
    const std::string dataTag ("data");
    // Byte offset of the "data" tag. std::search returns end when the tag is absent, and the
    // assertion after it catches that.
    const auto dataChunk = std::search (begin, end, dataTag.begin(), dataTag.end()) - begin;
    ASSERT_LT (dataChunk, (std::ptrdiff_t) bytes.getSize());
    // The number of frames left after the cut: half the bytes, less the tag's offset and its 8
    // bytes of tag and size, divided by 4 bytes a frame. If the tag were at byte 36, 40044 / 2 =
    // 20022 bytes and (20022 - 36 - 8) / 4 = 4994 frames, rounded down.
    const auto available = (int) ((bytes.getSize() / 2 - (size_t) dataChunk - 8) / 4);
    ASSERT_GE (audio.getNumSamples(), available);

    // Channel 1 is compared with the whole file's decode over the frames the cut file still holds.
    for (int i = 0; i < available; ++i)
        ASSERT_EQ (audio.getSample (1, i), reference.getSample (1, i)) << i;

    // Starting at available + 1 skips the frame the cut may split. The rest of the reported length
    // must be silent on channel 0.
    for (int i = available + 1; i < audio.getNumSamples(); ++i)
        ASSERT_EQ (audio.getSample (0, i), 0.0f) << i;
}

TEST (Loading, WithoutAMatchEveryGainReturnsToUnity)
{
    // An applied match is kept across a load (see the loader's tests); without one, a load
    // leaves every track at unity and a match measured before it unusable.
    const TemporaryFolder folder;
    const auto file = folder.file ("new.wav");
    ASSERT_TRUE (writeWavFile (file, makeSine (1, 2000, 48000.0, 440.0), 48000.0));

    auto processor = makePreparedProcessor (48000.0);
    // fillSlot puts audio straight into slots 0 and 5, with no file involved.
    fillSlot (*processor, 0, makeSine (2, 2000, 48000.0, 220.0));
    fillSlot (*processor, 5, makeSine (2, 2000, 48000.0, 330.0));
    // Non-unity gains, an output gain and ceiling of 0.4, a ready match, finished analysis,
    // running playback and a target on slot 5. The load below must clear all of these except the
    // target.
    ProcessorTestAccess::setTrackGain (*processor, 0, 0.3f);
    ProcessorTestAccess::setTrackGain (*processor, 5, 0.6f);
    ProcessorTestAccess::setOutputGain (*processor, 0.4f);
    ProcessorTestAccess::setOutputGainCeiling (*processor, 0.4f);
    ProcessorTestAccess::setMatchReady (*processor, true);
    ProcessorTestAccess::setAnalysisStatus (*processor, AnalysisStatus::finished);
    processor->startPlayback();
    processor->setTargetSlot (5);

    // Slot 3 is empty, so this load adds a track rather than replacing one.
    ASSERT_TRUE (processor->loadTrack (3, file));

    EXPECT_FALSE (processor->playing());
    EXPECT_FALSE (processor->matchReady());
    EXPECT_FALSE (processor->matchApplied());
    EXPECT_FALSE (processor->isRematchPending());
    EXPECT_EQ (processor->analysisStatus(), AnalysisStatus::idle);
    EXPECT_EQ (processor->outputGain(), 1.0f);
    EXPECT_EQ (processor->outputGainCeiling(), 1.0f);

    // The loaded slots 0, 3 and 5 return to 1.0; the empty slots are expected at 0.0.
    for (int i = 0; i < numSlots; ++i)
        EXPECT_EQ (processor->trackGain (i), (i == 0 || i == 3 || i == 5) ? 1.0f : 0.0f) << i;

    // Loading neither selects nor deselects.
    EXPECT_EQ (processor->targetSlot(), 5);
}

TEST (Loading, TheSummarySaysWhenAFileIsShorterThanItsHeader)
{
    // Cut in half after writing, as an interrupted copy leaves a file: the header still
    // gives the whole length. A whole file of any kind says nothing of the sort.
    struct Case
    {
        Codec codec;
        bool cut;
    };

    // Whole files are wav, flac and ogg; cut files are wav, aiff and flac.
    const Case cases[] = {{Codec::wav, false}, {Codec::wav, true}, {Codec::aiff, true}, {Codec::flac, false}, {Codec::flac, true}, {Codec::ogg, false}};
    const TemporaryFolder folder;
    auto processor = makePreparedProcessor (48000.0);
    int index = 0;

    for (const auto& c : cases)
    {
        const auto name = "take" + juce::String (++index) + extensionFor (c.codec);
        SCOPED_TRACE (name + (c.cut ? " cut" : " whole"));
        const auto file = folder.file (name);
        // Four seconds of 16-bit stereo at 48 kHz, which is 192000 frames.
        ASSERT_TRUE (writeEncodedFile (c.codec, file, makeSine (2, 4 * 48000, 48000.0, 440.0, 0.5f), 48000.0, 16));

        if (c.cut)
        {
            juce::MemoryBlock bytes;
            ASSERT_TRUE (file.loadFileAsData (bytes));
            ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize() / 2));
        }

        ASSERT_TRUE (processor->loadTrack (0, file));
        const auto summary = processor->getTrackSummary (0);
        EXPECT_EQ (summary.shorterThanHeader, c.cut);
        // A cut file must still give more than one second, about half of its four; a whole file
        // must give at least its full 192000 samples.
        EXPECT_GT (summary.lengthInSamples, c.cut ? 48000 : 4 * 48000 - 1);
    }

    processor->removeTrack (0);
    EXPECT_FALSE (processor->getTrackSummary (0).shorterThanHeader);
}

TEST (Loading, ReplacesATrackAlreadyInTheSlot)
{
    const TemporaryFolder folder;
    const auto first = folder.file ("first.wav");
    const auto second = folder.file ("second.flac");
    ASSERT_TRUE (writeWavFile (first, makeSine (2, 3000, 48000.0, 440.0), 48000.0));
    ASSERT_TRUE (writeEncodedFile (Codec::flac, second, makeSine (1, 1234, 48000.0, 440.0), 48000.0));

    auto processor = makePreparedProcessor (48000.0);
    ASSERT_TRUE (processor->loadTrack (4, first));
    // The second load goes into the same slot, so the name, channels and length must all be the
    // new file's and the loaded count must stay at 1.
    ASSERT_TRUE (processor->loadTrack (4, second));

    const auto& slot = ProcessorTestAccess::slot (*processor, 4);
    EXPECT_EQ (slot.name, "second.flac");
    EXPECT_EQ (slot.playAudio.getNumChannels(), 1);
    EXPECT_EQ (slot.playAudio.getNumSamples(), 1234);
    EXPECT_EQ (processor->getNumLoadedTracks(), 1);
}

TEST (Loading, AShortFileHasSilentEmptyWaveformBins)
{
    const TemporaryFolder folder;
    const auto file = folder.file ("short.wav");
    ASSERT_TRUE (writeWavFile (file, makeSine (1, 100, 48000.0, 1000.0, 0.5f), 48000.0, 24));

    auto processor = makePreparedProcessor (48000.0);
    ASSERT_TRUE (processor->loadTrack (0, file));

    const auto& slot = ProcessorTestAccess::slot (*processor, 0);
    ASSERT_EQ (slot.waveform.size(), 512u);

    for (int bin = 0; bin < 512; ++bin)
    {
        // Bin b covers samples [b*100/512, (b+1)*100/512), so it holds at most one sample. Bin 5
        // gets sample 0 (0 to 1); bin 6 gets none (1 to 1) and is expected to be 0.
        const auto start = bin * 100 / 512;
        const auto end = (bin + 1) * 100 / 512;
        // A bin with one sample is expected to hold that sample's absolute value.
        const auto expected = end > start ? std::abs (slot.playAudio.getSample (0, start)) : 0.0f;
        EXPECT_EQ (slot.waveform[(size_t) bin], expected) << bin;
    }
}

TEST (Loading, RecordsSilenceAsUnmeasured)
{
    const TemporaryFolder folder;
    const auto file = folder.file ("silence.wav");

    // Silence has neither loudness nor a peak, which the slot records as -120.
    auto processor = makePreparedProcessor (48000.0);
    // 0.1 s of stereo. clear() is needed because an AudioBuffer's samples are undefined after
    // construction.
    juce::AudioBuffer<float> silence (2, 4800);
    silence.clear();
    ASSERT_TRUE (writeWavFile (file, silence, 48000.0));
    ASSERT_TRUE (processor->loadTrack (0, file));
    EXPECT_EQ (ProcessorTestAccess::slot (*processor, 0).loudness, -120.0);
    EXPECT_EQ (ProcessorTestAccess::slot (*processor, 0).truePeak, -120.0);
}
