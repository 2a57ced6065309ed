#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <optional>

/** Names sealed with an authenticated cipher (XSalsa20-Poly1305) under a key made for one
    export, so that only whoever holds that export's answer key can reveal them. */
namespace SealedName
{
constexpr const char* chunkId = "qnsl";
constexpr size_t keyBytes = 32;
constexpr size_t exportIdBytes = 16;
constexpr size_t nonceBytes = 24;
constexpr size_t macBytes = 16;

/** A sealed chunk larger than this is no chunk we wrote; it is not read into memory. */
constexpr int64_t largestChunkBytes = 1 << 20;

/** The secret of one export, and the identity of that export, which is stored in the clear
    in every sealed file so that a key of another export can be told from a damaged one. */
struct SealKey
{
    std::array<uint8_t, keyBytes> key{};
    std::array<uint8_t, exportIdBytes> exportId{};

    /** A fresh random key and export identity; nothing when the system's random source
        cannot be used. */
    static std::optional<SealKey> makeRandom();
};

/** The "qnsl" chunk of a file: id, 32-bit little-endian size, then the export's identity, a
    random nonce, and the name's UTF-8 bytes zero-padded to `fieldBytes` sealed under the
    key. Every name of an export is padded to the same field, so every chunk has one size.
    Empty when sealing failed. */
juce::MemoryBlock makeChunk (const juce::String& originalName, size_t fieldBytes, const SealKey& key);

struct Opened
{
    enum class Outcome
    {
        opened,
        otherExport,
        failedAuthentication,
        malformed
    };

    Outcome outcome = Outcome::malformed;
    juce::String name;
};

/** Opens the data of a "qnsl" chunk (without its id and size) with a key. */
Opened open (const juce::MemoryBlock& chunkData, const SealKey& key);

/** Lower-case hex of bytes, and back; `fromHex` gives nothing unless the text is exactly
    `expectedBytes` bytes of hex. */
juce::String toHex (const uint8_t* bytes, size_t size);
bool fromHex (const juce::String& text, uint8_t* bytes, size_t expectedBytes);

/** The SHA-256 of a file's contents in lower-case hex; empty when it cannot be read. */
juce::String fileSha256 (const juce::File& file);
} // namespace SealedName
