#include "exportfile/ExportWav.h"

#include "basics/NoThrow.h"
#include "exportfile/ExportWavLayout.h"
#include "exportfile/SealedName.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace
{
constexpr int exportBitsPerSample = 24;
constexpr int revealBufferBytes = 65536;

// The framework's writer converts float channels through a fixed table of 256 channel
// pointers, and writes the rate and the byte rate as 32-bit integers: audio outside these
// limits cannot be written correctly at all.
constexpr int maxExportChannels = 255;

bool canDescribe (int numChannels, double sampleRate)
{
    if (numChannels < 1 || numChannels > maxExportChannels || ! (sampleRate > 0.0))
        return false;

    const auto bytesPerSecond = sampleRate * numChannels * ExportWavLayout::bytesPerSample;
    return bytesPerSecond <= (double) std::numeric_limits<int>::max();
}

// Frames converted per step: a scratch buffer of at most 255 channels of this many samples,
// whatever the length of the export.
constexpr int framesPerBlock = 4096;

/** A failure the stream reported, as the few lowercase words the system gives for it. */
juce::String plainReason (const juce::Result& status, const juce::String& otherwise)
{
    const auto message = status.getErrorMessage().trim().trimCharactersAtEnd (".");
    return message.isNotEmpty() ? message.substring (0, 1).toLowerCase() + message.substring (1) : otherwise;
}

const juce::String incompleteWrite{"it could not be written completely"};

/** Hands the writer a stream it may delete without closing the file, so that the file's
    status can still be read after the writer is gone. The file's stream is unbuffered (the
    writer hands over whole blocks), and a write the system cut short is retried with what
    is left: only the retry, refused, tells why (a full disk, a file-size limit). */
class BorrowedStream : public juce::OutputStream
{
public:
    explicit BorrowedStream (juce::FileOutputStream& streamToUse)
        : stream (streamToUse)
    {
    }

    void flush() override { stream.flush(); }
    bool setPosition (juce::int64 position) override { return stream.setPosition (position); }
    juce::int64 getPosition() override { return stream.getPosition(); }

    bool write (const void* data, size_t bytes) override
    {
        const auto* from = static_cast<const char*> (data);

        while (bytes > 0)
        {
            const auto before = stream.getPosition();

            if (stream.write (from, bytes))
                return true;

            const auto done = stream.getPosition() - before;

            if (done <= 0 || stream.getStatus().failed())
                return false;

            from += done;
            bytes -= (size_t) done;
        }

        return true;
    }

private:
    juce::FileOutputStream& stream;
};

/** Writes the audio through the framework's writer a block at a time; returns whether it was
    written completely and flushed to the disk, counts the samples that had to be clamped,
    and says why when it was not. */
bool writeAudio (const ExportAudio& audio, const juce::File& file, double sampleRate, int64_t& clippedSamples, juce::String& failure)
{
    juce::FileOutputStream stream (file, 0);

    if (! stream.openedOk())
    {
        failure = plainReason (stream.getStatus(), "it could not be created");
        return false;
    }

    const auto channels = audio.numChannels;
    juce::WavAudioFormat wav;
    auto borrowed = std::make_unique<BorrowedStream> (stream);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (borrowed.get(), sampleRate, (unsigned int) channels, exportBitsPerSample, {}, 0));

    if (writer == nullptr)
    {
        failure = "its format could not be written";
        return false;
    }

    borrowed.release(); // the writer owns it now

    juce::HeapBlock<int> scratch ((size_t) channels * framesPerBlock);
    std::vector<int*> pointers ((size_t) channels + 1, nullptr); // the writer reads up to a null

    for (int channel = 0; channel < channels; ++channel)
        pointers[(size_t) channel] = scratch.get() + (size_t) channel * framesPerBlock;

    juce::AudioBuffer<float> copied;
    auto written = true;

    for (int64_t start = 0; written && start < audio.numSamples; start += framesPerBlock)
    {
        const auto count = (int) juce::jmin<int64_t> (framesPerBlock, audio.numSamples - start);
        auto block = audio;

        if (audio.feed != nullptr)
        {
            // Only the track's own frames are fetched; the block's lead-in before the
            // track's first frame stays silent through the offset.
            const auto trackStart = start - audio.offset;
            const auto firstFrame = std::max<int64_t> (0, trackStart);
            const auto leadIn = firstFrame - trackStart;
            const auto frames = (int) std::max<int64_t> (0, count - leadIn);

            if (! audio.feed->copy (firstFrame, frames, copied, failure))
                return false;

            // The block keeps its place in the file, which its fade and dither follow.
            block.source = &copied;
            block.offset = start + leadIn;
        }

        clippedSamples += block.readPcm24 (start, count, pointers.data());
        written = writer->write (const_cast<const int**> (pointers.data()), count);
    }

    // The header is completed, then the file is flushed to the disk, where a failure that
    // the system reports only then (a disk that filled up) shows in the file's status.
    writer.reset();
    stream.flush();

    if (! written || stream.getStatus().failed())
    {
        failure = plainReason (stream.getStatus(), incompleteWrite);
        return false;
    }

    // The writer cannot report a failure of its final header write, so a disk that filled
    // up shows only as a header that promises more than the file holds.
    if (! ExportWavLayout::riffSizeMatchesFile (file))
    {
        failure = incompleteWrite;
        return false;
    }

    return true;
}

enum class AppendResult
{
    notOpened,
    failed,
    written
};

AppendResult appendNameChunk (const juce::File& file, int64_t audioFileSize, const juce::MemoryBlock& chunk)
{
    juce::FileOutputStream stream (file); // opens at the end of the existing file

    if (! stream.openedOk())
        return AppendResult::notOpened;

    const auto riffSize = (uint32_t) ((uint64_t) audioFileSize + chunk.getSize() - 8);
    auto written = stream.setPosition (audioFileSize) && stream.write (chunk.getData(), chunk.getSize());
    written = written && stream.setPosition (4) && stream.writeInt ((int) riffSize);
    stream.flush();

    return written && stream.getStatus().wasOk() ? AppendResult::written : AppendResult::failed;
}

/** Takes a file whose name chunk could not be completed back to the playable WAV it was
    before; a file that cannot even be repaired is removed rather than left with a header
    that lies about its contents. */
void restoreAudioOnly (const juce::File& file, int64_t audioFileSize)
{
    {
        juce::FileOutputStream stream (file);

        const auto truncated = stream.openedOk() && stream.setPosition (audioFileSize) && stream.truncate().wasOk();

        if (truncated && stream.setPosition (4))
        {
            stream.writeInt ((int) (uint32_t) (audioFileSize - 8));
            stream.flush();
        }
    }

    if (file.getSize() != audioFileSize || ! ExportWavLayout::riffSizeMatchesFile (file))
        file.deleteFile();
}

ExportWavResult writeExportWavOrThrow (const ExportAudio& audio,
                                       const juce::File& file,
                                       const juce::String& originalName,
                                       size_t nameFieldBytes,
                                       const SealedName::SealKey* seal,
                                       const juce::String& letter,
                                       double sampleRate)
{
    ExportWavResult result;

    if (! canDescribe (audio.numChannels, sampleRate) || audio.numSamples < 0)
    {
        result.failure = "its audio cannot be held in a WAV file";
        return result;
    }

    // A sealed name is bound to the audio, so its chunk is made once the audio is written;
    // its size is known before.
    auto chunk = seal != nullptr ? juce::MemoryBlock() : ExportWavLayout::makeNameChunk (originalName, nameFieldBytes);
    const auto emptyName = ExportWavLayout::makeNameChunk ({}, nameFieldBytes);
    const auto chunkBytes = seal != nullptr ? SealedName::boundChunkBytes ((size_t) originalName.getNumBytesAsUTF8(), nameFieldBytes) + emptyName.getSize()
                                            : chunk.getSize();

    if (chunk.isEmpty() && seal == nullptr)
    {
        result.failure = "its original name could not be stored";
        return result;
    }

    const auto fileSize = ExportWavLayout::exportedFileSize (audio.numChannels, audio.numSamples, chunkBytes);

    // Refused before anything is touched: past 4 GiB the RIFF sizes would wrap, and the
    // framework would switch to a 64-bit header that the name chunk cannot follow.
    if (! ExportWavLayout::fitsRiffSizes (fileSize))
    {
        result.failure = "it would be larger than a WAV file can be";
        return result;
    }

    file.deleteFile();

    // Audio cut short is no export; the file was ours alone, made just now.
    if (! writeAudio (audio, file, sampleRate, result.clippedSamples, result.failure))
    {
        file.deleteFile();
        return result;
    }

    if (seal != nullptr)
    {
        const auto audioHash = SealedName::audioDataHash (file);

        if (audioHash)
            chunk = SealedName::makeBoundChunk (originalName, nameFieldBytes, *seal, letter, *audioHash);

        if (chunk.isEmpty())
        {
            file.deleteFile();
            result.failure = "its original name could not be sealed";
            return result;
        }

        // The sealed name goes first, so that the empty name chunk still ends the file.
        chunk.append (emptyName.getData(), emptyName.getSize());
    }

    const auto audioFileSize = file.getSize();
    const auto appended = appendNameChunk (file, audioFileSize, chunk);

    if (appended == AppendResult::notOpened)
    {
        result.failure = "its original name could not be added";
        return result;
    }

    // Checked on the closed file: the stream reports neither a short write nor a failed
    // flush of its buffer reliably.
    const auto lengthIsRight = file.getSize() == (int64_t) fileSize;
    result.written = appended == AppendResult::written && lengthIsRight && ExportWavLayout::riffSizeMatchesFile (file);

    if (! result.written)
    {
        result.failure = "its original name could not be added";
        restoreAudioOnly (file, audioFileSize);
    }

    return result;
}
} // namespace

ExportWavResult ExportWav::write (const ExportAudio& audio,
                                  double hostSampleRate,
                                  const juce::File& file,
                                  const juce::String& originalName,
                                  size_t nameFieldBytes,
                                  const SealedName::SealKey* seal,
                                  const juce::String& letter)
{
    ExportWavResult result;

    const auto finished = runWithoutThrowing ([&]
                                              { result = writeExportWavOrThrow (audio, file, originalName, nameFieldBytes, seal, letter, hostSampleRate); });

    // Whatever was left of a write that could not finish is no export.
    if (! finished)
    {
        file.deleteFile();
        result = {};
        result.failure = "it could not be completed";
    }

    return result;
}

juce::String ExportWav::readStoredName (juce::AudioFormatManager& formatManager, const juce::File& file)
{
    {
        auto fileStream = std::make_unique<juce::FileInputStream> (file);

        if (fileStream->openedOk())
        {
            juce::BufferedInputStream stream (fileStream.release(), revealBufferBytes, true);
            const auto search = ExportWavLayout::findStoredName (stream);

            if (search.outcome != ExportWavLayout::NameSearch::Outcome::absent)
                return search.name;
        }
    }

    const std::unique_ptr<juce::AudioFormatReader> reader (formatManager.createReaderFor (file));

    if (reader == nullptr)
        return {};

    for (const auto* key : {"QNL_OriginalName", "INAM"})
        if (reader->metadataValues.containsKey (key))
            return reader->metadataValues.getValue (key, {});

    return {};
}
