#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

/** The layout of an exported WAV file: the framework's 24-bit PCM WAV followed by one
    "qnln" chunk that carries the track's original name, masked byte by byte. Everything
    here works on bytes and streams only, so it can be checked without a processor. */
namespace ExportWavLayout
{
/** Every name byte is XORed with this. It only hides the name from a casual look inside the
    file; changing it makes earlier exports unreadable. */
constexpr uint8_t nameMask = 0xa5;

constexpr const char* nameChunkId = "qnln";

/** Bytes in front of the audio data in the framework's WAV writer output: "RIFF"/"WAVE",
    a padding chunk reserved for a 64-bit header, "fmt " and the data chunk's header. The
    writer keeps this size fixed, whatever the channel layout. */
constexpr uint64_t writerHeaderBytes = 104;

constexpr int bytesPerSample = 3;

/** The largest file whose RIFF size field (the file size minus 8) fits 32 bits. */
constexpr uint64_t largestRiffFileSize = 0xffffffffull + 8;

/** Name fields of one export are padded to a multiple of this. */
constexpr size_t nameFieldStep = 64;

/** The name field's size for an export whose longest name has this many UTF-8 bytes: that
    length rounded up to a multiple of 64 bytes, 64 at least. Every file of the export gets a
    field of this size, so that neither the files' sizes nor their chunks' sizes tell the
    names apart. */
size_t paddedNameBytes (size_t longestNameBytes);

/** The chunk appended to an exported file: id, 32-bit little-endian byte count of the
    field, the masked UTF-8 bytes of the name followed by masked zero bytes up to
    `fieldBytes` (no padding when the name is longer) and a zero pad byte when the count is
    odd. A reader takes the name up to its first zero byte. */
juce::MemoryBlock makeNameChunk (const juce::String& originalName, size_t fieldBytes = 0);

/** The size of an exported file of this audio with a name chunk of the given size. */
uint64_t exportedFileSize (int numChannels, int64_t numSamples, size_t nameChunkBytes);

/** Whether a file of this size can be described by 32-bit RIFF sizes. */
bool fitsRiffSizes (uint64_t fileSize);

/** What the chunk walk found. `absent` means the caller should look elsewhere (the file is
    no RIFF/WAVE, or has no name chunk before its end); `damaged` means a name chunk was
    found but cannot be read, which ends the search. */
struct NameSearch
{
    enum class Outcome
    {
        found,
        damaged,
        absent
    };

    Outcome outcome = Outcome::absent;
    juce::String name;
};

/** What a search for a chunk of a given id found: its data (without id and size) when
    `found`; `damaged` when its size runs past the end of the stream or past the largest
    size the caller accepts, which ends the search. */
struct ChunkSearch
{
    NameSearch::Outcome outcome = NameSearch::Outcome::absent;
    juce::MemoryBlock data;
};

/** Where the first chunk of an id lies: its data's position and size when `found`, the
    stream then standing at that position; `damaged` when its size runs past the end. */
struct ChunkPlace
{
    NameSearch::Outcome outcome = NameSearch::Outcome::absent;
    int64_t position = 0;
    int64_t size = 0;
};

ChunkPlace locateChunk (juce::InputStream& stream, const char* id);

/** Walks the chunks of a RIFF/WAVE stream as findStoredName does and returns the first chunk
    with this id. */
ChunkSearch findChunk (juce::InputStream& stream, const char* id, int64_t largestSize);

/** Walks the chunks of a RIFF/WAVE stream by the stream's real length (not the RIFF size),
    honouring the pad byte of odd-sized chunks, and decodes the first "qnln" chunk. The
    length is asked once and chunks are read in order, so a buffered stream serves a walk
    over millions of chunks from memory. */
NameSearch findStoredName (juce::InputStream& stream);

/** Whether the file begins with a RIFF header whose size field matches the file's length,
    which is how a complete write can be told from one cut short. */
bool riffSizeMatchesFile (const juce::File& file);
} // namespace ExportWavLayout
