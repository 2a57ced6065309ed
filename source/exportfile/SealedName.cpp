/*
 * Seals an exported file's original name with libsodium, opens it again, and hashes files for the
 * answer key. There are two chunk formats. makeChunk and open use secretbox, with the export id
 * and nonce in front. makeBoundChunk and openBound use XChaCha20-Poly1305, with the letter stored
 * in the clear and associated data built from a context string, the export id, the letter and the
 * SHA-256 of the file's data chunk, so a sealed name moved to other audio fails authentication.
 * audioDataHash finds that data chunk with ExportWavLayout::locateChunk, while fileSha256 hashes
 * every byte of a file. Each function that calls libsodium first checks sodiumReady.
 */
#include "exportfile/SealedName.h"

#include "exportfile/ExportWavLayout.h"
#include "exportfile/Utf8.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <vector>

// The header's sizes must match libsodium's for both ciphers, since one key and nonce size serves
// secretbox and the AEAD alike.
static_assert (SealedName::keyBytes == crypto_secretbox_KEYBYTES);
static_assert (SealedName::nonceBytes == crypto_secretbox_NONCEBYTES);
static_assert (SealedName::macBytes == crypto_secretbox_MACBYTES);
static_assert (SealedName::keyBytes == crypto_aead_xchacha20poly1305_ietf_KEYBYTES);
static_assert (SealedName::nonceBytes == crypto_aead_xchacha20poly1305_ietf_NPUBBYTES);
static_assert (SealedName::macBytes == crypto_aead_xchacha20poly1305_ietf_ABYTES);
static_assert (SealedName::audioHashBytes == crypto_hash_sha256_BYTES);

namespace SealedName
{
namespace
{
// Safe to call from any thread, any number of times; it fails only when no random source
// can be opened.
bool sodiumReady()
{
    return sodium_init() >= 0;
}

constexpr size_t letterBytes = 1;
// Bound chunk data is laid out as the export id, one letter byte and the nonce, then the
// ciphertext with its tag.
constexpr size_t boundHeaderBytes = exportIdBytes + letterBytes + nonceBytes;

/** Tells this use of the key from any other, should the format ever change. */
constexpr char boundContext[] = "Quenlar sealed name, bound";

/** What the name is bound to: the format, the export, the letter and the audio. */
std::vector<uint8_t> associatedData (const SealKey& key, uint8_t letter, const AudioHash& audio)
{
    // sizeof includes the context string's terminating zero, so that zero is part of the
    // associated data too; dropping it would make chunks bound with it fail to open.
    std::vector<uint8_t> data (boundContext, boundContext + sizeof (boundContext));
    data.insert (data.end(), key.exportId.begin(), key.exportId.end());
    data.push_back (letter);
    // Any change to the export id, the letter or the audio hash changes these bytes, and
    // decryption then fails authentication.
    data.insert (data.end(), audio.begin(), audio.end());
    return data;
}

juce::String decodePaddedName (const uint8_t* bytes, size_t size)
{
    // The field holds the name up to its first zero byte.
    const auto length = (size_t) (std::find (bytes, bytes + size, (uint8_t) 0) - bytes);
    juce::MemoryBlock text (bytes, length);
    // The appended zero keeps the decoder from reading past the name at its end.
    text.append ("", 1);
    const auto* start = static_cast<const char*> (text.getData());

    // Only its key's holder can seal a name, but the framework's strings misbehave on
    // malformed UTF-8, so such a name is not shown.
    if (! isWellFormedUtf8 (start, length))
        return {};

    return juce::String (juce::CharPointer_UTF8 (start), juce::CharPointer_UTF8 (start + length));
}
} // namespace

std::optional<SealKey> SealKey::makeRandom()
{
    if (! sodiumReady())
        return std::nullopt;

    SealKey seal;
    // The key size is tied by the static asserts to the AEAD key as well, so one key serves both
    // formats.
    crypto_secretbox_keygen (seal.key.data());
    // A random export id, which open and openBound compare before any decryption.
    randombytes_buf (seal.exportId.data(), seal.exportId.size());
    return seal;
}

juce::MemoryBlock makeChunk (const juce::String& originalName, size_t fieldBytes, const SealKey& key)
{
    if (! sodiumReady())
        return {};

    const auto utf8 = originalName.toUTF8();
    const auto nameBytes = utf8.sizeInBytes() - 1;
    const auto plainBytes = juce::jmax (nameBytes, fieldBytes);

    // Zero-filled, so the bytes after the name are the padding zeros that decodePaddedName stops
    // at.
    juce::HeapBlock<uint8_t> plain (plainBytes + 1, true);
    std::memcpy (plain.get(), utf8.getAddress(), nameBytes);

    // The data is laid out as the export id, the nonce, then secretbox_easy's output of MAC
    // followed by ciphertext.
    const auto dataBytes = exportIdBytes + nonceBytes + macBytes + plainBytes;
    juce::HeapBlock<uint8_t> data (dataBytes, true);
    auto* nonce = data.get() + exportIdBytes;
    auto* sealed = nonce + nonceBytes;

    std::memcpy (data.get(), key.exportId.data(), exportIdBytes);
    // A fresh random nonce for each chunk, so equal names sealed under one key still differ.
    randombytes_buf (nonce, nonceBytes);

    if (crypto_secretbox_easy (sealed, plain.get(), plainBytes, nonce, key.key.data()) != 0)
        return {};

    // Wipes the plaintext name from memory once it is sealed.
    sodium_memzero (plain.get(), plainBytes);

    juce::MemoryOutputStream chunk;
    chunk.write (chunkId, 4);
    // The pad byte below is not counted in this size, as in makeNameChunk.
    chunk.writeInt ((int) (uint32_t) dataBytes);
    chunk.write (data.get(), dataBytes);

    if ((dataBytes & 1) != 0)
        chunk.writeByte (0);

    return chunk.getMemoryBlock();
}

Opened open (const juce::MemoryBlock& chunkData, const SealKey& key)
{
    const auto size = chunkData.getSize();

    // Data too short to hold the id, nonce and MAC returns the default result without using the
    // key.
    if (size < exportIdBytes + nonceBytes + macBytes || ! sodiumReady())
        return {};

    const auto* data = static_cast<const uint8_t*> (chunkData.getData());

    // The export id is compared before decryption, so a key with a different export id reads as
    // otherExport rather than failedAuthentication.
    if (std::memcmp (data, key.exportId.data(), exportIdBytes) != 0)
        return {Opened::Outcome::otherExport, {}, {}};

    const auto* nonce = data + exportIdBytes;
    const auto* sealed = nonce + nonceBytes;
    const auto sealedBytes = size - exportIdBytes - nonceBytes;
    const auto plainBytes = sealedBytes - macBytes;

    juce::HeapBlock<uint8_t> plain (plainBytes + 1, true);

    // Fails on any change to the nonce, MAC or ciphertext, or on a wrong key that shares the
    // export id.
    if (crypto_secretbox_open_easy (plain.get(), sealed, sealedBytes, nonce, key.key.data()) != 0)
        return {Opened::Outcome::failedAuthentication, {}, {}};

    auto name = decodePaddedName (plain.get(), plainBytes);
    sodium_memzero (plain.get(), plainBytes);
    return {Opened::Outcome::opened, name, {}};
}

size_t boundChunkBytes (size_t nameBytes, size_t fieldBytes)
{
    const auto dataBytes = boundHeaderBytes + macBytes + juce::jmax (nameBytes, fieldBytes);
    // Adds 8 for the chunk id and size, plus a pad byte when the data is odd; a 64-byte field and
    // a 10-byte name give data of boundHeaderBytes + 16 + 64.
    return 8 + dataBytes + (dataBytes & 1);
}

juce::MemoryBlock makeBoundChunk (const juce::String& originalName, size_t fieldBytes, const SealKey& key,
                                  const juce::String& letter, const AudioHash& audio)
{
    // The letter must be one character from A to Z; anything else yields an empty chunk.
    if (! sodiumReady() || letter.length() != 1 || letter[0] < 'A' || letter[0] > 'Z')
        return {};

    const auto letterByte = (uint8_t) letter[0];
    const auto utf8 = originalName.toUTF8();
    const auto nameBytes = utf8.sizeInBytes() - 1;
    const auto plainBytes = juce::jmax (nameBytes, fieldBytes);

    juce::HeapBlock<uint8_t> plain (plainBytes + 1, true);
    std::memcpy (plain.get(), utf8.getAddress(), nameBytes);

    const auto dataBytes = boundHeaderBytes + macBytes + plainBytes;
    juce::HeapBlock<uint8_t> data (dataBytes, true);
    std::memcpy (data.get(), key.exportId.data(), exportIdBytes);
    // The letter is stored in the clear so that openBound can rebuild the same associated data.
    data[exportIdBytes] = letterByte;
    auto* nonce = data.get() + exportIdBytes + letterBytes;
    randombytes_buf (nonce, nonceBytes);

    const auto bound = associatedData (key, letterByte, audio);
    unsigned long long sealedBytes = 0;
    // The ciphertext and tag go straight after the nonce, filling the rest of the data.
    const auto sealedOk = crypto_aead_xchacha20poly1305_ietf_encrypt (nonce + nonceBytes, &sealedBytes, plain.get(), plainBytes,
                                                                      bound.data(), bound.size(), nullptr, nonce, key.key.data()) == 0;
    sodium_memzero (plain.get(), plainBytes);

    // The output must fill exactly the bytes reserved for it.
    if (! sealedOk || sealedBytes != plainBytes + macBytes)
        return {};

    juce::MemoryOutputStream chunk;
    chunk.write (boundChunkId, 4);
    chunk.writeInt ((int) (uint32_t) dataBytes);
    chunk.write (data.get(), dataBytes);

    if ((dataBytes & 1) != 0)
        chunk.writeByte (0);

    return chunk.getMemoryBlock();
}

Opened openBound (const juce::MemoryBlock& chunkData, const SealKey& key, const AudioHash& audio)
{
    const auto size = chunkData.getSize();

    if (size < boundHeaderBytes + macBytes || ! sodiumReady())
        return {};

    const auto* data = static_cast<const uint8_t*> (chunkData.getData());

    if (std::memcmp (data, key.exportId.data(), exportIdBytes) != 0)
        return {Opened::Outcome::otherExport, {}, {}};

    // The letter comes from the chunk itself; a changed letter changes the associated data, so
    // authentication fails.
    const auto letterByte = data[exportIdBytes];
    const auto* nonce = data + exportIdBytes + letterBytes;
    const auto* sealed = nonce + nonceBytes;
    const auto sealedBytes = size - boundHeaderBytes;
    const auto plainBytes = sealedBytes - macBytes;

    juce::HeapBlock<uint8_t> plain (plainBytes + 1, true);
    const auto bound = associatedData (key, letterByte, audio);
    unsigned long long openedBytes = 0;

    // Fails when the audio hash given differs from the one bound at sealing, which is how a name
    // moved to other audio is caught.
    if (crypto_aead_xchacha20poly1305_ietf_decrypt (plain.get(), &openedBytes, nullptr, sealed, sealedBytes,
                                                    bound.data(), bound.size(), nonce, key.key.data()) != 0)
        return {Opened::Outcome::failedAuthentication, {}, {}};

    auto name = decodePaddedName (plain.get(), (size_t) openedBytes);
    sodium_memzero (plain.get(), plainBytes);
    // The letter is returned as a one-character string beside the name.
    return {Opened::Outcome::opened, name, juce::String::charToString ((juce::juce_wchar) letterByte)};
}

std::optional<AudioHash> audioDataHash (const juce::File& file)
{
    auto fileStream = std::make_unique<juce::FileInputStream> (file);

    if (! fileStream->openedOk())
        return std::nullopt;

    // Buffered: a crafted file may hold millions of chunks before its audio.
    juce::BufferedInputStream stream (fileStream.release(), 65536, true);
    // The buffering is set up here; the stream overload then reads in order from where locateChunk
    // leaves it.
    return audioDataHash (stream);
}

std::optional<AudioHash> audioDataHash (juce::InputStream& stream)
{
    if (! sodiumReady())
        return std::nullopt;

    // Only the first data chunk's bytes are hashed, so chunks added or changed elsewhere leave the
    // hash unchanged.
    const auto place = ExportWavLayout::locateChunk (stream, "data");

    if (place.outcome != ExportWavLayout::NameSearch::Outcome::found)
        return std::nullopt;

    crypto_hash_sha256_state state;
    crypto_hash_sha256_init (&state);
    juce::HeapBlock<uint8_t> buffer (65536);

    for (auto left = place.size; left > 0;)
    {
        // Reads in pieces of at most 65536 bytes: a 150000-byte chunk takes 65536, 65536 and
        // 18928.
        const auto wanted = (int) juce::jmin<int64_t> (65536, left);

        // A short read means the file ended inside the data chunk, so no hash is returned.
        if (stream.read (buffer.get(), wanted) != wanted)
            return std::nullopt;

        crypto_hash_sha256_update (&state, buffer.get(), (unsigned long long) wanted);
        left -= wanted;
    }

    AudioHash hash{};
    crypto_hash_sha256_final (&state, hash.data());
    return hash;
}

juce::String toHex (const uint8_t* bytes, size_t size)
{
    return juce::String::toHexString (bytes, (int) size, 0);
}

bool fromHex (const juce::String& text, uint8_t* bytes, size_t expectedBytes)
{
    const auto hex = text.trim();

    // The trimmed text must hold exactly two hex digits per byte, 64 for a 32-byte value; on
    // failure nothing is written to bytes.
    if ((size_t) hex.length() != expectedBytes * 2 || ! hex.containsOnly ("0123456789abcdefABCDEF"))
        return false;

    for (size_t i = 0; i < expectedBytes; ++i)
        bytes[i] = (uint8_t) hex.substring ((int) i * 2, (int) i * 2 + 2).getHexValue32();

    return true;
}

juce::String fileSha256 (const juce::File& file)
{
    // Hashes every byte of the file, all chunks included, unlike audioDataHash.
    juce::FileInputStream stream (file);

    if (! stream.openedOk() || ! sodiumReady())
        return {};

    crypto_hash_sha256_state state;
    crypto_hash_sha256_init (&state);

    juce::HeapBlock<uint8_t> buffer (65536);

    for (;;)
    {
        const auto read = stream.read (buffer.get(), 65536);

        // A read error yields an empty string rather than a partial hash.
        if (read < 0)
            return {};

        if (read == 0)
            break;

        crypto_hash_sha256_update (&state, buffer.get(), (unsigned long long) read);
    }

    // A failed stream status after the loop also yields an empty string, so a cut-short read is
    // never reported as a hash.
    if (stream.getStatus().failed())
        return {};

    uint8_t digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final (&state, digest);
    return toHex (digest, sizeof (digest));
}
} // namespace SealedName
