/*
 * Tests the layout of exported WAV files. The stored-name chunk is tagged "qnln" and holds the
 * name's UTF-8 bytes XORed with a mask, padded to an even size. The tests also cover
 * findStoredName's walk over RIFF chunks, with its found, damaged and absent outcomes. The rest
 * checks the file-size sum, the 32-bit RIFF size limit and the padding of name fields to a shared
 * size. RiffBytes builds the RIFF byte streams, both well formed and broken.
 */
#include "exportfile/ExportWavLayout.h"
#include "export/RiffBytes.h"

#include <gtest/gtest.h>

using ExportWavLayout::NameSearch;

namespace
{
NameSearch searchBytes (const juce::MemoryBlock& bytes)
{
    // The stream reads the block in place instead of copying it.
    juce::MemoryInputStream stream (bytes, false);
    return ExportWavLayout::findStoredName (stream);
}

const char* outcomeName (NameSearch::Outcome outcome)
{
    // Outcomes are turned into text so that a mismatch prints readable names; any value outside
    // the enum prints "?".
    switch (outcome)
    {
        case NameSearch::Outcome::found:
            return "found";
        case NameSearch::Outcome::damaged:
            return "damaged";
        case NameSearch::Outcome::absent:
            return "absent";
    }

    return "?";
}
} // namespace

TEST (ExportWavLayout, NameChunkHoldsMaskedUtf8AndPadsOddLengths)
{
    struct Case
    {
        juce::String name;
        uint32_t nameBytes;
        size_t padBytes;
    };

    // nameBytes counts UTF-8 bytes, not characters. A three-byte sequence followed by ".flac" is 8
    // bytes, with no pad byte. An odd count such as 9 gets one pad byte.
    const Case cases[] = {
        {"", 0, 0},
        {"ab.cd", 5, 1},
        {"ab.wav", 6, 0},
        {juce::String::fromUTF8 ("\xc3\xa9t\xc3\xa9.wav"), 9, 1},
        {juce::String::fromUTF8 ("\xe9\x9f\xb3.flac"), 8, 0},
        {juce::String::fromUTF8 ("\xf0\x9f\x8e\xb5"), 4, 0},
        {juce::String::fromUTF8 ("\xc3\xa9"), 2, 0},
        {juce::String::fromUTF8 ("x\xc3\xa9"), 3, 1},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto chunk = ExportWavLayout::makeNameChunk (c.name);
        const auto* bytes = static_cast<const uint8_t*> (chunk.getData());
        const auto utf8 = c.name.toUTF8();

        // An 8-byte header (the four-letter tag and a little-endian size), then the masked name,
        // then the pad. The size counts only the name bytes, without the pad.
        ASSERT_EQ (chunk.getSize(), 8 + c.nameBytes + c.padBytes);
        EXPECT_EQ (juce::String (juce::CharPointer_UTF8 ((const char*) bytes), 4), "qnln");
        EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), c.nameBytes);

        for (uint32_t i = 0; i < c.nameBytes; ++i)
            EXPECT_EQ (bytes[8 + i], (uint8_t) ((uint8_t) utf8.getAddress()[i] ^ ExportWavLayout::nameMask)) << "byte " << i;

        if (c.padBytes == 1)
        {
            // The pad byte is a plain 0, not masked.
            EXPECT_EQ (bytes[8 + c.nameBytes], 0);
        }
    }
}

TEST (ExportWavLayout, NameMaskChangesEveryByte)
{
    // A nonzero mask makes the XOR change every byte, so no byte of the name is stored as plain
    // text.
    EXPECT_NE (ExportWavLayout::nameMask, 0);
}

TEST (ExportWavLayout, ChunkWalkOutcomes)
{
    const auto name = juce::String::fromUTF8 ("Take 3 \xe2\x80\x93 final.wav");

    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        NameSearch::Outcome outcome;
        juce::String name;
    };

    // The walk skips the audio and pads odd chunks to even sizes, as with the 17-byte LIST chunk.
    // It ignores the RIFF's declared size and takes the first name chunk. A name chunk whose size
    // runs past the end is damaged. A broken size in another chunk jumps past the name and leaves
    // it absent. Other form types, RIFX, and input too short for a header are absent too.
    const Case cases[] = {
        {"name chunk after the audio",
         RiffBytes().fmt().data (7).nameChunk (name).build(),
         NameSearch::Outcome::found, name},
        {"odd-sized LIST with its pad byte before the name",
         RiffBytes().fmt().data (6).chunk ("LIST", std::string ("INFOINAM\x05\0\0\0abcd\0", 17)).nameChunk (name).build(),
         NameSearch::Outcome::found, name},
        {"odd-sized name without a pad byte at the very end",
         RiffBytes().fmt().nameChunk ("abc", false).build(),
         NameSearch::Outcome::found, "abc"},
        {"empty name",
         RiffBytes().fmt().data (4).nameChunk ("").build(),
         NameSearch::Outcome::found, ""},
        {"name chunk past the RIFF's declared end",
         RiffBytes().fmt().data (4).declaredRiffSize (4).nameChunk (name).build(),
         NameSearch::Outcome::found, name},
        {"only the first name chunk counts",
         RiffBytes().nameChunk ("first").nameChunk ("second").build(),
         NameSearch::Outcome::found, "first"},
        {"name size runs past the end",
         RiffBytes().fmt().data (4).nameChunkWithSize ("abcdef", 7).build(),
         NameSearch::Outcome::damaged, ""},
        {"name size far past the end",
         RiffBytes().fmt().nameChunkWithSize ("abcdef", 0xfffffff0u).build(),
         NameSearch::Outcome::damaged, ""},
        {"a damaged chunk size jumps past the name",
         RiffBytes().fmt().chunkWithSize ("data", std::string (4, '\0'), 0x7ffffff0u).nameChunk (name).build(),
         NameSearch::Outcome::absent, ""},
        {"no name chunk",
         RiffBytes().fmt().data (10).build(),
         NameSearch::Outcome::absent, ""},
        {"bytes after the last chunk too few for a header",
         RiffBytes().fmt().data (4).raw ("qnln\x02\0").build(),
         NameSearch::Outcome::absent, ""},
        {"RIFF of another kind",
         RiffBytes ("AVI ").nameChunk (name).build(),
         NameSearch::Outcome::absent, ""},
        {"big-endian RIFX",
         RiffBytes ("WAVE", "RIFX").nameChunk (name).build(),
         NameSearch::Outcome::absent, ""},
        {"shorter than a RIFF header",
         juce::MemoryBlock ("RIFF\x04\0\0\0WAV", 11),
         NameSearch::Outcome::absent, ""},
        {"text",
         juce::MemoryBlock ("just some words, nothing else", 29),
         NameSearch::Outcome::absent, ""},
        {"nothing",
         juce::MemoryBlock(),
         NameSearch::Outcome::absent, ""},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto search = searchBytes (c.bytes);
        EXPECT_STREQ (outcomeName (search.outcome), outcomeName (c.outcome));
        EXPECT_EQ (search.name, c.name);
    }
}

TEST (ExportWavLayout, MalformedUtf8AtTheEndOfANameIsReadWithinTheChunk)
{
    // A lone lead byte of a four-byte sequence as the name's last byte.
    const auto bytes = RiffBytes().nameChunkOfBytes (std::string ("ab\xf0", 3)).raw ("\x80\x80\x80\x80").build();
    const auto search = searchBytes (bytes);

    EXPECT_EQ (search.outcome, NameSearch::Outcome::found);
    EXPECT_TRUE (search.name.startsWith ("ab"));
    // At most 3 characters, so nothing from beyond the chunk became part of the name.
    EXPECT_LE (search.name.length(), 3);
}

TEST (ExportWavLayout, FileSizeFollowsAudioAndNameChunk)
{
    struct Case
    {
        int channels, samples;
        size_t chunkBytes;
        uint64_t size;
    };

    // 104 fixed bytes, plus channels × samples × 3 bytes of audio, plus a pad byte when that count
    // is odd, plus the name chunk. For example, 1 × 3 gives 104 + 9 + 1 + 14 = 128. The last case,
    // 2 × 2,147,483,647, needs 64-bit arithmetic.
    const Case cases[] = {
        {2, 0, 8, 104 + 8},
        {1, 1, 8, 104 + 3 + 1 + 8},
        {2, 48000, 14, 104 + 288000 + 14},
        {1, 3, 14, 104 + 9 + 1 + 14},
        {2, 2147483647, 8, 104 + 12884901882ull + 8},
    };

    for (const auto& c : cases)
        EXPECT_EQ (ExportWavLayout::exportedFileSize (c.channels, c.samples, c.chunkBytes), c.size)
            << c.channels << " x " << c.samples;
}

TEST (ExportWavLayout, RiffSizesReachFourGibibytes)
{
    // A RIFF size field holds the file size minus its 8-byte header in 32 bits, so the largest
    // file that fits is 0xffffffff + 8 bytes.
    EXPECT_TRUE (ExportWavLayout::fitsRiffSizes (112));
    EXPECT_TRUE (ExportWavLayout::fitsRiffSizes (0xffffffffull + 8));
    EXPECT_FALSE (ExportWavLayout::fitsRiffSizes (0xffffffffull + 9));
    EXPECT_FALSE (ExportWavLayout::fitsRiffSizes (104 + 12884901882ull + 8));
}

TEST (ExportWavLayout, NameFieldsArePaddedToTheLongestNameInStepsOfSixtyFour)
{
    // Sizes round up to a multiple of 64, with at least 64: 0 gives 64, 65 gives 128, and 200
    // gives 256.
    const std::pair<size_t, size_t> sizes[] = {{0, 64}, {1, 64}, {63, 64}, {64, 64}, {65, 128}, {200, 256}};

    for (const auto& [longest, padded] : sizes)
        EXPECT_EQ (ExportWavLayout::paddedNameBytes (longest), padded) << longest;

    const juce::String names[] = {"", "a", juce::String::fromUTF8 ("Caf\xc3\xa9.flac"), juce::String::repeatedString ("n", 200)};

    for (const auto& name : names)
    {
        SCOPED_TRACE (name);
        // Every name gets the same 256-byte field, so chunk size reveals nothing about name
        // length. The reader must still return exactly the name, without the filler.
        const auto chunk = ExportWavLayout::makeNameChunk (name, 256);
        ASSERT_EQ (chunk.getSize(), 8u + 256u);
        EXPECT_EQ (juce::ByteOrder::littleEndianInt (static_cast<const char*> (chunk.getData()) + 4), 256u);

        auto file = RiffBytes().fmt().data (6).build();
        file.append (chunk.getData(), chunk.getSize());
        const auto search = searchBytes (file);
        EXPECT_STREQ (outcomeName (search.outcome), "found");
        EXPECT_EQ (search.name, name);
    }

    // A name longer than the field keeps all its bytes.
    EXPECT_EQ (ExportWavLayout::makeNameChunk ("abc", 2).getSize(), 8u + 4u);
}
