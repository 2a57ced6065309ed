#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>

/** Builds RIFF files byte by byte, including the damaged and rewritten forms that other
    programs leave behind. Chunks are added in order; the RIFF size is the real one unless
    declaredRiffSize sets another. */
class RiffBytes
{
public:
    explicit RiffBytes (const char* form = "WAVE", const char* riffId = "RIFF");

    /** A 16-byte PCM format chunk: 2 channels, 48000 Hz, 24 bits. */
    RiffBytes& fmt();
    /** A data chunk of zero bytes, padded when odd. */
    RiffBytes& data (int bytes);
    /** Any chunk, its size the payload's, padded when odd. */
    RiffBytes& chunk (const char* id, const std::string& payload);
    /** A chunk whose size field says something else than its payload; never padded. */
    RiffBytes& chunkWithSize (const char* id, const std::string& payload, uint32_t declaredSize);
    /** A "qnln" chunk holding the masked name, padded when odd unless told not to be. */
    RiffBytes& nameChunk (const juce::String& name, bool padOddSize = true);
    /** A "qnln" chunk holding the masked name under a size field of any value. */
    RiffBytes& nameChunkWithSize (const juce::String& name, uint32_t declaredSize);
    /** A "qnln" chunk of raw bytes (masked here), not padded. */
    RiffBytes& nameChunkOfBytes (const std::string& unmasked);
    /** Bytes as they are. */
    RiffBytes& raw (const std::string& bytes);
    RiffBytes& declaredRiffSize (uint32_t size);

    juce::MemoryBlock build() const;

    static std::string masked (const std::string& bytes);
    static std::string littleEndian (uint32_t value);

private:
    std::string riffId, form, body;
    bool hasDeclaredSize = false;
    uint32_t declaredSize = 0;
};
