#pragma once

#include <juce_core/juce_core.h>

#include <vector>

class QuenlarAudioProcessor;

/** The window's rows and the slots they show. A row order of exactly ten entries maps row r
    to slot rowOrder[r]; any other size (an empty order in particular) shows slot r in row r.
    They take the order as an argument: the window's rows keep theirs in the processor's
    BlindState, the console program's export a shuffle of its own. */
namespace RowOrder
{
/** The slot that a row shows. */
int slotForRow (const std::vector<int>& rowOrder, int row);

/** The first row that shows a slot, or the slot itself when no row of a full order does. */
int rowForSlot (const std::vector<int>& rowOrder, int slot);

/** Permutes the loaded slots among the rows that show loaded slots; rows showing empty slots
    keep them. Leaves the order ten entries long. */
void shuffleRows (std::vector<int>& rowOrder, const QuenlarAudioProcessor& processor, juce::Random& random);
void shuffleRows (std::vector<int>& rowOrder, const QuenlarAudioProcessor& processor);

/** Shuffles, then selects the track that now sits in the selected row, so the selected
    letter stays while the track behind it changes. */
void reshuffleKeepingRow (std::vector<int>& rowOrder, QuenlarAudioProcessor& processor, juce::Random& random);
void reshuffleKeepingRow (std::vector<int>& rowOrder, QuenlarAudioProcessor& processor);

/** Selects the loaded track of the next (+1) or previous (-1) loaded row, wrapping around. */
void selectAdjacentTrack (const std::vector<int>& rowOrder, QuenlarAudioProcessor& processor, int step);
} // namespace RowOrder
