#include "AllocationCounter.h"
#include "support/AudioFixtures.h"
#include "support/ProcessorTestAccess.h"

#include <gtest/gtest.h>

#include <vector>

TEST (AllocationCounter, SeesAnAllocationOnItsThread)
{
    const ScopedAllocationCount counter;
    auto values = std::make_unique<std::vector<int>> (100);
    EXPECT_GE (counter.count(), 1u);
}

TEST (Playback, RendersWithoutAllocating)
{
    auto processor = makePreparedProcessor (48000.0);
    fillSlot (*processor, 0, makeNoise (2, 6000, 0.5f, 1));
    fillSlot (*processor, 1, makeNoise (1, 4000, 0.5f, 2));
    fillSlot (*processor, 4, makeNoise (2, 2000, 0.5f, 3));

    std::vector<juce::AudioBuffer<float>> blocks;

    for (const auto size : {512, 100, 384, 1})
        blocks.emplace_back (2, size);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
    std::size_t allocations = 0;
    int blocksRendered = 0, endings = 0;

    // Steady playback, crossfades within and across blocks, redirected crossfades, an empty
    // and an out-of-range selection, tracks that end before the others, the end of the
    // longest one, and the fades of starts, stops and seeks.
    const int selections[]{0, 1, 1, 4, 0, 7, 0, 1, 12, 4, 4, 0, 4, 4};

    for (const auto selection : selections)
    {
        processor->setTargetSlot (selection);

        for (auto& block : blocks)
        {
            if (!processor->playing())
                processor->startPlayback();

            {
                const ScopedAllocationCount counter;
                processor->processBlock (block, midi);
                allocations += counter.count();
            }

            ++blocksRendered;

            if (!processor->playing())
                ++endings;

            // Seeks and stops now and then, whose fades run through the blocks that follow.
            if (blocksRendered % 5 == 2)
                processor->setCuePosition (5000 + blocksRendered * 37 % 900);

            if (blocksRendered % 7 == 3)
                processor->stopPlayback();
        }
    }

    EXPECT_EQ (allocations, 0u) << "over " << blocksRendered << " blocks";
    EXPECT_GT (endings, 0) << "the walk should have reached the end of the tracks";
}

TEST (Playback, LoopsWithoutAllocating)
{
    auto processor = makePreparedProcessor (48000.0);
    fillSlot (*processor, 0, makeNoise (2, 48000, 0.5f, 1));
    fillSlot (*processor, 1, makeNoise (1, 3000, 0.5f, 2));
    ASSERT_TRUE (processor->setLoopRegion (2000, 2000 + 2 * ProcessorTestAccess::fadeLength (*processor) + 7));
    processor->startPlayback();

    juce::AudioBuffer<float> block (2, 333);
    juce::MidiBuffer midi;
    std::size_t allocations = 0;

    // Seams in every block, track switches across them, and a selection that is too short.
    for (int i = 0; i < 40; ++i)
    {
        processor->setTargetSlot (i % 3);
        const ScopedAllocationCount counter;
        processor->processBlock (block, midi);
        allocations += counter.count();
    }

    EXPECT_EQ (allocations, 0u);
    EXPECT_TRUE (processor->playing());
}
