#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>

/** What several benchmarks make or read the same way: their test audio, its files and the
    process's memory. */
namespace BenchmarkAudio
{
/** Smoothed noise under a slow sine: broadband like music, falling towards the treble. The
    same samples on every call. */
juce::AudioBuffer<float> makeMusicLikeNoise (int channels, int samples);

/** Writes audio as a WAV file of `bits` per sample, replacing the file. */
bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate, int bits);

/** A field of /proc/self/status ("VmRSS:", "VmHWM:") in bytes; -1 where there is none. */
int64_t residentBytes (const char* field);
} // namespace BenchmarkAudio
