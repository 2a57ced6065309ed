/*
 * Builds WAV, RF64 and AIFF file images in memory, byte by byte, writing each header field exactly
 * as the caller gives it so that sizes, counts and rates can disagree with the bytes that follow.
 * Anonymous helpers write four-byte tags, the WAV format chunk and even-padded payloads. wav and
 * aiff first write a zero outer size and patch it once the whole image exists; rf64 leaves its
 * outer size at 0xFFFFFFFF. The sample encoders turn a float buffer into interleaved payload
 * bytes, and setFlacTotalSamples edits an existing FLAC image in place.
 */
#include "CraftedFiles.h"

#include <cmath>
#include <cstring>

namespace CraftedFiles
{
namespace
{
// Writes exactly four bytes with no terminator, so the tag must have at least four characters.
void writeTag (juce::MemoryOutputStream& out, const char* tag)
{
    out.write (tag, 4);
}

int16_t toInt16 (float value)
{
    // Scales by 32767, rounds and clamps: 1.0 gives 32767, -1.0 gives -32767, and 2.0 gives 65534,
    // which is clamped to 32767.
    return (int16_t) juce::jlimit (-32768, 32767, (int) std::lround (value * 32767.0f));
}

void writeFormatChunk (juce::MemoryOutputStream& out, const WavFormat& format)
{
    // The chunk size is 40 for extensible (16 base bytes plus the 2-byte extension size and its 22
    // bytes), otherwise 16.
    const auto extensible = format.formatTag == 0xfffe;
    writeTag (out, "fmt ");
    out.writeInt (extensible ? 40 : 16);
    out.writeShort ((short) format.formatTag);
    out.writeShort ((short) format.channels);
    out.writeInt ((int) format.sampleRate);
    out.writeInt ((int) format.bytesPerSecond);
    out.writeShort ((short) format.blockAlign);
    // Written as given, with no check against blockAlign or bytesPerSecond, so a test can make
    // them disagree.
    out.writeShort ((short) format.bitsField);

    if (extensible)
    {
        // The extension's size, the valid bits, the speaker mask and the integer PCM
        // sub-format's GUID.
        static const unsigned char pcmGuid[16]{0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                               0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71};
        // 22 = 2 bytes of valid bits + 4 of speaker mask + 16 of GUID.
        out.writeShort (22);
        out.writeShort ((short) format.bitsField);
        out.writeInt ((int) format.channelMask);
        out.write (pcmGuid, sizeof (pcmGuid));
    }
}

void writePadded (juce::MemoryOutputStream& out, const juce::MemoryBlock& samples)
{
    out.write (samples.getData(), samples.getSize());

    // RIFF payloads are padded to an even length; the pad byte is not counted in any size field,
    // so 5 payload bytes are written as 6.
    if ((samples.getSize() & 1) != 0)
        out.writeByte (0);
}

/** Patches the RIFF size, which is only known once the body is written. */
juce::MemoryBlock withRiffSize (juce::MemoryOutputStream& out)
{
    auto bytes = out.getMemoryBlock();
    // The outer size excludes the 8 bytes of the "RIFF" tag and the size field itself, and is
    // stored little-endian whatever the host's byte order.
    const auto riffSize = juce::ByteOrder::swapIfBigEndian ((uint32_t) (bytes.getSize() - 8));
    std::memcpy (static_cast<char*> (bytes.getData()) + 4, &riffSize, 4);
    return bytes;
}
} // namespace

WavFormat wavFormat (int channels, int bitsPerSample, bool floatingPoint)
{
    WavFormat format;
    // Never produces the extensible tag; callers set 0xfffe and channelMask afterwards.
    format.formatTag = floatingPoint ? 3 : 1;
    format.channels = (uint16_t) channels;
    format.bitsField = (uint16_t) bitsPerSample;
    // Integer division: 2 channels of 16 bits give 4, and with the default 48000 Hz bytesPerSecond
    // becomes 192000.
    format.blockAlign = (uint16_t) (channels * bitsPerSample / 8);
    format.bytesPerSecond = format.sampleRate * (uint32_t) (channels * bitsPerSample / 8);
    return format;
}

// The size field is written as given rather than taken from the payload, and the payload is padded
// to an even length.
juce::MemoryBlock chunk (const char* tag, uint32_t sizeField, const juce::MemoryBlock& payload, bool bigEndian)
{
    juce::MemoryOutputStream out;
    writeTag (out, tag);

    if (bigEndian)
        out.writeIntBigEndian ((int) sizeField);
    else
        out.writeInt ((int) sizeField);

    writePadded (out, payload);
    return out.getMemoryBlock();
}

juce::MemoryBlock wav (const WavFormat& format, uint32_t dataSizeField, const juce::MemoryBlock& samples,
                       const juce::MemoryBlock& chunksBeforeData)
{
    juce::MemoryOutputStream out;
    writeTag (out, "RIFF");
    // Placeholder, overwritten by withRiffSize once the body is complete.
    out.writeInt (0);
    writeTag (out, "WAVE");
    writeFormatChunk (out, format);
    // Copied raw, so these bytes must already be whole chunks, such as those built by chunk.
    out.write (chunksBeforeData.getData(), chunksBeforeData.getSize());
    writeTag (out, "data");
    // The claimed data size, which may exceed the sample bytes written after it.
    out.writeInt ((int) dataSizeField);
    writePadded (out, samples);
    return withRiffSize (out);
}

juce::MemoryBlock rf64 (const WavFormat& format, uint64_t dataSizeField, const juce::MemoryBlock& samples)
{
    juce::MemoryOutputStream out;
    writeTag (out, "RF64");
    // Writes 0xFFFFFFFF; readers take the real sizes from ds64.
    out.writeInt (-1);
    writeTag (out, "WAVE");
    writeTag (out, "ds64");
    // 28 = three 64-bit fields plus a 4-byte table count.
    out.writeInt (28);
    out.writeInt64 ((juce::int64) (dataSizeField + 64)); // the RIFF size, covering the claimed data
    out.writeInt64 ((juce::int64) dataSizeField);
    // Sample count = data size / blockAlign, e.g. 400 / 4 = 100; a zero blockAlign writes 0
    // instead of dividing.
    out.writeInt64 ((juce::int64) (format.blockAlign > 0 ? dataSizeField / format.blockAlign : 0));
    out.writeInt (0);
    writeFormatChunk (out, format);
    writeTag (out, "data");
    out.writeInt (-1);
    writePadded (out, samples);
    // No size patch, because the RIFF field stays 0xFFFFFFFF.
    return out.getMemoryBlock();
}

juce::MemoryBlock aiff (uint16_t channels, uint16_t bitsPerSample, uint32_t framesField, uint32_t soundSizeField,
                        const juce::MemoryBlock& samples, const juce::MemoryBlock& chunksBeforeSound)
{
    // 48000 as an 80-bit extended float: exponent 16383 + 15, mantissa 48000 << 48.
    const unsigned char rate48k[10]{0x40, 0x0e, 0xbb, 0x80, 0, 0, 0, 0, 0, 0};

    juce::MemoryOutputStream out;
    writeTag (out, "FORM");
    out.writeIntBigEndian (0);
    writeTag (out, "AIFF");
    writeTag (out, "COMM");
    // 18 = 2 bytes of channels + 4 of frames + 2 of bits + 10 of rate.
    out.writeIntBigEndian (18);
    out.writeShortBigEndian ((short) channels);
    out.writeIntBigEndian ((int) framesField);
    out.writeShortBigEndian ((short) bitsPerSample);
    out.write (rate48k, sizeof (rate48k));
    out.write (chunksBeforeSound.getData(), chunksBeforeSound.getSize());
    writeTag (out, "SSND");
    // Written as given; an honest value is the sample bytes plus 8 for the offset and block-size
    // fields that follow.
    out.writeIntBigEndian ((int) soundSizeField);
    out.writeIntBigEndian (0); // offset
    out.writeIntBigEndian (0); // block size
    writePadded (out, samples);

    auto bytes = out.getMemoryBlock();
    // Same patch as withRiffSize, but big-endian as AIFF requires.
    const auto formSize = juce::ByteOrder::swapIfLittleEndian ((uint32_t) (bytes.getSize() - 8));
    std::memcpy (static_cast<char*> (bytes.getData()) + 4, &formSize, 4);
    return bytes;
}

juce::MemoryBlock int16LittleEndian (const juce::AudioBuffer<float>& audio)
{
    juce::MemoryOutputStream out;

    // Frame-major order, so stereo comes out as L0 R0 L1 R1.
    for (int i = 0; i < audio.getNumSamples(); ++i)
        for (int c = 0; c < audio.getNumChannels(); ++c)
            out.writeShort (toInt16 (audio.getSample (c, i)));

    return out.getMemoryBlock();
}

juce::MemoryBlock int16BigEndian (const juce::AudioBuffer<float>& audio)
{
    juce::MemoryOutputStream out;

    for (int i = 0; i < audio.getNumSamples(); ++i)
        for (int c = 0; c < audio.getNumChannels(); ++c)
            out.writeShortBigEndian (toInt16 (audio.getSample (c, i)));

    return out.getMemoryBlock();
}

juce::MemoryBlock float32LittleEndian (const juce::AudioBuffer<float>& audio)
{
    juce::MemoryOutputStream out;

    for (int i = 0; i < audio.getNumSamples(); ++i)
        for (int c = 0; c < audio.getNumChannels(); ++c)
            out.writeFloat (audio.getSample (c, i));

    return out.getMemoryBlock();
}

bool setFlacTotalSamples (juce::MemoryBlock& flac, uint64_t totalSamples)
{
    // "fLaC", a 4-byte block header (type 0 is STREAMINFO), then 34 bytes whose bytes 10 to
    // 17 hold 20 bits of rate, 3 of channels, 5 of depth and 36 of total samples.
    auto* bytes = static_cast<unsigned char*> (flac.getData());

    // 42 = 4 magic + 4 block header + 34 STREAMINFO bytes; the low 7 bits of byte 4 are the block
    // type, and the last-block flag is ignored.
    if (flac.getSize() < 42 || std::memcmp (bytes, "fLaC", 4) != 0 || (bytes[4] & 0x7f) != 0)
        return false;

    // Skips the magic and the block header, then 10 bytes into STREAMINFO.
    auto* field = bytes + 8 + 10;
    uint64_t word = 0;

    // Reads the 8 bytes as a big-endian 64-bit word.
    for (int i = 0; i < 8; ++i)
        word = (word << 8) | field[i];

    constexpr uint64_t totalMask = (uint64_t (1) << 36) - 1;
    // Keeps the upper 28 bits (rate, channels, depth) and replaces the low 36; a larger
    // totalSamples is cut to its low 36 bits.
    word = (word & ~totalMask) | (totalSamples & totalMask);

    // Writes the word back big-endian, lowest byte last.
    for (int i = 7; i >= 0; --i)
    {
        field[i] = (unsigned char) (word & 0xff);
        word >>= 8;
    }

    return true;
}
} // namespace CraftedFiles
