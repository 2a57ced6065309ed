/*
 * Relinks tracks whose saved files are missing, and rebuilds the rows after a session restore.
 * Locating one file remembers its folder, which relinkFromOfferedFolder then searches for
 * namesakes of the other missing files before forgetting it.
 */
#include "editor/QuenlarAudioProcessorEditor.h"

void QuenlarAudioProcessorEditor::locateMissingFile (int row, const juce::File& file)
{
    if (refusedDuringBlindTest (TestGuarded::loadTracks))
        return;

    processor.relinkTrack (slotForRow (row), file);
    relinkFolder = file.getParentDirectory();
}

void QuenlarAudioProcessorEditor::relinkFromOfferedFolder()
{
    if (refusedDuringBlindTest (TestGuarded::loadTracks) || relinkFolder == juce::File())
        return;

    for (const auto slot : processor.findRelinkableTracks (relinkFolder))
        processor.relinkTrack (slot, relinkFolder.getChildFile (processor.getSavedFile (slot).getFileName()));

    relinkFolder = juce::File();
}

void QuenlarAudioProcessorEditor::followRestoredRows()
{
    const auto restores = processor.getSessionRestoreCount();

    if (restores != seenSessionRestores)
    {
        seenSessionRestores = restores;
        relinkFolder = juce::File();
        // Builds enough rows for every loaded track and for every row the blind state remembers,
        // whichever count is larger.
        rebuildLanes (std::max (processor.getNumLoadedTracks(), processor.getBlindState().getRowCount()));
        sizeToRows();
    }

    processor.getBlindState().rememberRowCount ((int) lanes.size());
}
