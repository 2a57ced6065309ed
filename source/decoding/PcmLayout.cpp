#include "decoding/PcmLayout.h"

#include <memory>

namespace
{
/** Reads the frame size and the data offset that every memory-mapped reader holds for its
    subclasses. A pointer to a member formed through a derived class may be applied to any
    object of the base class; nothing of this type is ever constructed. */
struct MappedReaderFields : juce::MemoryMappedAudioFormatReader
{
    static int frameBytesOf (const juce::MemoryMappedAudioFormatReader& reader) noexcept
    {
        return reader.*(&MappedReaderFields::bytesPerFrame);
    }

    static juce::int64 dataStartOf (const juce::MemoryMappedAudioFormatReader& reader) noexcept
    {
        return reader.*(&MappedReaderFields::dataChunkStart);
    }
};
} // namespace

std::optional<PcmLayout> PcmLayout::find (juce::AudioFormat& format, const juce::File& file)
{
    const std::unique_ptr<juce::MemoryMappedAudioFormatReader> mapped (format.createMemoryMappedReader (file));

    if (mapped == nullptr)
        return std::nullopt;

    PcmLayout layout;
    layout.channels = mapped->numChannels;
    layout.bitsPerSample = mapped->bitsPerSample;
    layout.floatingPoint = mapped->usesFloatingPointData;
    layout.frameBytes = MappedReaderFields::frameBytesOf (*mapped);
    layout.dataStart = MappedReaderFields::dataStartOf (*mapped);
    layout.claimedFrames = mapped->lengthInSamples;
    return layout;
}

bool PcmLayout::matches (const juce::AudioFormatReader& reader) const noexcept
{
    return (int64_t) reader.numChannels == channels && (int64_t) reader.bitsPerSample == bitsPerSample && reader.usesFloatingPointData == floatingPoint && reader.lengthInSamples == claimedFrames;
}
