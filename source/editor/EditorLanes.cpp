#include "editor/QuenlarAudioProcessorEditor.h"

namespace
{
constexpr int minimumRows = 2;
constexpr int maximumRows = numSlots;

/** The file chooser and a drop call these from the framework's event loop, where an
    exception would reach the host; a failed load simply leaves the rows as they were. */
template <typename Action>
void withinCallback (Action&& action) noexcept
{
    try
    {
        action();
    }
    catch (...)
    {
    }
}

/** "7 files not loaded: all 10 rows are in use". */
juce::String describeFilesNotLoaded (int files, int rows)
{
    const auto what = files == 1 ? juce::String ("1 file") : juce::String (files) + " files";
    return what + " not loaded: all " + juce::String (rows) + " rows are in use";
}

/** A row whose slot holds a track, is loading one or keeps a missing file's place is no
    empty row for new files. */
bool isOccupiedSlot (const QuenlarAudioProcessor& processor, int slot)
{
    return processor.isSlotLoaded (slot) || processor.isTrackLoading (slot)
           || processor.getSavedFileProblem (slot) != SessionRecall::Problem::none;
}
} // namespace

void QuenlarAudioProcessorEditor::addLane (int row)
{
    auto lane = std::make_unique<LaneComponent> (row);
    lane->onFileChosen = [this] (int laneRow, const juce::File& file)
    { withinCallback ([&] { loadFileIntoRow (laneRow, file); }); };
    lane->onFilesChosen = [this] (const juce::Array<juce::File>& files)
    { withinCallback ([&] { loadFilesIntoEmptyRows (files); }); };
    lane->onRemoveClicked = [this] (int laneRow)
    { removeTrackOfRow (laneRow); };
    lane->onLaneClicked = [this] (int laneRow)
    { selectRow (laneRow); };
    lane->onMissingFileLocated = [this] (int laneRow, const juce::File& file)
    { withinCallback ([&] { locateMissingFile (laneRow, file); }); };
    lane->onRelinkOfferTaken = [this] (int)
    { withinCallback ([&] { relinkFromOfferedFolder(); }); };
    lane->offsetNudge.onNudge = [this, row] (int direction, bool fine)
    { nudgeOffsetOfRow (row, direction, fine); };
    lane->offsetNudge.onReset = [this, row]
    { resetOffsetOfRow (row); };
    lane->onRefusalDismissed = [this] (int laneRow)
    { processor.dismissLoadFailure (slotForRow (laneRow)); };
    lane->onChooserClosed = [this]
    { clearHelpText(); };
    lane->mayLoadFiles = [this]
    { return ! refusedDuringBlindTest (TestGuarded::loadTracks); };
    addAndMakeVisible (*lane);
    lanes.push_back (std::move (lane));
}

void QuenlarAudioProcessorEditor::rebuildLanes (int count)
{
    lanes.clear();
    const auto rows = juce::jlimit (minimumRows, maximumRows, count);

    for (int row = 0; row < rows; ++row)
        addLane (row);

    resized();
}

int QuenlarAudioProcessorEditor::slotForRow (int row) const
{
    return processor.getBlindState().slotForRow (row);
}

//==============================================================================
void QuenlarAudioProcessorEditor::loadFileIntoRow (int row, const juce::File& file)
{
    // The tracks of a running blind test stay as they are until it ends.
    if (refusedDuringBlindTest (TestGuarded::loadTracks))
        return;

    const auto slot = slotForRow (row);

    if (slot < 0 || slot >= numSlots)
        return;

    // The row shows the load's progress, and a refusal's reason while it keeps its track.
    processor.requestLoad (slot, file);
}

void QuenlarAudioProcessorEditor::loadFilesIntoEmptyRows (const juce::Array<juce::File>& files)
{
    if (refusedDuringBlindTest (TestGuarded::loadTracks))
        return;

    int emptyRows = 0;

    for (int row = 0; row < (int) lanes.size(); ++row)
        if (! isOccupiedSlot (processor, slotForRow (row)))
            ++emptyRows;

    for (int extra = files.size() - emptyRows; extra > 0 && (int) lanes.size() < maximumRows; --extra)
        addLane ((int) lanes.size());

    growToFitLanes();
    resized();

    // All of them load at once. A file that fails to load still uses up its row; the rest go
    // on to the next empty rows.
    int next = 0;
    std::vector<int> requested;

    for (int row = 0; row < (int) lanes.size() && next < files.size(); ++row)
    {
        const auto slot = slotForRow (row);

        if (slot < 0 || slot >= numSlots || isOccupiedSlot (processor, slot))
            continue;

        processor.requestLoad (slot, files.getReference (next++));
        requested.push_back (slot);
    }

    // Files that found no row are said, with why, rather than left out without a word.
    if (const auto left = files.size() - next; left > 0)
        showRefusal (describeFilesNotLoaded (left, (int) lanes.size()));

    // With nothing selected yet, the first of these rows is, however the loads finish.
    if (processor.targetSlot() < 0)
        slotsAwaitingSelection = std::move (requested);
}

int QuenlarAudioProcessorEditor::slotToSelectFirst()
{
    // The rows of files loaded together, top down: a row still loading is waited for, one
    // that failed gives way to the next.
    for (const auto slot : slotsAwaitingSelection)
    {
        if (processor.isSlotLoaded (slot))
        {
            slotsAwaitingSelection.clear();
            return slot;
        }

        if (processor.isTrackLoading (slot))
            return -1;
    }

    slotsAwaitingSelection.clear();
    return processor.getFirstLoadedSlot();
}

void QuenlarAudioProcessorEditor::removeTrackOfRow (int row)
{
    if (refusedDuringBlindTest (TestGuarded::removeTracks))
        return;

    const auto slot = slotForRow (row);
    processor.removeTrack (slot);

    // The highlight must not stay on a row that has nothing left to play.
    const auto selected = processor.targetSlot();

    if (selected == slot || ! processor.isSlotLoaded (selected))
        processor.setTargetSlot (nearestLoadedSlot (row));
}

int QuenlarAudioProcessorEditor::nearestLoadedSlot (int row) const
{
    const auto rows = (int) lanes.size();

    for (int distance = 1; distance < rows; ++distance)
        for (const auto candidate : {row + distance, row - distance})
            if (candidate >= 0 && candidate < rows && processor.isSlotLoaded (slotForRow (candidate)))
                return slotForRow (candidate);

    return -1;
}

void QuenlarAudioProcessorEditor::selectRow (int row)
{
    const auto slot = slotForRow (row);

    if (processor.isSlotLoaded (slot))
        processor.setTargetSlot (slot);
}
