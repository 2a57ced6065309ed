/*
 * Shared benchmark helpers: deterministic test audio, writing it to WAV, and reading this
 * process's memory figures from the Linux status file.
 */
#include "BenchmarkAudio.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

namespace BenchmarkAudio
{
juce::AudioBuffer<float> makeMusicLikeNoise (int channels, int samples)
{
    juce::AudioBuffer<float> audio (channels, samples);
    // The fixed seed gives the same samples on every call.
    juce::Random random (42);

    for (int c = 0; c < channels; ++c)
    {
        auto* data = audio.getWritePointer (c);
        auto smoothed = 0.0f;

        for (int i = 0; i < samples; ++i)
        {
            // One-pole low-pass of uniform noise in [-1, 1): each sample keeps 0.9 of the previous
            // value.
            smoothed = 0.9f * smoothed + 0.1f * (random.nextFloat() * 2.0f - 1.0f);
            data[i] = 0.3f * smoothed + 0.05f * (float) std::sin (0.01 * i * (c + 1));
        }
    }

    return audio;
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate, int bits)
{
    // Deleted first because a JUCE `FileOutputStream` appends to an existing file.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, (unsigned) audio.getNumChannels(), bits, {}, 0));

    if (writer == nullptr)
        return false;

    // The writer now owns the stream. If no writer was made, the `unique_ptr` still deletes it.
    stream.release();
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

int64_t residentBytes (const char* field)
{
    std::ifstream status ("/proc/self/status");
    std::string line;

    // Matches lines that start with `field`. "VmRSS:   1234 kB" parses to 1234, since `atoll`
    // skips spaces and stops at " kB", giving 1263616 bytes.
    while (std::getline (status, line))
        if (line.rfind (field, 0) == 0)
            return std::atoll (line.c_str() + std::strlen (field)) * 1024;

    return -1;
}
} // namespace BenchmarkAudio
