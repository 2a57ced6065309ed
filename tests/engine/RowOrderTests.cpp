/*
 * Tests RowOrder, which maps display rows to the processor's ten track slots through an order
 * vector. An order that is empty, or shorter than ten entries, acts as the identity. shuffleRows
 * writes a full ten-entry order that permutes only the slots holding audio. reshuffleKeepingRow
 * shuffles while keeping the row of the processor's target slot. selectAdjacentTrack moves the
 * target slot to the next or previous loaded row in the current order, wrapping at either end.
 */
#include "engine/RowOrder.h"
#include "support/AudioFixtures.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
std::unique_ptr<QuenlarAudioProcessor> processorWithSlots (std::initializer_list<int> loadedSlots)
{
    auto processor = makePreparedProcessor();

    // A ten-sample ramp is enough for a slot to count as loaded.
    for (const auto slot : loadedSlots)
        fillSlot (*processor, slot, makeRamp (1, 10));

    return processor;
}
} // namespace

TEST (RowOrder, EmptyOrderShowsEachSlotInItsOwnRow)
{
    const std::vector<int> none;
    const std::vector<int> partial { 3, 2, 1 };

    for (int r = 0; r < 10; ++r)
    {
        EXPECT_EQ (RowOrder::slotForRow (none, r), r);
        // A three-entry order is not applied at all; every row still shows its own slot.
        EXPECT_EQ (RowOrder::slotForRow (partial, r), r);
        EXPECT_EQ (RowOrder::rowForSlot (none, r), r);
    }
}

TEST (RowOrder, ShufflePermutesOnlyTheLoadedSlots)
{
    auto processor = processorWithSlots ({ 0, 2, 5 });
    std::set<std::vector<int>> seen;
    // A fixed seed makes the 200 shuffles reproducible.
    juce::Random random (42);

    for (int i = 0; i < 200; ++i)
    {
        std::vector<int> order;
        RowOrder::shuffleRows (order, *processor, random);

        ASSERT_EQ (order.size(), 10u);

        // Rows whose slots hold no audio keep their own slot.
        for (const auto r : { 1, 3, 4, 6, 7, 8, 9 })
            EXPECT_EQ (order[(size_t) r], r);

        const std::set<int> occupied { order[0], order[2], order[5] };
        EXPECT_EQ (occupied, (std::set<int> { 0, 2, 5 }));
        // Distinct orders are collected so that the number of different permutations seen can be
        // counted.
        seen.insert (order);
    }

    // All six permutations of three tracks turn up.
    EXPECT_EQ (seen.size(), 6u);
}

TEST (RowOrder, ShuffleWithOneTrackKeepsTheIdentity)
{
    auto processor = processorWithSlots ({ 4 });
    // The stale three-entry order is replaced by a full identity, since a single track has nothing
    // to swap with.
    std::vector<int> order { 9, 8, 7 };
    RowOrder::shuffleRows (order, *processor);

    ASSERT_EQ (order.size(), 10u);

    for (int r = 0; r < 10; ++r)
        EXPECT_EQ (order[(size_t) r], r);
}

TEST (RowOrder, ReshuffleKeepsTheSelectedRow)
{
    auto processor = processorWithSlots ({ 0, 1, 2, 3 });
    std::vector<int> order;
    processor->setTargetSlot (2);

    for (int i = 0; i < 50; ++i)
    {
        // The target slot's row is taken before each reshuffle and must be the same afterwards,
        // over 50 successive reshuffles.
        const auto row = RowOrder::rowForSlot (order, processor->targetSlot());
        RowOrder::reshuffleKeepingRow (order, *processor);
        EXPECT_EQ (RowOrder::rowForSlot (order, processor->targetSlot()), row);
    }
}

TEST (RowOrder, AdjacentSelectionWrapsAroundTheLoadedRows)
{
    struct Case { int from, step, expected; };
    // From slot 1 a step of +1 reaches 4. Stepping +1 from 7 wraps to 1, and stepping −1 from 1
    // wraps to 7. Starting from no selection (−1) or from the unloaded slot 5, a step of +1 lands
    // on slot 4.
    const Case cases[] { { 1, +1, 4 }, { 4, +1, 7 }, { 7, +1, 1 }, { 1, -1, 7 }, { 4, -1, 1 },
                         { -1, +1, 4 }, { 5, +1, 4 } };

    auto processor = processorWithSlots ({ 1, 4, 7 });
    const std::vector<int> order;

    for (const auto& c : cases)
    {
        processor->setTargetSlot (c.from);
        RowOrder::selectAdjacentTrack (order, *processor, c.step);
        EXPECT_EQ (processor->targetSlot(), c.expected) << c.from << " " << c.step;
    }
}

TEST (RowOrder, AdjacentSelectionFollowsTheShuffledRows)
{
    auto processor = processorWithSlots ({ 0, 1, 2 });
    // Row 0 shows slot 2, row 1 shows slot 0 and row 2 shows slot 1, so stepping follows rows, not
    // slot numbers.
    const std::vector<int> order { 2, 0, 1, 3, 4, 5, 6, 7, 8, 9 };

    processor->setTargetSlot (2); // row A
    RowOrder::selectAdjacentTrack (order, *processor, +1);
    EXPECT_EQ (processor->targetSlot(), 0); // row B

    RowOrder::selectAdjacentTrack (order, *processor, +1);
    EXPECT_EQ (processor->targetSlot(), 1); // row C

    RowOrder::selectAdjacentTrack (order, *processor, +1);
    EXPECT_EQ (processor->targetSlot(), 2); // wraps to row A
}

TEST (RowOrder, AdjacentSelectionWithoutTracksDoesNothing)
{
    auto processor = processorWithSlots ({});
    processor->setTargetSlot (-1);
    // With no loaded slots, the target slot stays unselected.
    RowOrder::selectAdjacentTrack ({}, *processor, +1);
    EXPECT_EQ (processor->targetSlot(), -1);
}
