/*
 * Writes real encoded audio files for tests and decodes them back. writeEncodedFile sends WAV,
 * AIFF, FLAC and Ogg through formatFor and writeWithFramework, and MP3 through writeMp3File.
 * writeMp3File writes a 16-bit WAV beside the target with the same helper, then runs the lame
 * binary found by findLameEncoder on it. decodeWithFramework reads a file in one pass through a
 * format manager filled by TrackFormats::registerAll.
 */
#include "EncodedFiles.h"

#include "decoding/TrackFormats.h"

#include <memory>

// Each enumerator is handled; the empty string is reached only by a value outside them.
juce::String extensionFor (Codec codec)
{
    switch (codec)
    {
        case Codec::wav:
            return ".wav";
        case Codec::aiff:
            return ".aiff";
        case Codec::flac:
            return ".flac";
        case Codec::ogg:
            return ".ogg";
        case Codec::mp3:
            return ".mp3";
    }

    return {};
}

bool isLossless (Codec codec)
{
    return codec == Codec::wav || codec == Codec::aiff || codec == Codec::flac;
}

juce::File findLameEncoder()
{
    // Falls back to "/usr/bin:/bin" when PATH is unset.
    const auto path = juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin");

    for (const auto& folder : juce::StringArray::fromTokens (path, ":", {}))
    {
        // Relative and empty entries give an empty File, which never exists, so only absolute
        // folders are searched; the first match in PATH order wins.
        const auto candidate = juce::File::isAbsolutePath (folder) ? juce::File (folder).getChildFile ("lame") : juce::File();

        if (candidate.existsAsFile())
            return candidate;
    }

    return {};
}

namespace
{
// Null for mp3, which writeEncodedFile diverts before calling this.
std::unique_ptr<juce::AudioFormat> formatFor (Codec codec)
{
    switch (codec)
    {
        case Codec::wav:
            return std::make_unique<juce::WavAudioFormat>();
        case Codec::aiff:
            return std::make_unique<juce::AiffAudioFormat>();
        case Codec::flac:
            return std::make_unique<juce::FlacAudioFormat>();
        case Codec::ogg:
            return std::make_unique<juce::OggVorbisAudioFormat>();
        case Codec::mp3:
            break;
    }

    return {};
}

bool writeWithFramework (juce::AudioFormat& format, const juce::File& file, const juce::AudioBuffer<float>& audio,
                         double sampleRate, int bitsPerSample, int qualityIndex)
{
    // FileOutputStream writes after any existing content, so the old file is removed first.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);

    if (!stream->openedOk())
        return false;

    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), sampleRate,
                                                                             (unsigned int) audio.getNumChannels(),
                                                                             bitsPerSample, {}, qualityIndex));

    if (writer == nullptr)
        return false;

    // Released only once a writer exists; on failure the unique_ptr still deletes the stream.
    stream.release(); // the writer owns it now
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

} // namespace

bool writeMp3File (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, Mp3Header header)
{
    const auto lame = findLameEncoder();

    if (!lame.existsAsFile())
        return false;

    // The WAV source sits beside the target, named after it, e.g. "a.mp3" gives "a-source.wav".
    const auto source = file.getSiblingFile (file.getFileNameWithoutExtension() + "-source.wav");
    juce::WavAudioFormat wav;

    if (!writeWithFramework (wav, source, audio, sampleRate, 16, 0))
        return false;

    // Arguments go to the encoder as they are, without a shell in between.
    juce::ChildProcess encoder;
    juce::StringArray arguments{lame.getFullPathName(), "--quiet", "-b", "192"};

    // -t makes lame write no info frame, which gives Mp3Header::none.
    if (header == Mp3Header::none)
        arguments.add ("-t");

    arguments.addArray (juce::StringArray{source.getFullPathName(), file.getFullPathName()});

    if (!encoder.start (arguments, 0))
        return false;

    // Waits up to 60 s; the source WAV is deleted whether or not lame finished.
    const auto finished = encoder.waitForProcessToFinish (60000);
    source.deleteFile();
    // A nonzero exit or an empty output counts as failure.
    return finished && encoder.getExitCode() == 0 && file.getSize() > 0;
}

bool writeEncodedFile (Codec codec, const juce::File& file, const juce::AudioBuffer<float>& audio,
                       double sampleRate, int bitsPerSample)
{
    // MP3 ignores bitsPerSample, since writeMp3File always encodes from 16 bits.
    if (codec == Codec::mp3)
        return writeMp3File (file, audio, sampleRate);

    auto format = formatFor (codec);

    if (codec == Codec::ogg)
        return writeWithFramework (*format, file, audio, sampleRate, 16, format->getQualityOptions().size() - 1);

    return writeWithFramework (*format, file, audio, sampleRate, bitsPerSample, 0);
}

juce::AudioBuffer<float> decodeWithFramework (const juce::File& file, double* sampleRate)
{
    juce::AudioFormatManager formats;
    TrackFormats::registerAll (formats);
    // Null when no registered format accepts the file, giving an empty buffer.
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    if (reader == nullptr)
        return {};

    // The buffer is sized from the reader's stated length, cast to int.
    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    // Cleared so that any frame the read leaves unfilled is zero.
    audio.clear();
    reader->read (audio.getArrayOfWritePointers(), audio.getNumChannels(), 0, audio.getNumSamples());

    if (sampleRate != nullptr)
        *sampleRate = reader->sampleRate;

    return audio;
}
