/*
 * Lets the tracks be shifted in time, either by an alignment job started on the aligner or by
 * nudging or resetting one row's offset by hand. refreshAlignment polls that job on each tick and
 * clears its status a few ticks after it ends. Every action is refused while a blind test runs or
 * blind mode is on.
 */
#include "editor/QuenlarAudioProcessorEditor.h"

#include <cmath>

void QuenlarAudioProcessorEditor::alignTracks()
{
    // An offset tells tracks apart, so nothing moves them while names are hidden.
    if (refusedDuringBlindTest (TestGuarded::alignTracks) || processor.blindMode())
        return;

    // The aligner names each slot by the letter of the row it is shown in, so slot 3 shown in row
    // 1 reads "B"; a slot that no row shows falls back to its number, slot + 1.
    const auto letterForSlot = [this] (int slot)
    {
        for (int row = 0; row < (int) lanes.size(); ++row)
            if (slotForRow (row) == slot)
                return juce::String::charToString ((juce::juce_wchar) ('A' + row));

        return juce::String (slot + 1);
    };

    std::vector<int> shownOrder;

    for (int row = 0; row < (int) lanes.size(); ++row)
        shownOrder.push_back (slotForRow (row));

    if (aligner.start (letterForSlot, shownOrder))
        refreshStatusBox();
}

void QuenlarAudioProcessorEditor::nudgeOffsetOfRow (int row, int direction, bool fine)
{
    const auto slot = slotForRow (row);

    if (refusedDuringBlindTest (TestGuarded::moveOffsets) || processor.blindMode() || ! processor.isSlotLoaded (slot))
        return;

    // One millisecond in samples, never less than one: at 44100 Hz llround (44.1) gives 44, and a
    // rate under 500 Hz still steps by 1.
    const auto millisecond = std::max<int64_t> (1, std::llround (processor.getHostSampleRate() / 1000.0));
    const auto step = fine ? int64_t{1} : millisecond;
    processor.setTrackOffset (slot, processor.getTrackOffset (slot) + (direction < 0 ? -step : step));
    refreshLanes();
}

void QuenlarAudioProcessorEditor::resetOffsetOfRow (int row)
{
    const auto slot = slotForRow (row);

    if (refusedDuringBlindTest (TestGuarded::moveOffsets) || processor.blindMode() || ! processor.isSlotLoaded (slot))
        return;

    processor.setTrackOffset (slot, 0);
    refreshLanes();
}

void QuenlarAudioProcessorEditor::refreshAlignment()
{
    // A poll that reports a finished job starts the hold again; the status is cleared only once
    // the job has stopped and the hold has counted down to zero.
    if (aligner.poll())
        alignmentHoldTicks = alignmentHoldAfterJob;
    else if (! aligner.isRunning() && alignmentHoldTicks > 0 && --alignmentHoldTicks == 0)
        aligner.clearStatus();
}
