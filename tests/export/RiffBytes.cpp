/*
 * Collects chunk bytes in body and, on build, puts the RIFF id, a size and the form id in front of
 * them. Each chunk is a 4-byte id, a little-endian size and the payload. chunk pads odd payloads,
 * while chunkWithSize and the name helpers built on it write any size and add no pad. Names are
 * XOR-masked with the export's own mask before they go in.
 */
#include "RiffBytes.h"

#include "exportfile/ExportWavLayout.h"

RiffBytes::RiffBytes (const char* formToUse, const char* riffIdToUse)
    : riffId (riffIdToUse)
    , form (formToUse)
{
}

// For example, 0x01020304 becomes the bytes 04 03 02 01.
std::string RiffBytes::littleEndian (uint32_t value)
{
    std::string bytes (4, '\0');

    for (int i = 0; i < 4; ++i)
        bytes[(size_t) i] = (char) ((value >> (8 * i)) & 0xff);

    return bytes;
}

std::string RiffBytes::masked (const std::string& bytes)
{
    std::string result (bytes);

    // XOR with the same mask undoes itself, so masked (masked (s)) equals s.
    for (auto& byte : result)
        byte = (char) ((uint8_t) byte ^ ExportWavLayout::nameMask);

    return result;
}

RiffBytes& RiffBytes::fmt()
{
    std::string payload;
    payload += std::string ("\x01\x00\x02\x00", 4);             // PCM, 2 channels
    payload += littleEndian (48000) + littleEndian (48000 * 6); // rate, bytes per second
    payload += std::string ("\x06\x00\x18\x00", 4);             // block align, bits
    return chunk ("fmt ", payload);
}

RiffBytes& RiffBytes::data (int bytes)
{
    return chunk ("data", std::string ((size_t) bytes, '\0'));
}

RiffBytes& RiffBytes::chunk (const char* id, const std::string& payload)
{
    chunkWithSize (id, payload, (uint32_t) payload.size());

    // The pad byte follows the payload but is not counted in the size already written.
    if ((payload.size() & 1) != 0)
        body += '\0';

    return *this;
}

RiffBytes& RiffBytes::chunkWithSize (const char* id, const std::string& payload, uint32_t size)
{
    body += std::string (id, 4) + littleEndian (size) + payload;
    return *this;
}

RiffBytes& RiffBytes::nameChunk (const juce::String& name, bool padOddSize)
{
    const std::string utf8 (name.toRawUTF8());

    if (padOddSize)
        return chunk ("qnln", masked (utf8));

    // Without padding, an odd name leaves the next chunk starting at an odd offset.
    return chunkWithSize ("qnln", masked (utf8), (uint32_t) utf8.size());
}

RiffBytes& RiffBytes::nameChunkWithSize (const juce::String& name, uint32_t size)
{
    return chunkWithSize ("qnln", masked (name.toRawUTF8()), size);
}

RiffBytes& RiffBytes::nameChunkOfBytes (const std::string& unmasked)
{
    return chunkWithSize ("qnln", masked (unmasked), (uint32_t) unmasked.size());
}

RiffBytes& RiffBytes::raw (const std::string& bytes)
{
    body += bytes;
    return *this;
}

RiffBytes& RiffBytes::declaredRiffSize (uint32_t size)
{
    hasDeclaredSize = true;
    declaredSize = size;
    return *this;
}

juce::MemoryBlock RiffBytes::build() const
{
    // The 4 counts the form id, which is taken to be four characters. A body holding one empty
    // data chunk (8 bytes) gives a size of 12.
    const auto size = hasDeclaredSize ? declaredSize : (uint32_t) (4 + body.size());
    const auto bytes = riffId + littleEndian (size) + form + body;
    return juce::MemoryBlock (bytes.data(), bytes.size());
}
