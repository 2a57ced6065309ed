/*
 * Tests the export writer, which appends a masked "qnln" name chunk after ordinary 24-bit WAV
 * audio, and the reader that finds that name again. Files are written through the processor and
 * then checked in three ways: as raw bytes with the small helpers below, reopened with the
 * library's WAV reader, or rebuilt with RiffBytes into the shapes that other programs and damaged
 * files leave behind. FileSizeLimit makes a write run out of room part-way, so the failure cases
 * can check what is left on disk. When the chunk walk finds no name chunk, the reader falls back
 * to the standard INAM title.
 */
#include "FileSizeLimit.h"
#include "RiffBytes.h"
#include "exportfile/ExportWavLayout.h"
#include "support/AudioFixtures.h"
#include "support/ProcessorTestAccess.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
// The whole file as one block, for checks by byte offset.
juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

// Reads a little-endian 32-bit value, the way RIFF size fields are stored. The caller keeps offset
// + 4 within the block.
uint32_t uint32At (const juce::MemoryBlock& bytes, size_t offset)
{
    return juce::ByteOrder::littleEndianInt (static_cast<const char*> (bytes.getData()) + offset);
}

// Returns the raw bytes as a std::string, so zero bytes and non-text chunk ids compare exactly.
std::string stringAt (const juce::MemoryBlock& bytes, size_t offset, size_t length)
{
    return std::string (static_cast<const char*> (bytes.getData()) + offset, length);
}

// Puts exactly these bytes at the path and fails the current test if the write does not succeed.
void replaceFile (const juce::File& file, const std::string& bytes)
{
    file.deleteFile();
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
}

// The true argument hands the stream to the reader, so the released stream is not leaked. A null
// result means the bytes were not recognised as WAV.
std::unique_ptr<juce::AudioFormatReader> wavReaderFor (const juce::File& file)
{
    juce::WavAudioFormat wav;
    return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (file.createInputStream().release(), true));
}

/** An exported file split where the framework's audio ends and the name chunk begins. */
struct ExportedFile
{
    // audio is everything before the name chunk. nameChunk is that chunk's 8-byte header, its
    // masked name and any pad byte.
    std::string audio, nameChunk;
};

// Assumes the name chunk is the last thing in the file and has the size makeNameChunk gives for
// this name, so the two halves can be joined again around inserted bytes.
ExportedFile splitExport (const juce::File& file, const juce::String& name)
{
    const auto bytes = bytesOf (file);
    const auto chunkSize = ExportWavLayout::makeNameChunk (name).getSize();
    const auto all = stringAt (bytes, 0, bytes.getSize());
    return {all.substr (0, all.size() - chunkSize), all.substr (all.size() - chunkSize)};
}

// Sets the RIFF size at offset 4 to the byte count after the first 8 bytes, so a hand-edited file
// stays self-consistent. For example, a 100-byte string gets 92.
std::string withRiffSize (std::string bytes)
{
    const auto size = RiffBytes::littleEndian ((uint32_t) (bytes.size() - 8));
    bytes.replace (4, 4, size);
    return bytes;
}

// Writes 480 frames of a stereo 24-bit 48 kHz sine with the library's own writer. The file carries
// any INAM title given in metadata but no name chunk.
bool writeTitledWav (const juce::File& file, const juce::StringPairArray& metadata)
{
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 48000.0, 2, 24, metadata, 0));

    if (writer == nullptr)
        return false;

    // The writer owns the stream only once it has been created. Releasing earlier would leak the
    // stream when creation fails, and releasing later would delete it twice.
    stream.release();
    return writer->writeFromAudioSampleBuffer (makeSine (2, 480, 48000.0, 440.0, 0.5f), 0, 480);
}

// Each test gets a fresh temporary folder and its own processor prepared at 48 kHz, so a host rate
// changed by one test does not reach the others.
class ExportWav : public testing::Test
{
protected:
    TemporaryFolder temporary;
    std::unique_ptr<QuenlarAudioProcessor> processor = makePreparedProcessor (48000.0);
};
} // namespace

TEST_F (ExportWav, RoundTripKeepsAudioAndAppendsExactlyTheNameChunk)
{
    struct Case
    {
        juce::String name;
        // nameBytes is the UTF-8 length of name, and padBytes is the zero byte added after an
        // odd-sized chunk. Together they fix where the audio ends.
        uint32_t nameBytes;
        uint32_t padBytes;
        int channels, samples;
        double rate;
    };

    // An empty name still yields an 8-byte chunk header with size 0. For "ab.cd" the chunk is 8 +
    // 5 + 1 pad = 14 bytes; for "ab.wav" it is 8 + 6 = 14 bytes with no pad. The last two names
    // are multi-byte UTF-8, with their byte counts given rather than character counts.
    const Case cases[] = {
        {"", 0, 0, 2, 4800, 48000.0},
        {"ab.cd", 5, 1, 2, 4801, 48000.0},
        {"ab.wav", 6, 0, 1, 999, 44100.0},
        {juce::String::fromUTF8 ("Mo\xcc\x88tley \xe2\x80\x94 \xe6\x9b\xb2.flac"), 21, 1, 2, 3, 96000.0},
        {juce::String::fromUTF8 ("\xf0\x9f\x8e\xb9 keys.mp3"), 13, 1, 3, 100, 22050.0},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The export takes its sample rate from the host rate, which the reader check below
        // compares against.
        ProcessorTestAccess::setHostSampleRate (*processor, c.rate);
        const auto audio = makeNoise (c.channels, c.samples, 0.9f, c.samples);
        const auto file = temporary.file ("A.wav");

        ASSERT_TRUE (processor->writeExportWav (audio, file, c.name));

        const auto bytes = bytesOf (file);
        // With "ab.cd" the file ends in 8 header + 5 name + 1 pad bytes, so audioEnd is the size
        // minus 14, which is the offset of the chunk id.
        const auto audioEnd = bytes.getSize() - 8 - c.nameBytes - c.padBytes;
        EXPECT_EQ ((uint64_t) bytes.getSize(), ExportWavLayout::exportedFileSize (c.channels, c.samples, 8 + c.nameBytes + c.padBytes));
        // The RIFF size must cover the appended chunk, not only the audio the library wrote.
        EXPECT_EQ (uint32At (bytes, 4), bytes.getSize() - 8) << "RIFF size";
        EXPECT_EQ (stringAt (bytes, 0, 4), "RIFF");
        EXPECT_EQ (stringAt (bytes, audioEnd, 4), "qnln");
        EXPECT_EQ (uint32At (bytes, audioEnd + 4), c.nameBytes);
        // The name is stored XOR-masked, so its plain UTF-8 does not appear in the file.
        EXPECT_EQ (stringAt (bytes, audioEnd + 8, c.nameBytes), RiffBytes::masked (c.name.toRawUTF8()));

        if (c.padBytes == 1)
        {
            // The pad byte after an odd name is zero and is not counted in the chunk size checked
            // above.
            EXPECT_EQ (stringAt (bytes, bytes.getSize() - 1, 1), std::string (1, '\0'));
        }

        const auto reader = wavReaderFor (file);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->bitsPerSample, 24u);
        EXPECT_FALSE (reader->usesFloatingPointData);
        EXPECT_EQ (reader->sampleRate, c.rate);
        EXPECT_EQ (reader->numChannels, (unsigned int) c.channels);
        EXPECT_EQ (reader->lengthInSamples, c.samples);
        // The name must not also be written into the standard INAM title.
        EXPECT_FALSE (reader->metadataValues.containsKey ("INAM"));

        juce::AudioBuffer<float> readBack (c.channels, c.samples);
        ASSERT_TRUE (reader->read (&readBack, 0, c.samples, 0, true, true));

        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < c.samples; ++i)
                ASSERT_NEAR (readBack.getSample (ch, i), audio.getSample (ch, i), 1.0f / (1 << 22)) << ch << ":" << i;

        // Reading back must return exactly the string written, the empty one included.
        EXPECT_EQ (processor->readStoredName (file), c.name);
    }
}

TEST_F (ExportWav, WritingAgainReplacesTheFileWithOneNameChunk)
{
    const auto file = temporary.file ("B.wav");
    const auto audio = makeSine (2, 1000, 48000.0, 100.0);

    ASSERT_TRUE (processor->writeExportWav (audio, file, "first name.wav"));
    // The second write must replace the file rather than add a second chunk. The size below fits a
    // single 8 + 10 byte chunk for "second.wav".
    ASSERT_TRUE (processor->writeExportWav (audio, file, "second.wav"));

    EXPECT_EQ ((uint64_t) file.getSize(), ExportWavLayout::exportedFileSize (2, 1000, 8 + 10));
    EXPECT_EQ (processor->readStoredName (file), "second.wav");
}

TEST_F (ExportWav, NamesSurviveChangesByOtherPrograms)
{
    const juce::String name ("Original Take.wav");
    const auto source = temporary.file ("source.wav");
    ASSERT_TRUE (processor->writeExportWav (makeSine (2, 301, 48000.0, 440.0), source, name));
    const auto exported = splitExport (source, name);
    // A comment list of 13 bytes, as a tagging program may insert it, with its pad byte.
    const auto oddList = "LIST" + RiffBytes::littleEndian (13) + "INFOICMT" + RiffBytes::littleEndian (1) + "x" + std::string (1, '\0');

    struct Case
    {
        const char* what;
        std::string bytes;
        juce::String expected;
    };

    // The name "Original Take.wav" is 17 bytes, so its chunk holds 17 + 1 pad = 18 bytes after the
    // header. A declared size of 19 therefore overruns by one, and like 1000 it must give no name
    // rather than a cut-off one. The LIST case shifts the name by an odd size plus its pad. The
    // RIFF-size case leaves the name past the declared end.
    const Case cases[] = {
        {"unchanged", exported.audio + exported.nameChunk, name},
        {"odd-sized LIST inserted before the name",
         withRiffSize (exported.audio + oddList + exported.nameChunk), name},
        {"RIFF size left as it was before the name was appended",
         withRiffSize (exported.audio) + exported.nameChunk, name},
        {"name size runs past the end",
         exported.audio + "qnln" + RiffBytes::littleEndian (1000) + exported.nameChunk.substr (8), ""},
        {"name size one past the end",
         exported.audio + "qnln" + RiffBytes::littleEndian ((uint32_t) name.getNumBytesAsUTF8() + 2) + exported.nameChunk.substr (8), ""},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Every case reuses one path, and replaceFile overwrites it.
        const auto file = temporary.file ("changed.wav");
        replaceFile (file, c.bytes);
        EXPECT_EQ (processor->readStoredName (file), c.expected);
    }
}

TEST_F (ExportWav, FilesWithoutANameChunkFallBackToTheirTitle)
{
    juce::StringPairArray titled;
    titled.set ("INAM", "Old Title.wav");

    const auto titledWav = temporary.file ("titled.wav");
    const auto plainWav = temporary.file ("plain.wav");
    // Both files come from the library's writer, so neither has a name chunk. Only the first has
    // an INAM title.
    ASSERT_TRUE (writeTitledWav (titledWav, titled));
    ASSERT_TRUE (writeTitledWav (plainWav, {}));

    // A chunk whose size jumps past the end hides the name chunk behind it from the walk,
    // which then leaves the answer to the format's own reader and its title.
    const auto titledBytes = bytesOf (titledWav);
    const auto jumped = temporary.file ("jumped.wav");
    const auto damagedChunk = "junk" + RiffBytes::littleEndian (0x7fff0000u) + std::string (4, '\0');
    const auto hiddenName = "qnln" + RiffBytes::littleEndian (6) + RiffBytes::masked ("Hidden");
    // withRiffSize makes the RIFF size cover both the bad chunk and the hidden one, so only the
    // bad chunk's own size stops the walk.
    replaceFile (jumped, withRiffSize (stringAt (titledBytes, 0, titledBytes.getSize()) + damagedChunk + hiddenName));

    // A valid audio file of another format; no name is expected from it.
    const auto aiff = temporary.file ("track.aiff");
    {
        auto stream = std::make_unique<juce::FileOutputStream> (aiff);
        juce::AiffAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), 48000.0, 2, 24, {}, 0));
        ASSERT_NE (writer, nullptr);
        stream.release();
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (makeSine (2, 480, 48000.0, 440.0), 0, 480));
    }

    // A text file, a text file named .wav, a missing path and a folder must each give an empty
    // name rather than an error.
    const auto text = temporary.file ("notes.txt");
    const auto textAsWav = temporary.file ("notes.wav");
    ASSERT_TRUE (text.replaceWithText ("Original Take.wav is the one I like."));
    ASSERT_TRUE (textAsWav.replaceWithText ("RIFF? Not at all."));

    struct Case
    {
        juce::File file;
        juce::String expected;
    };

    const Case cases[] = {
        {titledWav, "Old Title.wav"},
        {jumped, "Old Title.wav"},
        {plainWav, ""},
        {aiff, ""},
        {text, ""},
        {textAsWav, ""},
        {temporary.file ("missing.wav"), ""},
        {temporary.folder(), ""},
    };

    for (const auto& c : cases)
        EXPECT_EQ (processor->readStoredName (c.file), c.expected) << c.file.getFileName();
}

TEST_F (ExportWav, AnEmptyNameChunkEndsTheSearchWithoutTheTitle)
{
    juce::StringPairArray titled;
    titled.set ("INAM", "Old Title.wav");
    const auto file = temporary.file ("titled.wav");
    ASSERT_TRUE (writeTitledWav (file, titled));

    const auto bytes = bytesOf (file);
    // Finding an 8-byte name chunk of size 0 settles the answer as empty, so the INAM title
    // written before it is not used.
    replaceFile (file, withRiffSize (stringAt (bytes, 0, bytes.getSize()) + "qnln" + RiffBytes::littleEndian (0)));

    EXPECT_EQ (processor->readStoredName (file), "");
}

TEST_F (ExportWav, FilesPastFourGibibytesAreRefusedBeforeAnythingIsWritten)
{
    // 255 channels that all read one zeroed block: more than 4 GiB of 24-bit audio from
    // 22 MB of memory that is never touched when the size is checked first. The size limit
    // makes a missing check fail fast instead of filling the disk.
    constexpr int channels = 255;
    constexpr int samples = 5614337;
    // 255 channels × 3 bytes × 5614337 samples is 4294967805 bytes of audio, which is past 2^32 =
    // 4294967296. One sample fewer gives 4294967040, which the second check shows still fits.
    ASSERT_FALSE (ExportWavLayout::fitsRiffSizes (ExportWavLayout::exportedFileSize (channels, samples, 8)));
    ASSERT_TRUE (ExportWavLayout::fitsRiffSizes (ExportWavLayout::exportedFileSize (channels, samples - 1, 8)));

    // A single zeroed block of 5614337 floats, about 22 MB, is shared by every channel pointer.
    juce::HeapBlock<float> zeros ((size_t) samples, true);
    std::vector<float*> pointers ((size_t) channels, zeros.get());
    const juce::AudioBuffer<float> huge (pointers.data(), channels, samples);
    const auto file = temporary.file ("huge.wav");

    // 1 << 20 bytes is 1 MiB.
    const FileSizeLimit limit (1 << 20);
    EXPECT_FALSE (processor->writeExportWav (huge, file, ""));
    // The refusal comes before the file is even created.
    EXPECT_FALSE (file.exists());
}

TEST_F (ExportWav, AudioThatCannotBeDescribedIsRefused)
{
    const auto file = temporary.file ("nothing.wav");

    // A default-constructed buffer has no channels and no samples.
    EXPECT_FALSE (processor->writeExportWav (juce::AudioBuffer<float>(), file, "x.wav"));
    EXPECT_FALSE (file.exists());

    // A host rate of zero must be refused as well, again without creating the file.
    ProcessorTestAccess::setHostSampleRate (*processor, 0.0);
    EXPECT_FALSE (processor->writeExportWav (makeSine (2, 10, 48000.0, 100.0), file, "x.wav"));
    EXPECT_FALSE (file.exists());
}

TEST_F (ExportWav, ANameChunkCutShortByAFullDiskIsAFailure)
{
    const auto audio = makeSine (2, 1000, 48000.0, 100.0);
    const auto file = temporary.file ("A.wav");
    // The size of the audio alone, with 0 extra bytes for a name chunk.
    const auto audioSize = (int64_t) ExportWavLayout::exportedFileSize (2, 1000, 0);

    {
        // This leaves room for only 5 bytes past the audio. That is less than the 8-byte header
        // plus the 17-byte name and its pad, so the name chunk is cut short.
        const FileSizeLimit limit ((uint64_t) audioSize + 5);
        EXPECT_FALSE (processor->writeExportWav (audio, file, "Original Take.wav"));
    }

    // What stays is the playable audio without a name, not a file whose sizes lie.
    ASSERT_TRUE (file.existsAsFile());
    // The partial chunk is gone: the file is back to exactly the audio size, and its RIFF size
    // matches.
    EXPECT_EQ (file.getSize(), audioSize);
    EXPECT_TRUE (ExportWavLayout::riffSizeMatchesFile (file));
    const auto reader = wavReaderFor (file);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 1000);
    EXPECT_EQ (processor->readStoredName (file), "");
}

TEST_F (ExportWav, AudioCutShortByAFullDiskIsAFailure)
{
    // Short audio stays in the writer's buffer until the file is closed, so only that last
    // flush meets the full disk; longer audio meets it while it is being written.
    for (const auto samples : {5000, 20000})
    {
        SCOPED_TRACE (samples);
        const auto file = temporary.file ("A.wav");
        const auto audioSize = ExportWavLayout::exportedFileSize (2, samples, 0);

        // For 5000 stereo frames the audio data alone is 30000 bytes. The limit stops the file 100
        // bytes short of the full audio.
        const FileSizeLimit limit (audioSize - 100);
        EXPECT_FALSE (processor->writeExportWav (makeNoise (2, samples), file, "Original Take.wav"));
    }
}

TEST_F (ExportWav, ANameBehindMillionsOfEmptyChunksIsFound)
{
    // 32 MB of empty chunks before the name: every one of them is walked.
    constexpr int emptyChunks = 4 << 20;
    const std::string empty = "junk" + RiffBytes::littleEndian (0);
    // The RIFF size starts at 0 and is filled in by withRiffSize once every chunk has been
    // appended.
    std::string bytes = "RIFF" + RiffBytes::littleEndian (0) + "WAVE";
    // Reserving once avoids repeated regrowth of a 32 MB string. The 64 spare bytes cover the
    // 16-byte name chunk.
    bytes.reserve (bytes.size() + (size_t) emptyChunks * empty.size() + 64);

    for (int i = 0; i < emptyChunks; ++i)
        bytes += empty;

    bytes += "qnln" + RiffBytes::littleEndian (8) + RiffBytes::masked ("Deep.wav");
    const auto file = temporary.file ("deep.wav");
    replaceFile (file, withRiffSize (bytes));

    EXPECT_EQ (processor->readStoredName (file), "Deep.wav");
}
