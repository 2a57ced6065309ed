#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/** Real encoded audio files for the loading tests, made by the framework's own writers (WAV,
    AIFF, FLAC, Ogg Vorbis) or by the lame encoder (MP3), which the set-up installs. */
enum class Codec
{
    wav,
    aiff,
    flac,
    ogg,
    mp3
};

/** The file extension of a codec, with its dot. */
juce::String extensionFor (Codec codec);

/** True for codecs that give back exactly the samples they were given (at their bit depth). */
bool isLossless (Codec codec);

/** The lame encoder on the PATH, or a non-existent file when there is none. */
juce::File findLameEncoder();

/** Writes audio as a file of the codec at the given rate and bit depth (lossy codecs choose
    their own). Returns false when the file could not be written. */
bool writeEncodedFile (Codec codec, const juce::File& file, const juce::AudioBuffer<float>& audio,
                       double sampleRate, int bitsPerSample = 24);

/** Decodes a file with a fresh format manager, as a reference for what loading should hold. */
juce::AudioBuffer<float> decodeWithFramework (const juce::File& file, double* sampleRate = nullptr);
