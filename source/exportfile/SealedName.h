#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <optional>

/** Names sealed under a key made for one export, so that only whoever holds that export's
    answer key can reveal them. Files are sealed in a "qnsb" chunk, whose name is bound to its
    place: XChaCha20-Poly1305 with the export, the file's letter and the SHA-256 of the file's
    audio data as associated data, so the chunk opens only in the file it was made for.
    Earlier files carry a "qnsl" chunk (XSalsa20-Poly1305 of the name alone), which still
    opens with its key. */
namespace SealedName
{
constexpr const char* chunkId = "qnsl";
constexpr const char* boundChunkId = "qnsb";
constexpr size_t audioHashBytes = 32;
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

/** The SHA-256 of a file's audio data: the bytes of its "data" chunk. */
using AudioHash = std::array<uint8_t, audioHashBytes>;

/** The audio hash of a RIFF/WAVE file or stream; nothing when it has no readable data
    chunk. */
std::optional<AudioHash> audioDataHash (const juce::File& file);
std::optional<AudioHash> audioDataHash (juce::InputStream& stream);

/** The "qnsb" chunk of a file: id, 32-bit little-endian size, then the export's identity,
    the letter (one byte, 'A' to 'Z'), a random nonce and the name zero-padded to
    `fieldBytes`, sealed with the identity, the letter and the audio hash bound to it. Every
    chunk of an export has one size. Empty when sealing failed or the letter is not one
    letter from A to Z. */
juce::MemoryBlock makeBoundChunk (const juce::String& originalName, size_t fieldBytes, const SealKey& key,
                                  const juce::String& letter, const AudioHash& audio);

/** The size of such a chunk with its header, for a name of `nameBytes` in `fieldBytes`. */
size_t boundChunkBytes (size_t nameBytes, size_t fieldBytes);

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

    /** The letter the name was sealed for ("qnsb" only). */
    juce::String letter;
};

/** Opens the data of a "qnsl" chunk (without its id and size) with a key. */
Opened open (const juce::MemoryBlock& chunkData, const SealKey& key);

/** Opens the data of a "qnsb" chunk with a key, for a file whose audio has this hash. */
Opened openBound (const juce::MemoryBlock& chunkData, const SealKey& key, const AudioHash& audio);

/** Lower-case hex of bytes, and back; `fromHex` gives nothing unless the text is exactly
    `expectedBytes` bytes of hex. */
juce::String toHex (const uint8_t* bytes, size_t size);
bool fromHex (const juce::String& text, uint8_t* bytes, size_t expectedBytes);

/** The SHA-256 of a file's contents in lower-case hex; empty when it cannot be read. */
juce::String fileSha256 (const juce::File& file);
} // namespace SealedName
