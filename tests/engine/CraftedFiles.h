#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

/** Audio files written byte by byte, so that a test can make every header field say what
    a damaged or hostile file would say: more channels than any reader copies, lengths far
    beyond the bytes present, and samples that are not numbers. */
namespace CraftedFiles
{
/** The fields of a WAV format chunk, as they are written. */
struct WavFormat
{
    uint16_t formatTag = 1; // 1 integer PCM, 3 IEEE float, 0xFFFE extensible (integer PCM)
    uint16_t channels = 2;
    uint32_t sampleRate = 48000;
    uint32_t bytesPerSecond = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsField = 16;
    uint32_t channelMask = 0; // extensible only
};

/** The format chunk of an ordinary file of this layout. */
WavFormat wavFormat (int channels, int bitsPerSample, bool floatingPoint = false);

/** A RIFF WAV file: the format chunk, any other chunks given as bytes, then a data chunk
    whose size field may claim more than the bytes that follow it. */
juce::MemoryBlock wav (const WavFormat& format, uint32_t dataSizeField, const juce::MemoryBlock& samples,
                       const juce::MemoryBlock& chunksBeforeData = {});

/** A chunk header (little-endian size for RIFF, big-endian for AIFF) and its payload. */
juce::MemoryBlock chunk (const char* tag, uint32_t sizeField, const juce::MemoryBlock& payload, bool bigEndian = false);

/** An RF64 file whose ds64 chunk gives the data size, the data chunk's own field being
    0xFFFFFFFF as the format prescribes. */
juce::MemoryBlock rf64 (const WavFormat& format, uint64_t dataSizeField, const juce::MemoryBlock& samples);

/** An AIFF file at 48 kHz whose frame count and sound chunk size may claim more than the
    bytes present. */
juce::MemoryBlock aiff (uint16_t channels, uint16_t bitsPerSample, uint32_t framesField, uint32_t soundSizeField,
                        const juce::MemoryBlock& samples, const juce::MemoryBlock& chunksBeforeSound = {});

/** Interleaved little-endian 16-bit samples of the buffer. */
juce::MemoryBlock int16LittleEndian (const juce::AudioBuffer<float>& audio);

/** Interleaved big-endian 16-bit samples of the buffer. */
juce::MemoryBlock int16BigEndian (const juce::AudioBuffer<float>& audio);

/** Interleaved little-endian 32-bit float samples of the buffer, bit for bit. */
juce::MemoryBlock float32LittleEndian (const juce::AudioBuffer<float>& audio);

/** Rewrites the total-samples field of a FLAC file's STREAMINFO block. Returns false when
    the bytes do not start with that block. */
bool setFlacTotalSamples (juce::MemoryBlock& flac, uint64_t totalSamples);
} // namespace CraftedFiles
