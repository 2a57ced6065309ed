#pragma once

#include "decoding/FrameSink.h"

#include <cstdint>
#include <vector>

/** Frames of a track whose length is known only once it has all decoded, kept in blocks
    taken straight from the system. When the length is known they move into one buffer of
    that length, each block given back as soon as it is copied: the track is never held twice,
    where growing one buffer would copy it into one twice as large. */
class DecodedBlocks final : public FrameSink
{
public:
    explicit DecodedBlocks (int channels);
    ~DecodedBlocks() override;

    bool append (const float* const* frames, int count) override;

    int64_t getNumFrames() const { return numFrames; }

    /** Makes `audio` `length` frames long, holding the frames appended (silence after them,
        any beyond `length` dropped), and empties the blocks. May throw std::bad_alloc, after
        which the blocks are given back. */
    void moveInto (juce::AudioBuffer<float>& audio, int length);

    /** Frames per channel in one block. */
    static constexpr int blockFrames = 1 << 16;

private:
    void releaseAll() noexcept;

    int channels;
    int64_t numFrames = 0;
    std::vector<float*> blocks;

    JUCE_DECLARE_NON_COPYABLE (DecodedBlocks)
};
