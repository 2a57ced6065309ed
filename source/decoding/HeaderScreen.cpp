#include "decoding/HeaderScreen.h"

#include <cstdint>
#include <cstring>

namespace HeaderScreen
{
namespace
{
bool is (const char* tag, const char (&name)[5])
{
    return std::memcmp (tag, name, 4) == 0;
}

struct ChunkHeader
{
    char tag[4]{};
    uint32_t size = 0;
};

bool readHeader (juce::InputStream& in, ChunkHeader& header, bool bigEndian)
{
    if (in.read (header.tag, 4) != 4)
        return false;

    unsigned char size[4];

    if (in.read (size, 4) != 4)
        return false;

    header.size = bigEndian ? juce::ByteOrder::bigEndianInt (size) : juce::ByteOrder::littleEndianInt (size);
    return true;
}

LoadFailure wavChunksFit (juce::InputStream& in, int64_t start, int64_t total, bool isRf64, uint64_t end)
{
    int64_t dataSize = 0;

    if (isRf64)
    {
        // The size of the whole and of the data come from a "ds64" chunk first in line;
        // without one the framework reads no chunk at all.
        ChunkHeader ds64;

        if (! readHeader (in, ds64, false) || ! is (ds64.tag, "ds64") || ds64.size < 28)
            return LoadFailure::none;

        const auto riffSize = in.readInt64();
        dataSize = in.readInt64();
        end = (uint64_t) riffSize + (uint64_t) start + 8;
        in.setPosition (start + 20 + ds64.size + (ds64.size & 1));
    }

    for (auto position = in.getPosition(); (uint64_t) position < end && position + 8 <= total; position = in.getPosition())
    {
        ChunkHeader chunk;

        if (! readHeader (in, chunk, false))
            return LoadFailure::none;

        const auto body = position + 8;

        if (is (chunk.tag, "fmt ") && chunk.size >= 8)
        {
            const auto formatTag = (uint16_t) in.readShort();
            const auto channels = (uint16_t) in.readShort();

            // An extensible format's channels are named from its speaker mask, and those
            // it leaves unnamed are numbered upwards from 128 in a type that ends at 255.
            if (formatTag == extensibleFormat && channels > maxExtensibleChannels)
                return LoadFailure::tooManyChannels;

            // Only a negative rate can make the framework's division trap, and no negative
            // rate makes a reader.
            if (in.readInt() < 0)
                return LoadFailure::unsupported;
        }

        if ((is (chunk.tag, "bext") || is (chunk.tag, "smpl") || is (chunk.tag, "inst") || is (chunk.tag, "INST") || is (chunk.tag, "cue ")) && (int64_t) chunk.size > total - body)
            return LoadFailure::unsupported;

        auto next = body + chunk.size + (chunk.size & 1);

        if (isRf64 && is (chunk.tag, "data") && dataSize > 0)
            next = body + dataSize + (dataSize & 1);

        if (next <= position || ! in.setPosition (next))
            return LoadFailure::none;
    }

    return LoadFailure::none;
}

LoadFailure aiffChunksFit (juce::InputStream& in, int64_t total, int64_t end)
{
    for (auto position = in.getPosition(); position < end && position + 8 <= total; position = in.getPosition())
    {
        ChunkHeader chunk;

        if (! readHeader (in, chunk, true))
            return LoadFailure::none;

        const auto body = position + 8;

        if (is (chunk.tag, "INST") && (int64_t) chunk.size > total - body)
            return LoadFailure::unsupported;

        const auto chunkEnd = body + (int64_t) chunk.size;

        if (! in.setPosition (chunkEnd + (chunkEnd & 1)))
            return LoadFailure::none;
    }

    return LoadFailure::none;
}
} // namespace

LoadFailure screen (juce::InputStream& stream)
{
    // The walk reads a few bytes per chunk, so it goes through a buffer.
    juce::BufferedInputStream in (stream, 8192);
    const auto start = in.getPosition();
    const auto total = in.getTotalLength();
    char id[4]{}, form[4]{};
    unsigned char size[4]{};

    if (in.read (id, 4) != 4 || in.read (size, 4) != 4 || in.read (form, 4) != 4)
        return LoadFailure::none;

    if ((is (id, "RIFF") || is (id, "RF64")) && is (form, "WAVE"))
        return wavChunksFit (in, start, total, is (id, "RF64"), (uint64_t) juce::ByteOrder::littleEndianInt (size) + (uint64_t) start + 8);

    if (is (id, "FORM") && (is (form, "AIFF") || is (form, "AIFC")))
        return aiffChunksFit (in, total, start + 8 + (int64_t) (int32_t) juce::ByteOrder::bigEndianInt (size));

    return LoadFailure::none;
}
} // namespace HeaderScreen
