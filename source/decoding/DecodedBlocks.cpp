/*
 * Collects decoded audio in fixed-size blocks of whole memory pages, then copies it into one
 * AudioBuffer and hands the pages back. Each block holds blockFrames frames for every channel, one
 * channel after another. append grows the store a block at a time, moveInto empties it into the
 * buffer, and releaseAll frees whatever is left, as the destructor does.
 */
#include "decoding/DecodedBlocks.h"

#include <algorithm>

#if JUCE_WINDOWS
#include <windows.h>
#else
#include <sys/mman.h>
#endif

namespace
{
/** Whole pages from the system, so that giving them back lowers the process's memory at
    once; the heap may keep freed blocks of this size for later. Null when there are none. */
float* takePages (size_t bytes) noexcept
{
#if JUCE_WINDOWS
    return static_cast<float*> (VirtualAlloc (nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
#else
    auto* pages = mmap (nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return pages == MAP_FAILED ? nullptr : static_cast<float*> (pages);
#endif
}

void givePagesBack (float* pages, size_t bytes) noexcept
{
#if JUCE_WINDOWS
    juce::ignoreUnused (bytes);
    VirtualFree (pages, 0, MEM_RELEASE);
#else
    munmap (pages, bytes);
#endif
}
} // namespace

// At least one channel, so a block is never zero bytes.
DecodedBlocks::DecodedBlocks (int channelsToUse)
    : channels (juce::jmax (1, channelsToUse))
{
}

DecodedBlocks::~DecodedBlocks()
{
    releaseAll();
}

bool DecodedBlocks::append (const float* const* frames, int count)
{
    // In a block, channel c starts at c × blockFrames floats.
    const auto blockBytes = (size_t) channels * blockFrames * sizeof (float);

    for (int copied = 0; copied < count;)
    {
        // An offset of 0 means there is no block yet or the last one is full; for example,
        // numFrames equal to blockFrames starts a second block.
        const auto offset = (int) (numFrames % blockFrames);

        if (offset == 0)
        {
            // The slot is pushed before the pages are taken. If push_back throws, no pages have
            // been taken that could be lost.
            blocks.push_back (nullptr);
            blocks.back() = takePages (blockBytes);

            if (blocks.back() == nullptr)
            {
                blocks.pop_back();
                // The frames copied before this point stay stored.
                return false;
            }
        }

        // Each step is limited both by the frames still to copy and by the room left in the
        // current block.
        const auto step = std::min (count - copied, blockFrames - offset);

        for (int channel = 0; channel < channels; ++channel)
            std::copy_n (frames[channel] + copied, step, blocks.back() + (size_t) channel * blockFrames + offset);

        copied += step;
        numFrames += step;
    }

    return true;
}

void DecodedBlocks::moveInto (juce::AudioBuffer<float>& audio, int length)
{
    const auto blockBytes = (size_t) channels * blockFrames * sizeof (float);

    try
    {
        // setSize can throw. The pages are released first, so the store is empty when the
        // exception leaves.
        audio.setSize (channels, length);
    }
    catch (...)
    {
        releaseAll();
        throw;
    }

    // Stored frames beyond length are dropped. Frames of the buffer beyond those stored are
    // zeroed.
    const auto kept = (int) std::min<int64_t> (numFrames, length);
    audio.clear (kept, length - kept);

    for (size_t index = 0; index < blocks.size(); ++index)
    {
        const auto start = (int64_t) index * blockFrames;
        // The block's share of the kept frames: 0 for blocks wholly past kept, and a partial count
        // for the last one.
        const auto count = (int) std::clamp<int64_t> (kept - start, 0, blockFrames);

        for (int channel = 0; channel < channels && count > 0; ++channel)
            audio.copyFrom (channel, (int) start, blocks[index] + (size_t) channel * blockFrames, count);

        // Each block goes back as soon as it is copied, so the process's memory falls while the
        // buffer fills.
        givePagesBack (blocks[index], blockBytes);
        blocks[index] = nullptr;
    }

    blocks.clear();
    numFrames = 0;
}

void DecodedBlocks::releaseAll() noexcept
{
    const auto blockBytes = (size_t) channels * blockFrames * sizeof (float);

    for (auto* block : blocks)
        if (block != nullptr)
            givePagesBack (block, blockBytes);

    blocks.clear();
    numFrames = 0;
}
