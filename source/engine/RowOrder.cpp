/*
 * Maps the window's rows to slots through a row order, and rearranges that order or moves the
 * selection along it. slotForRow and rowForSlot fall back to the identity mapping whenever the
 * order is not exactly numRows long. The shuffle therefore first rebuilds a full identity order,
 * then permutes only the loaded slots among their own rows. The selection helpers read the
 * processor's loaded slots and target slot, and change the target only through setTargetSlot, and
 * only to a loaded slot.
 */
#include "engine/RowOrder.h"

#include "engine/QuenlarAudioProcessor.h"

namespace
{
constexpr int numRows = numSlots;

bool isLoadedSlot (const QuenlarAudioProcessor& processor, int slot)
{
    return processor.isSlotLoaded (slot);
}
} // namespace

namespace RowOrder
{
int slotForRow (const std::vector<int>& rowOrder, int row)
{
    if (rowOrder.size() == (size_t) numRows && row >= 0 && row < numRows)
        return rowOrder[(size_t) row];

    return row;
}

int rowForSlot (const std::vector<int>& rowOrder, int slot)
{
    // The scan runs from row 0, so a slot listed twice answers its first row, and a slot absent
    // from a full order falls through to its own number.
    if (rowOrder.size() == (size_t) numRows)
        for (int r = 0; r < numRows; ++r)
            if (rowOrder[(size_t) r] == slot)
                return r;

    return slot;
}

void shuffleRows (std::vector<int>& rowOrder, const QuenlarAudioProcessor& processor, juce::Random& random)
{
    // The order is rebuilt as the identity first, so rows of empty slots keep showing their own
    // slot whatever the order held before.
    rowOrder.resize ((size_t) numRows);

    for (int r = 0; r < numRows; ++r)
        rowOrder[(size_t) r] = r;

    std::vector<int> loaded;

    for (int s = 0; s < numRows; ++s)
        if (processor.isSlotLoaded (s))
            loaded.push_back (s);

    auto permuted = loaded;

    // This is a Fisher–Yates pass: each position j swaps with one of positions 0..j, drawn by
    // nextInt (j + 1).
    for (int j = (int) permuted.size() - 1; j >= 1; --j)
        std::swap (permuted[(size_t) j], permuted[(size_t) random.nextInt (j + 1)]);

    // Loaded slot loaded[t] owns row loaded[t] in the identity order, so loaded slots move only
    // among rows that held loaded ones. For example, loaded {1, 4, 7} permuted to {7, 1, 4} makes
    // rows 1, 4 and 7 show slots 7, 1 and 4.
    for (size_t t = 0; t < loaded.size(); ++t)
        rowOrder[(size_t) loaded[t]] = permuted[t];
}

void shuffleRows (std::vector<int>& rowOrder, const QuenlarAudioProcessor& processor)
{
    juce::Random random;
    shuffleRows (rowOrder, processor, random);
}

void reshuffleKeepingRow (std::vector<int>& rowOrder, QuenlarAudioProcessor& processor)
{
    juce::Random random;
    reshuffleKeepingRow (rowOrder, processor, random);
}

void reshuffleKeepingRow (std::vector<int>& rowOrder, QuenlarAudioProcessor& processor, juce::Random& random)
{
    // The row is looked up before shuffling, because the shuffle rewrites the order it is found
    // in.
    const auto row = rowForSlot (rowOrder, processor.targetSlot());
    shuffleRows (rowOrder, processor, random);

    if (row >= 0 && row < numRows)
    {
        const auto slot = rowOrder[(size_t) row];

        if (isLoadedSlot (processor, slot))
            processor.setTargetSlot (slot);
    }
}

void selectAdjacentTrack (const std::vector<int>& rowOrder, QuenlarAudioProcessor& processor, int step)
{
    std::vector<int> rows;

    for (int r = 0; r < numRows; ++r)
        if (isLoadedSlot (processor, slotForRow (rowOrder, r)))
            rows.push_back (r);

    if (rows.empty())
        return;

    const auto selectedRow = rowForSlot (rowOrder, processor.targetSlot());
    const auto found = std::find (rows.begin(), rows.end(), selectedRow);
    // When the selected track sits in no loaded row, counting starts from the first loaded row, so
    // a step of +1 lands on the second one.
    const auto index = found == rows.end() ? 0 : (int) std::distance (rows.begin(), found);
    const auto count = (int) rows.size();
    // Adding count keeps the index non-negative for a backward step. With three loaded rows, index
    // 0 and step -1 give ((0 + 3 - 1) % 3 + 3) % 3 = 2, the last loaded row.
    const auto slot = slotForRow (rowOrder, rows[(size_t) (((index + count + step) % count + count) % count)]);

    if (isLoadedSlot (processor, slot))
        processor.setTargetSlot (slot);
}
} // namespace RowOrder
