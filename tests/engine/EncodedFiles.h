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

/** What an MP3 file states about itself in its first frame. */
enum class Mp3Header
{
    lameInfo, // lame's usual info frame: frame count, encoder delay and padding
    none      // only audio frames, so nothing tells where the encoded audio starts or ends
};

/** Encodes audio with lame at 192 kbit/s from a 16-bit WAV of it. Returns false when lame is
    missing or fails. */
bool writeMp3File (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate,
                   Mp3Header header = Mp3Header::lameInfo);

/** Decodes a file in one read with a fresh format manager holding the formats loading uses,
    as a reference for what loading should hold. */
juce::AudioBuffer<float> decodeWithFramework (const juce::File& file, double* sampleRate = nullptr);
