#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <iostream>
#include <memory>

namespace
{
/** A fraction of a second of two tones, enough for every format to write a whole frame. */
juce::AudioBuffer<float> shortTones (int channels, int frames)
{
    juce::AudioBuffer<float> audio (channels, frames);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            audio.setSample (c, i, 0.5f * (float) std::sin (0.05 * (c + 1) * i));

    return audio;
}

bool write (juce::AudioFormat& format, const juce::File& file, int channels, int frames, int bits, int quality)
{
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);

    if (! stream->openedOk())
        return false;

    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), 8000.0, (unsigned int) channels,
                                                                             bits, {}, quality));

    if (writer == nullptr)
        return false;

    stream.release();
    return writer->writeFromAudioSampleBuffer (shortTones (channels, frames), 0, frames);
}
} // namespace

// Writes the decode fuzzer's generated seeds: tiny files of every format the framework
// writes, in the folder given as the only argument.
int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: QuenlarDecodeSeedWriter <folder>\n";
        return 2;
    }

    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));

    if (! folder.createDirectory())
        return 1;

    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;

    const auto written = write (wav, folder.getChildFile ("int16.wav"), 2, 40, 16, 0) && write (wav, folder.getChildFile ("float.wav"), 1, 40, 32, 0) && write (aiff, folder.getChildFile ("int24.aiff"), 2, 40, 24, 0) && write (flac, folder.getChildFile ("tiny.flac"), 2, 64, 16, 0) && write (ogg, folder.getChildFile ("tiny.ogg"), 1, 256, 16, 0);

    return written ? 0 : 1;
}
