#include "engine/QuenlarAudioProcessor.h"
#include "export/ExportWavLayout.h"

#include <limits>

namespace
{
constexpr int exportBitsPerSample = 24;
constexpr size_t audioStreamBufferBytes = 32768;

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

bool writeAudio (const juce::AudioBuffer<float>& audio, const juce::File& file, double sampleRate)
{
    auto stream = std::make_unique<juce::FileOutputStream> (file, audioStreamBufferBytes);

    if (! stream->openedOk())
        return false;

    const auto channels = audio.getNumChannels();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned int) channels, exportBitsPerSample, {}, 0));

    if (writer == nullptr)
        return false;

    stream.release(); // the writer owns it now

    const auto written = writer->writeFromFloatArrays (audio.getArrayOfReadPointers(), channels, audio.getNumSamples());
    writer.reset(); // completes the header and closes the file

    // The writer buffers its output and cannot report a failure of its final flush, so a
    // disk that filled up shows only as a header that promises more than the file holds.
    return written && ExportWavLayout::riffSizeMatchesFile (file);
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
} // namespace

bool QuenlarAudioProcessor::writeExportWav (const juce::AudioBuffer<float>& audio,
                                            const juce::File& file,
                                            const juce::String& originalName)
{
    if (! canDescribe (audio.getNumChannels(), hostSampleRate))
        return false;

    const auto chunk = ExportWavLayout::makeNameChunk (originalName);
    const auto fileSize = ExportWavLayout::exportedFileSize (audio.getNumChannels(), audio.getNumSamples(), chunk.getSize());

    // Refused before anything is touched: past 4 GiB the RIFF sizes would wrap, and the
    // framework would switch to a 64-bit header that the name chunk cannot follow.
    if (! ExportWavLayout::fitsRiffSizes (fileSize))
        return false;

    file.deleteFile();

    if (! writeAudio (audio, file, hostSampleRate))
        return false;

    const auto audioFileSize = file.getSize();
    const auto result = appendNameChunk (file, audioFileSize, chunk);

    if (result == AppendResult::notOpened)
        return false;

    // Checked on the closed file: the stream reports neither a short write nor a failed
    // flush of its buffer reliably.
    const auto lengthIsRight = file.getSize() == (int64_t) fileSize;
    const auto complete = result == AppendResult::written && lengthIsRight && ExportWavLayout::riffSizeMatchesFile (file);

    if (! complete)
        restoreAudioOnly (file, audioFileSize);

    return complete;
}

juce::String QuenlarAudioProcessor::readStoredName (const juce::File& file)
{
    {
        juce::FileInputStream stream (file);

        if (stream.openedOk())
        {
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
