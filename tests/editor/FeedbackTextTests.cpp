#include "EditorWindow.h"

#include "editor/LoudnessFiguresText.h"
#include "look/Palette.h"
#include "support/AudioFixtures.h"
#include "support/ComponentTesting.h"
#include "support/LoadWaiting.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

// What the window says after an action: files that found no row, a refused file's reason,
// what is known about a loaded track, and a match kept across a load with the gains it gives.

namespace
{
juce::File writeSineFile (const TemporaryFolder& folder, const juce::String& name, int samples, float amplitude)
{
    const auto file = folder.file (name);
    EXPECT_TRUE (writeWavFile (file, makeSine (2, samples, 48000.0, 440.0, amplitude), 48000.0, 16)) << name;
    return file;
}
} // namespace

//==============================================================================
TEST (FeedbackText, FilesThatFindNoRowAreCountedInTheStatusBox)
{
    struct Case
    {
        int loadedBefore;
        int files;
        const char* says; // empty: nothing is said
        const char* snapshot;
    };

    const Case cases[] = {
        {1, 16, "7 files not loaded: all 10 rows are in use", "too-many-files"},
        {0, 11, "1 file not loaded: all 10 rows are in use", nullptr},
        {0, 10, "", nullptr},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.says);
        EditorWindow window;
        auto& editor = window.editor();
        const TemporaryFolder folder;

        if (c.loadedBefore > 0)
            fillSlot (window.processor(), 0, makeSine (2, 48000, 48000.0, 220.0, 0.5f), "already.wav");

        juce::StringArray paths;

        for (int i = 0; i < c.files; ++i)
            paths.add (writeSineFile (folder, "file" + juce::String (i + 1) + ".wav", 4800, 0.5f).getFullPathName());

        window.lane (1).filesDropped (paths, 10, 10);
        window.tick();

        EXPECT_EQ (editor.statusOverlay.shownText(), juce::String (c.says));
        EXPECT_EQ (editor.statusOverlay.isVisible(), juce::String (c.says).isNotEmpty());

        if (c.snapshot != nullptr)
            window.snapshot (c.snapshot);

        ASSERT_TRUE (waitForLoads (window.processor()));
        EXPECT_EQ (window.processor().getNumLoadedTracks(), std::min (10, c.loadedBefore + c.files));
        EXPECT_EQ (editor.lanes.size(), 10u);
    }
}

//==============================================================================
TEST (FeedbackText, ARefusedFilesReasonStaysUntilItIsDismissedOrTheRowIsUsed)
{
    EditorWindow window;
    auto& processor = window.processor();
    const TemporaryFolder folder;
    const auto words = folder.file ("notes.wav");
    ASSERT_TRUE (words.replaceWithText ("these are words, not samples"));
    fillSlot (processor, 0, makeSine (2, 48000, 48000.0, 440.0, 0.5f), "kept.wav");

    // One refusal on the empty row, one on the row that keeps its track.
    window.lane (1).filesDropped ({ words.getFullPathName() }, 10, 10);
    window.lane (0).filesDropped ({ words.getFullPathName() }, 10, 10);
    ASSERT_TRUE (waitForLoads (processor));

    // Longer than a reason used to last: it is still there to be read.
    pumpMessages (4500);
    window.tick();
    EXPECT_EQ (window.lane (1).refusal, "Not an audio file");
    EXPECT_EQ (window.lane (0).refusal, "Not an audio file");
    EXPECT_FALSE (window.lane (1).hasTrack);
    window.snapshot ("lane-refusal-kept");

    // A press on the reason takes it away and does nothing else: no chooser, no new selection.
    const auto selected = processor.getTargetSlot();
    window.click (reasonOf (window, 1));
    window.click (reasonOf (window, 0));
    window.tick();
    EXPECT_TRUE (window.lane (1).refusal.isEmpty());
    EXPECT_TRUE (window.lane (0).refusal.isEmpty());
    EXPECT_EQ (window.lane (1).chooser, nullptr);
    EXPECT_EQ (processor.getTargetSlot(), selected);
    EXPECT_EQ (processor.getTrackSummary (0).name, "kept.wav");

    // A load into the row takes the reason away too, and a good file there clears it for good.
    window.lane (1).filesDropped ({ words.getFullPathName() }, 10, 10);
    ASSERT_TRUE (waitForLoads (processor));
    window.tick();
    ASSERT_EQ (window.lane (1).refusal, "Not an audio file");
    const auto good = writeSineFile (folder, "good.wav", 48000, 0.5f);
    window.lane (1).filesDropped ({ good.getFullPathName() }, 10, 10);
    ASSERT_TRUE (waitForLoads (processor));
    window.tick();
    EXPECT_TRUE (window.lane (1).refusal.isEmpty());
    EXPECT_TRUE (window.lane (1).hasTrack);
}

//==============================================================================
TEST (FeedbackText, ARowSaysWhatIsKnownAboutItsTrackUnlessNamesAreHidden)
{
    const TemporaryFolder folder;
    const auto whole = writeSineFile (folder, "whole.wav", 96000, 0.5f);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (whole.loadFileAsData (bytes));
    const auto cut = folder.file ("cut.wav");
    ASSERT_TRUE (cut.replaceWithData (bytes.getData(), bytes.getSize() / 2));

    struct Case
    {
        juce::File file;
        const char* line;
        bool loudnessShown;
    };

    const Case cases[] = {
        {writeSineFile (folder, "blip.wav", 9600, 0.5f), "Too short to measure: blip.wav", false},
        {writeSineFile (folder, "hush.wav", 48000, 0.0001f), "Too quiet to measure: hush.wav", false},
        {cut, "Shorter than its header says: cut.wav", true},
        {whole, "whole.wav", true},
    };

    EditorWindow window;
    auto& processor = window.processor();
    window.editor().setTrackCount (4);

    for (int slot = 0; slot < 4; ++slot)
        ASSERT_TRUE (processor.loadTrack (slot, cases[slot].file)) << cases[slot].line;

    window.tick();

    for (int row = 0; row < 4; ++row)
    {
        auto& lane = window.lane (row);
        EXPECT_EQ (lane.nameLine(), juce::String (cases[row].line));
        EXPECT_EQ (lane.loudness > -120.0, cases[row].loudnessShown) << cases[row].line;
    }

    EXPECT_TRUE (processor.getTrackSummary (2).shorterThanHeader);
    EXPECT_FALSE (processor.getTrackSummary (3).shorterThanHeader);
    window.snapshot ("lane-track-notes");

    // Names hidden, the rows say nothing of their tracks: a note would tell them apart.
    processor.setBlindMode (true);
    window.tick();
    const auto image = window.snapshot ("lane-track-notes-hidden");
    const auto cover = (*currentPalette)[Palette::outline];

    for (int row = 0; row < 4; ++row)
    {
        auto& lane = window.lane (row);
        const auto area = lane.getBounds().withTrimmedLeft (lane.trackAreaX).reduced (3);
        EXPECT_EQ (countPixels (image, area, cover, 8), area.getWidth() * area.getHeight()) << row;
    }
}

