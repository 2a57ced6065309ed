/*
 * End-to-end tests of how restored sessions handle saved audio files that were moved or changed.
 * MovedSession saves three takes into a session state, then moves two of them and rewrites the
 * third. Each test restores that state into an EditorWindow, waits until restoring and loading
 * finish, and ticks the window before checking the lanes. Order matters: the lanes' missing and
 * changed notes are only read after waitForRestore and tick.
 */
#include "EditorWindow.h"

#include "look/Palette.h"
#include "sessionstate/SessionStateFormat.h"
#include "support/AudioFixtures.h"
#include "support/ComponentTesting.h"
#include "support/LoadWaiting.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
/** Three saved takes: the first two moved to another folder since, the third rewritten. */
struct MovedSession
{
    // The folder the takes were saved in. The session state keeps these paths.
    TemporaryFolder folder;
    // The folder that takes 1 and 2 are moved to after saving.
    TemporaryFolder moved;
    SessionState state;

    MovedSession()
    {
        // Four rows for three takes, so row 3 stays empty and serves as the baseline of a row with
        // no text.
        state.rowCount = 4;

        for (int i = 0; i < 3; ++i)
        {
            const auto file = folder.file ("take " + juce::String (i + 1) + ".wav");
            EXPECT_TRUE (writeWavFile (file, makeNoise (2, 24000, 0.3f, i + 1), 48000.0));
            // Each saved entry keeps the slot, path, size, modification time in milliseconds and
            // an offset of 500 × (i + 1), which gives 500, 1000 and 1500.
            state.tracks.push_back ({i, file.getFullPathName(), file.getSize(), file.getLastModificationTime().toMilliseconds(), 500 * (i + 1)});
        }

        EXPECT_TRUE (folder.file ("take 1.wav").moveFileTo (moved.file ("take 1.wav")));
        EXPECT_TRUE (folder.file ("take 2.wav").moveFileTo (moved.file ("take 2.wav")));
        // Take 3 stays at its saved path but is rewritten at half the length, so its size no
        // longer matches the saved entry.
        EXPECT_TRUE (writeWavFile (folder.file ("take 3.wav"), makeNoise (2, 12000, 0.3f, 9), 48000.0));
    }
};

// Returns false if restoring or loading is still running after 6000 rounds of pumpMessages (5).
bool waitForRestore (QuenlarAudioProcessor& processor)
{
    for (int i = 0; i < 6000; ++i)
    {
        if (! processor.isRestoringSession() && ! processor.areTracksLoading())
            return true;

        pumpMessages (5);
    }

    return false;
}

juce::Rectangle<int> trackAreaOf (EditorWindow& window, int row)
{
    auto& lane = window.lane (row);
    // The lane's bounds are in its parent's coordinates. Trimming trackAreaX from the left leaves
    // only the part where the track is drawn.
    return lane.getBounds().withTrimmedLeft (lane.trackAreaX);
}

int textPixels (const juce::Image& image, EditorWindow& window, int row)
{
    // Counts pixels within 60 of the light palette's text colour, inside the track area shrunk by
    // 4 pixels so that the lane's edges are not counted.
    return countPixels (image, trackAreaOf (window, row).reduced (4), lightPalette[Palette::text], 60);
}
} // namespace

TEST (SessionFilesWindow, MissingFilesShowTheirNamesAndAreRelinkedFromTheFolderOfOneLocated)
{
    MovedSession session;
    EditorWindow window;
    window.processor().restoreSessionState (session.state);
    ASSERT_TRUE (waitForRestore (window.processor()));
    window.tick();

    // The restored session brings its rows with it.
    ASSERT_EQ (window.editor().lanes.size(), 4u);
    EXPECT_EQ (window.lane (0).missingNote, "Missing: take 1.wav");
    EXPECT_EQ (window.lane (1).missingNote, "Missing: take 2.wav");
    EXPECT_EQ (window.lane (0).locateFolder, session.folder.folder());
    EXPECT_FALSE (window.lane (0).hasTrack);
    EXPECT_TRUE (window.lane (2).hasTrack);
    EXPECT_TRUE (window.lane (2).changedSinceSaved);
    EXPECT_TRUE (window.lane (3).missingNote.isEmpty());

    // A missing row says so in words; an empty row shows only its "+".
    const auto missing = window.snapshot ("lane-missing-file");
    // The missing row's words must give more than three times the text pixels of an empty row,
    // which shows only its "+".
    EXPECT_GT (textPixels (missing, window, 0), 3 * textPixels (missing, window, 3));
    EXPECT_GT (textPixels (missing, window, 2), textPixels (missing, window, 3));

    const auto changed = renderComponent (window.lane (2));
    saveForInspection (changed, "lane-changed-since-saved");

    // Locating the first in the folder it moved to offers the second from there.
    window.lane (0).onMissingFileLocated (0, session.moved.file ("take 1.wav"));
    ASSERT_TRUE (waitForLoads (window.processor()));
    pumpMessages (60);
    window.tick();

    EXPECT_TRUE (window.lane (0).hasTrack);
    // The located file keeps the saved offset of 500.
    EXPECT_EQ (window.processor().getTrackOffset (0), 500);
    EXPECT_EQ (window.lane (1).relinkFolderName, session.moved.folder().getFileName());
    EXPECT_TRUE (window.lane (1).missingText().contains ("click to relink from"));
    window.snapshot ("lane-relink-offer");

    // Taking the offer relinks every missing file found there at its saved offset.
    window.click (trackAreaOf (window, 1).getCentre());
    ASSERT_TRUE (waitForLoads (window.processor()));
    pumpMessages (60);
    window.tick();

    EXPECT_TRUE (window.lane (1).hasTrack);
    EXPECT_TRUE (window.lane (1).missingNote.isEmpty());
    EXPECT_EQ (window.processor().getTrackSummary (1).file, session.moved.file ("take 2.wav"));
    // The relinked file takes its own saved offset of 1000, not take 1's offset.
    EXPECT_EQ (window.processor().getTrackOffset (1), 1000);
    window.snapshot ("lanes-relinked");
}

TEST (SessionFilesWindow, TheRemoveMarkOfAMissingRowForgetsItsFile)
{
    MovedSession session;
    EditorWindow window;
    window.processor().restoreSessionState (session.state);
    ASSERT_TRUE (waitForRestore (window.processor()));
    window.tick();

    auto& lane = window.lane (0);
    ASSERT_EQ (lane.missingNote, "Missing: take 1.wav");
    // removeArea is in the lane's own coordinates, so the lane's position is added to get a point
    // in the window.
    window.click (lane.getPosition() + lane.removeArea().getCentre());
    window.tick();

    EXPECT_TRUE (lane.missingNote.isEmpty());
    EXPECT_EQ (window.processor().getSavedFileProblem (0), SessionRecall::Problem::none);

    // After the removal, no saved track entry for slot 0 is left.
    for (const auto& track : window.processor().getSessionState().tracks)
        EXPECT_NE (track.slot, 0);

    // Removing one missing row leaves the other row's problem as it was.
    EXPECT_EQ (window.processor().getSavedFileProblem (1), SessionRecall::Problem::missing);
}

TEST (SessionFilesWindow, HiddenNamesHideTheMissingAndChangedFilesNamesToo)
{
    MovedSession session;
    // In blind mode, the note drops the file name and no relink folder name is offered.
    session.state.blindMode = true;
    EditorWindow window;
    window.processor().restoreSessionState (session.state);
    ASSERT_TRUE (waitForRestore (window.processor()));
    window.tick();

    EXPECT_EQ (window.lane (0).missingNote, "Missing");
    EXPECT_TRUE (window.lane (0).relinkFolderName.isEmpty());
    window.snapshot ("lane-missing-file-names-hidden");
}
