/*
 * Builds and reads the byte layout of an exported WAV: the masked, zero-padded name chunk appended
 * after the writer's audio, size arithmetic for the whole file, and a chunk walk over a RIFF/WAVE
 * stream. locateChunk is the shared walker. findChunk reads the located chunk's data into memory
 * with a size cap, and findStoredName runs findChunk for the name chunk and unmasks it with
 * decodeName. exportedFileSize and fitsRiffSizes let a caller reject an export before writing,
 * while riffSizeMatchesFile checks a finished file afterwards.
 */
#include "exportfile/ExportWavLayout.h"

#include <cstring>
#include <limits>

namespace ExportWavLayout
{
namespace
{
constexpr int64_t riffHeaderBytes = 12;
constexpr int64_t chunkHeaderBytes = 8;

bool hasId (const char* bytes, const char* id)
{
    // Compares exactly four bytes, so neither side needs a terminating zero.
    return std::memcmp (bytes, id, 4) == 0;
}

juce::String decodeName (juce::MemoryBlock& masked)
{
    auto size = masked.getSize();
    auto* bytes = static_cast<uint8_t*> (masked.getData());

    // Unmasking comes first because the padding zeros were masked too, so they only read as zero
    // after the XOR.
    for (size_t i = 0; i < size; ++i)
        bytes[i] ^= nameMask;

    // A padded field holds the name up to its first zero byte.
    for (size_t i = 0; i < size; ++i)
    {
        if (bytes[i] == 0)
        {
            // Only the decoded length is cut here; the bytes after the first zero stay in the
            // block.
            size = i;
            break;
        }
    }

    // The block carries a zero after the name so that a malformed UTF-8 sequence at its end
    // cannot make the decoder read past it.
    masked.append ("", 1);
    const auto* text = static_cast<const char*> (masked.getData());
    return juce::String (juce::CharPointer_UTF8 (text), juce::CharPointer_UTF8 (text + size));
}
} // namespace

size_t paddedNameBytes (size_t longestNameBytes)
{
    // Rounds up to a whole step, with at least one step: 0 gives 64, 64 gives 64, 65 gives 128.
    return juce::jmax<size_t> (1, (longestNameBytes + nameFieldStep - 1) / nameFieldStep) * nameFieldStep;
}

juce::MemoryBlock makeNameChunk (const juce::String& originalName, size_t fieldBytes)
{
    const auto utf8 = originalName.toUTF8();
    // sizeInBytes counts the terminating zero, which is not stored.
    const auto nameBytes = utf8.sizeInBytes() - 1;
    // A name longer than the field is stored whole, so the field is only a minimum size.
    const auto bytes = juce::jmax (nameBytes, fieldBytes);

    juce::MemoryOutputStream chunk;
    chunk.write (nameChunkId, 4);
    chunk.writeInt ((int) (uint32_t) bytes);

    for (size_t i = 0; i < bytes; ++i)
        chunk.writeByte ((char) ((i < nameBytes ? (uint8_t) utf8.getAddress()[i] : (uint8_t) 0) ^ nameMask));

    // RIFF chunks start on even offsets: a 3-byte name with no field gives 3 data bytes plus this
    // pad, 12 chunk bytes in all.
    if ((bytes & 1) != 0)
        chunk.writeByte (0);

    return chunk.getMemoryBlock();
}

uint64_t exportedFileSize (int numChannels, int64_t numSamples, size_t nameChunkBytes)
{
    const auto frames = (uint64_t) juce::jmax<int64_t> (0, numSamples);
    const auto dataBytes = (uint64_t) juce::jmax (0, numChannels) * frames * bytesPerSample;
    // For example, 1 channel and 1 sample give 3 data bytes, which is odd, so one pad byte is
    // added: 104 + 3 + 1 + nameChunkBytes.
    return writerHeaderBytes + dataBytes + (dataBytes & 1) + nameChunkBytes;
}

bool fitsRiffSizes (uint64_t fileSize)
{
    return fileSize <= largestRiffFileSize;
}

ChunkPlace locateChunk (juce::InputStream& stream, const char* id)
{
    char header[riffHeaderBytes]{};

    if (stream.read (header, (int) riffHeaderBytes) != (int) riffHeaderBytes)
        return {};

    if (! hasId (header, "RIFF") || ! hasId (header + 8, "WAVE"))
        return {};

    // Asked once: a crafted file can hold millions of chunks, and each question may cost a
    // system call.
    const auto totalLength = stream.getTotalLength();
    int64_t position = riffHeaderBytes;

    // The walk is bounded by the stream's length, not the RIFF size field, so a wrong size field
    // can neither cut the walk short nor stretch it.
    while (totalLength >= position + chunkHeaderBytes)
    {
        // Seeks only when the previous read did not already leave the stream here, which spares a
        // buffered stream a refill.
        if (stream.getPosition() != position && ! stream.setPosition (position))
            return {};

        char chunkHeader[chunkHeaderBytes]{};

        if (stream.read (chunkHeader, (int) chunkHeaderBytes) != (int) chunkHeaderBytes)
            return {};

        const auto size = (int64_t) juce::ByteOrder::littleEndianInt (chunkHeader + 4);

        if (! hasId (chunkHeader, id))
        {
            // Skips the header, the data and the pad of an odd size: a 5-byte chunk at 12 moves
            // the walk to 26.
            position += chunkHeaderBytes + size + (size & 1);
            continue;
        }

        // A chunk that claims more than the file holds is damaged; reading it would only
        // produce garbage.
        if (totalLength - (position + chunkHeaderBytes) < size)
            return {NameSearch::Outcome::damaged};

        // The stream now stands at this data position, right after the header just read.
        return {NameSearch::Outcome::found, position + chunkHeaderBytes, size};
    }

    return {};
}

ChunkSearch findChunk (juce::InputStream& stream, const char* id, int64_t largestSize)
{
    const auto place = locateChunk (stream, id);

    if (place.outcome != NameSearch::Outcome::found)
        return {place.outcome, {}};

    // More than the caller can take is damaged too.
    if (place.size > largestSize)
        return {NameSearch::Outcome::damaged, {}};

    juce::MemoryBlock data ((size_t) place.size);

    // A zero-sized chunk counts as found, with empty data and no read.
    if (place.size > 0 && stream.read (data.getData(), (int) place.size) != (int) place.size)
        return {NameSearch::Outcome::damaged, {}};

    return {NameSearch::Outcome::found, std::move (data)};
}

NameSearch findStoredName (juce::InputStream& stream)
{
    // The cap keeps the size within the int that the stream read takes.
    auto search = findChunk (stream, nameChunkId, std::numeric_limits<int>::max() - 1);

    if (search.outcome != NameSearch::Outcome::found)
        return {search.outcome, {}};

    return {NameSearch::Outcome::found, decodeName (search.data)};
}

bool riffSizeMatchesFile (const juce::File& file)
{
    juce::FileInputStream stream (file);

    if (! stream.openedOk())
        return false;

    char header[8]{};

    if (stream.read (header, 8) != 8 || ! hasId (header, "RIFF"))
        return false;

    const auto riffSize = (int64_t) juce::ByteOrder::littleEndianInt (header + 4);
    // A complete file of 1000 bytes carries 992 in its size field.
    return riffSize + chunkHeaderBytes == file.getSize();
}
} // namespace ExportWavLayout
