#include "EditorWindow.h"

#include "editor/LoudnessFiguresText.h"
#include "look/Palette.h"
#include "support/AudioFixtures.h"
#include "support/ComponentTesting.h"
#include "support/LoadWaiting.h"
#include "support/ProcessorTestAccess.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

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

juce::File writeNoiseFile (const TemporaryFolder& folder, const juce::String& name, double seconds, float amplitude, int64_t seed)
{
    const auto file = folder.file (name);
    EXPECT_TRUE (writeWavFile (file, makeNoise (2, (int) (seconds * 48000.0), amplitude, seed), 48000.0, 24)) << name;
    return file;
}

/** Runs the message loop until the condition holds; false after a generous deadline. */
bool pumpUntil (const std::function<bool()>& condition, int deadlineMs = 60000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) deadlineMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        pumpMessages (10);
    }

    return true;
}

bool matchSettled (QuenlarAudioProcessor& processor)
{
    return processor.analysisStatus() == AnalysisStatus::finished && processor.matchApplied()
           && ! processor.isRematchPending();
}

/** A point on a lane's text, near the start of its track area, in window coordinates. */
juce::Point<int> reasonOf (EditorWindow& window, int row)
{
    auto& lane = window.lane (row);
    return lane.getBounds().getTopLeft() + juce::Point<int> (lane.trackAreaX + 40, lane.getHeight() / 2);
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
    window.editor().setTrackCount (3);
    const TemporaryFolder folder;
    const auto words = folder.file ("notes.wav");
    ASSERT_TRUE (words.replaceWithText ("these are words, not samples"));
    fillSlot (processor, 0, makeSine (2, 48000, 48000.0, 330.0, 0.5f), "selected.wav");
    fillSlot (processor, 1, makeSine (2, 48000, 48000.0, 440.0, 0.5f), "kept.wav");
    window.tick();
    ASSERT_EQ (processor.targetSlot(), 0);

    // One refusal on a row that keeps its track, one on an empty row.
    window.lane (1).filesDropped ({ words.getFullPathName() }, 10, 10);
    window.lane (2).filesDropped ({ words.getFullPathName() }, 10, 10);
    ASSERT_TRUE (waitForLoads (processor));

    // Longer than a reason used to last: it is still there to be read.
    pumpMessages (4500);
    window.tick();
    EXPECT_EQ (window.lane (1).refusal, "Not an audio file");
    EXPECT_EQ (window.lane (2).refusal, "Not an audio file");
    EXPECT_FALSE (window.lane (2).hasTrack);
    window.snapshot ("lane-refusal-kept");

    // A press on the reason takes it away and does nothing else: the row with a track is not
    // selected by it, and the empty row opens no chooser.
    window.click (reasonOf (window, 1));
    window.click (reasonOf (window, 2));
    window.tick();
    EXPECT_TRUE (window.lane (1).refusal.isEmpty());
    EXPECT_TRUE (window.lane (2).refusal.isEmpty());
    EXPECT_EQ (window.lane (2).chooser, nullptr);
    EXPECT_EQ (processor.targetSlot(), 0);
    EXPECT_EQ (processor.getTrackSummary (1).name, "kept.wav");

    // Once read, a press on the row does what it always did.
    window.click (reasonOf (window, 1));
    EXPECT_EQ (processor.targetSlot(), 1);

    // A load into the row takes the reason away too, and a good file there clears it for good.
    window.lane (2).filesDropped ({ words.getFullPathName() }, 10, 10);
    ASSERT_TRUE (waitForLoads (processor));
    window.tick();
    ASSERT_EQ (window.lane (2).refusal, "Not an audio file");
    const auto good = writeSineFile (folder, "good.wav", 48000, 0.5f);
    window.lane (2).filesDropped ({ good.getFullPathName() }, 10, 10);
    ASSERT_TRUE (waitForLoads (processor));
    window.tick();
    EXPECT_TRUE (window.lane (2).refusal.isEmpty());
    EXPECT_TRUE (window.lane (2).hasTrack);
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

//==============================================================================
TEST (FeedbackText, AMatchStaysOnAcrossALoadAndTheRowsShowTheirGains)
{
    EditorWindow window;
    auto& processor = window.processor();
    auto& editor = window.editor();
    const TemporaryFolder folder;
    editor.setTrackCount (3);

    ASSERT_TRUE (processor.loadTrack (0, writeNoiseFile (folder, "loud.wav", 2.0, 0.5f, 1)));
    ASSERT_TRUE (processor.loadTrack (1, writeNoiseFile (folder, "soft.wav", 2.0, 0.2f, 2)));
    window.tick();
    window.click (window.centreOf (editor.matchButton));
    ASSERT_TRUE (pumpUntil ([&] { return matchSettled (processor); }));

    // The third track arrives while the match is measured again, held back here so that the
    // window can be seen saying so.
    const auto third = writeNoiseFile (folder, "third.wav", 2.0, 0.05f, 3);

    {
        const juce::ScopedLock holdMeasurement (ProcessorTestAccess::trackStorageLock (processor));
        window.lane (2).filesDropped ({ third.getFullPathName() }, 10, 10);
        ASSERT_TRUE (waitForLoads (processor));
        window.tick();

        EXPECT_TRUE (processor.matchApplied()) << "the load keeps the match on";
        EXPECT_TRUE (processor.isRematchPending());
        EXPECT_EQ (processor.trackGain (2), 0.0f) << "the new track is silent until it is matched";
        EXPECT_TRUE (editor.matchButton.getToggleState());
        EXPECT_TRUE (editor.statusOverlay.isVisible());
        EXPECT_EQ (editor.statusOverlay.shownText(), rematchingText());

        for (int row = 0; row < 3; ++row)
            EXPECT_EQ (window.lane (row).gainText, rematchingText()) << row;

        window.snapshot ("match-kept-while-matching");
    }

    ASSERT_TRUE (pumpUntil ([&] { return matchSettled (processor); }));
    window.tick();

    // Every row shows the gain its track plays at, and the three now sound equally loud.
    const auto matched = processor.getMeasurements (2).loudness + 20.0 * std::log10 ((double) processor.trackGain (2));

    for (int slot = 0; slot < 3; ++slot)
    {
        const auto gain = processor.trackGain (slot);
        ASSERT_GT (gain, 0.0f) << slot;
        EXPECT_EQ (window.lane (slot).gainText, describeGain (gain)) << slot;
        EXPECT_TRUE (window.lane (slot).gainText.endsWith (" dB")) << slot;
        EXPECT_NEAR (processor.getMeasurements (slot).loudness + 20.0 * std::log10 ((double) gain), matched, 0.05) << slot;
    }

    // The result's line goes after a few ticks; the rows are what the picture is of.
    window.tick (QuenlarAudioProcessorEditor::statusHoldAfterJob + 1);
    EXPECT_FALSE (editor.statusOverlay.isVisible());
    EXPECT_GT (processor.trackGain (2), processor.trackGain (1)) << "the quietest is raised the most";
    EXPECT_GT (processor.trackGain (1), processor.trackGain (0));
    window.snapshot ("matched-row-gains");

    // Blind, no row shows a gain or a loudness: either would tell the tracks apart.
    processor.setBlindMode (true);
    window.tick();

    for (int row = 0; row < 3; ++row)
    {
        EXPECT_TRUE (window.lane (row).gainText.isEmpty()) << row;
        EXPECT_LE (window.lane (row).loudness, -120.0) << row;
    }
}

TEST (FeedbackText, GainsReadInTenthsOfADecibelWithTheirSign)
{
    const std::pair<float, const char*> cases[] = {
        {1.0f, "+0.0 dB"}, {0.999f, "+0.0 dB"}, {1.4454f, "+3.2 dB"}, {0.5f, "-6.0 dB"}, {0.0f, "silent"}};

    for (const auto& [gain, text] : cases)
        EXPECT_EQ (describeGain (gain), juce::String (text)) << gain;
}
