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

bool write (juce::AudioFormat& format, const juce::File& file, int channels, int frames, int bits, int quality,
            double rate = 8000.0)
{
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);

    if (! stream->openedOk())
        return false;

    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), rate, (unsigned int) channels,
                                                                             bits, {}, quality));

    if (writer == nullptr)
        return false;

    stream.release();
    return writer->writeFromAudioSampleBuffer (shortTones (channels, frames), 0, frames);
}
juce::File findLame()
{
    for (const auto& folder : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin"), ":", {}))
        if (juce::File::isAbsolutePath (folder) && juce::File (folder).getChildFile ("lame").existsAsFile())
            return juce::File (folder).getChildFile ("lame");

    return {};
}

/** Tiny MP3s of the kinds the decoder meets: MPEG-1, -2 and -2.5, mono, joint and plain
    stereo, with lame's info frame, with a VBR one, and with none. Without lame there are
    none but the hand-made seed. */
bool writeMp3Seeds (const juce::File& folder)
{
    const auto lame = findLame();

    if (! lame.existsAsFile())
        return true;

    struct Seed
    {
        const char* name;
        int rate;
        int channels;
        juce::StringArray options;
    };

    const Seed seeds[]{
        {"joint-stereo.mp3", 44100, 2, {"-b", "32"}},
        {"plain-stereo.mp3", 32000, 2, {"-b", "32", "-m", "s"}},
        {"mono-mpeg2.mp3", 22050, 1, {"-b", "8"}},
        {"mono-mpeg25.mp3", 8000, 1, {"-b", "8"}},
        {"vbr.mp3", 16000, 2, {"-V", "9"}},
        {"no-info-frame.mp3", 24000, 2, {"-b", "16", "-t"}},
    };

    juce::WavAudioFormat wav;

    for (const auto& seed : seeds)
    {
        const auto source = folder.getChildFile ("lame-source.wav");
        const auto target = folder.getChildFile (seed.name);

        if (! write (wav, source, seed.channels, seed.rate / 10, 16, 0, seed.rate))
            return false;

        juce::StringArray arguments{lame.getFullPathName(), "--quiet"};
        arguments.addArray (seed.options);
        arguments.addArray (juce::StringArray{source.getFullPathName(), target.getFullPathName()});
        juce::ChildProcess encoder;
        const auto encoded = encoder.start (arguments, 0) && encoder.waitForProcessToFinish (60000) && encoder.getExitCode() == 0;
        source.deleteFile();

        if (! encoded)
            return false;
    }

    return true;
}
} // namespace

// Writes the decode fuzzer's generated seeds: tiny files of every format the framework
// writes, and MP3s from lame, in the folder given as the only argument.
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

    return written && writeMp3Seeds (folder) ? 0 : 1;
}
