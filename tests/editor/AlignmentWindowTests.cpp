/*
 * Checks the editor window's alignment tools: the offset nudge on each lane and the Align Tracks
 * menu command. Tests load the same generated music into several slots, some copies delayed by a
 * known number of samples. They then drive the window with ticks and clicks, ticking after each
 * change to the processor so the lanes take it in, and read the offsets back from the processor.
 * Blind mode is checked too: it hides the offsets, turns a nudge press into a row selection, and
 * keeps the menu command from starting a job.
 */
#include "EditorWindow.h"
#include "support/TestMusic.h"

#include "editor/MainMenu.h"
#include "look/Palette.h"
#include "support/AudioFixtures.h"
#include "support/ComponentTesting.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// At 48000 Hz, 12345 samples is 257.19 ms, the text the offset label is expected to show.
constexpr int delay = 12345;

void loadDelayedPair (QuenlarAudioProcessor& processor)
{
    // Five seconds of music at 48000 Hz, far longer than the 12345-sample delay.
    const auto music = makeMusic (2, 48000.0, 5.0);
    fillSlot (processor, 0, music, "master-one.wav");
    // Slot 1 holds the same music as slot 0, starting delay samples later.
    fillSlot (processor, 1, delayed (music, delay), "master-two.wav");
}

/** A point of a lane's child, in window coordinates. */
juce::Point<int> inWindow (EditorWindow& window, juce::Component& child, juce::Point<int> local)
{
    return window.editor().getLocalPoint (&child, local);
}
} // namespace

TEST (AlignmentWindow, LanesShowEachOffsetWhileNamesAreShown)
{
    EditorWindow window;
    loadDelayedPair (window.processor());
    window.processor().setTrackOffset (0, delay);
    window.tick();

    auto& first = window.lane (0).offsetNudge;
    auto& second = window.lane (1).offsetNudge;
    ASSERT_TRUE (first.isVisible());
    ASSERT_TRUE (second.isVisible());
    // An offset of 12345 samples reads +257.19 ms, and a zero offset still shows two decimals.
    EXPECT_EQ (first.getText(), "+257.19 ms");
    EXPECT_EQ (second.getText(), "0.00 ms");

    const auto image = window.snapshot ("timeline-aligned-offsets");
    const auto area = window.editor().getLocalArea (&first, first.getLocalBounds());
    // More than 20 pixels within 40 of the text colour inside the label show that its text is
    // drawn.
    EXPECT_GT (countPixels (image, area, lightPalette[Palette::text], 40), 20) << "the offset is drawn";
    EXPECT_LT (window.editor().getLocalArea (&first, first.getLocalBounds()).getX(),
               window.editor().getLocalArea (&window.lane (0), window.lane (0).removeArea()).getX())
        << "left of the remove zone";

    // An offset tells tracks apart, so blind mode hides it.
    window.processor().setBlindMode (true);
    window.tick();
    EXPECT_FALSE (first.isVisible());
    EXPECT_FALSE (second.isVisible());
    const auto blind = window.snapshot ("timeline-offsets-hidden-when-blind");
    // Every pixel of the label's area must be exactly the outline colour, with no trace of the
    // text.
    EXPECT_EQ (countPixels (blind, area, lightPalette[Palette::outline], 0), area.getWidth() * area.getHeight())
        << "nothing but the cover over a hidden track";
}

TEST (AlignmentWindow, NudgesMoveATrackByAMillisecondOrASample)
{
    EditorWindow window;
    loadDelayedPair (window.processor());
    window.tick();

    auto& nudge = window.lane (1).offsetNudge;
    window.click (inWindow (window, nudge, nudge.laterArea().getCentre()));
    // One millisecond at 48000 Hz is 48 samples.
    EXPECT_EQ (window.processor().getTrackOffset (1), 48);
    EXPECT_EQ (nudge.getText(), "+1.00 ms");

    // With Shift held, a press moves the track by one sample, so 48 becomes 47.
    window.click (inWindow (window, nudge, nudge.earlierArea().getCentre()), juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (window.processor().getTrackOffset (1), 47);

    window.click (inWindow (window, nudge, nudge.earlierArea().getCentre()));
    window.click (inWindow (window, nudge, nudge.earlierArea().getCentre()));
    // Two plain presses on the earlier side take 47 down by 96, to -49.
    EXPECT_EQ (window.processor().getTrackOffset (1), -49);
    EXPECT_EQ (window.processor().getTrackOffset (0), 0) << "only its own track moves";
    EXPECT_EQ (window.processor().targetSlot(), 0) << "a nudge selects nothing";

    // A double-click returns the offset to zero.
    nudge.mouseDoubleClick (mouseEventAt (nudge, nudge.getLocalBounds().getCentre()));
    EXPECT_EQ (window.processor().getTrackOffset (1), 0);

    // Hidden in blind mode, the same press selects the row and moves nothing.
    window.processor().setBlindMode (true);
    window.tick();
    window.click (inWindow (window, nudge, nudge.laterArea().getCentre()));
    EXPECT_EQ (window.processor().getTrackOffset (1), 0);
    EXPECT_EQ (window.processor().targetSlot(), 1);
}

namespace
{
/** Runs the menu's Align Tracks and ticks the window until it is done. */
void alignFromTheMenu (EditorWindow& window)
{
    auto& editor = window.editor();
    editor.handleMainMenuResult (MainMenuItem::alignTracks);
    ASSERT_TRUE (editor.aligner.isRunning());

    // Waits up to two minutes, ticking every 10 ms so that the job's progress reaches the editor.
    // The tick after the loop takes in what the finished job left.
    const auto deadline = juce::Time::getMillisecondCounter() + 120000;

    while (editor.aligner.isRunning() && juce::Time::getMillisecondCounter() < deadline)
    {
        window.tick();
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }

    window.tick();
}
} // namespace

TEST (AlignmentWindow, AfterAShuffleTheTrackInRowAIsTheReferenceAndNamedSo)
{
    EditorWindow window;
    auto& processor = window.processor();
    const auto music = makeMusic (2, 48000.0, 5.0);

    // Slot 0, the first loaded, shows in row B: naming it would say "Aligned to B".
    fillSlot (processor, 0, delayed (music, delay), "late.wav");
    fillSlot (processor, 1, music, "early.wav");
    fillSlot (processor, 2, delayed (music, 2 * delay), "later.wav");

    // As a shuffle leaves them, names shown again: row A shows slot 2, row B slot 0, row C slot 1.
    ASSERT_TRUE (processor.getBlindState().setRowOrder ({2, 0, 1, 3, 4, 5, 6, 7, 8, 9}));
    window.editor().setTrackCount (3);
    window.tick();
    ASSERT_EQ (window.lane (0).trackName, "later.wav");

    alignFromTheMenu (window);
    EXPECT_EQ (window.editor().statusOverlay.message, "Aligned to A");

    // Every track lines up with row A's, the latest of them, which stays at 0.
    EXPECT_EQ (processor.getTrackOffset (2), 0);
    // Each offset is the track's lead over row A's track: slot 0 starts delay samples earlier than
    // slot 2, and slot 1 starts 2 × delay earlier.
    EXPECT_EQ (processor.getTrackOffset (0), delay);
    EXPECT_EQ (processor.getTrackOffset (1), 2 * delay);
    window.snapshot ("align-after-shuffle-names-row-a");
}

TEST (AlignmentWindow, AlignTracksFromTheMenuPlacesTheTracksAndSaysSo)
{
    EditorWindow window;
    loadDelayedPair (window.processor());
    window.tick();

    auto& editor = window.editor();
    editor.handleMainMenuResult (MainMenuItem::alignTracks);
    EXPECT_TRUE (editor.statusOverlay.isVisible());
    // The overlay reads Aligning as soon as the command runs, before any tick.
    EXPECT_EQ (editor.statusOverlay.message, "Aligning");

    const auto deadline = juce::Time::getMillisecondCounter() + 120000;

    while (editor.aligner.isRunning() && juce::Time::getMillisecondCounter() < deadline)
    {
        window.tick();
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }

    window.tick();
    EXPECT_EQ (window.processor().getTrackOffset (0), delay);
    EXPECT_EQ (window.processor().getTrackOffset (1), 0);
    EXPECT_EQ (editor.statusOverlay.message, "Aligned to A");
    EXPECT_TRUE (editor.statusOverlay.isVisible());
    EXPECT_EQ (window.lane (0).offsetNudge.getText(), "+257.19 ms");
    window.snapshot ("timeline-aligned-by-menu");

    // Ticking past alignmentHoldAfterJob takes the message away.
    window.tick (QuenlarAudioProcessorEditor::alignmentHoldAfterJob);
    EXPECT_FALSE (editor.statusOverlay.isVisible());

    // Not while names are hidden.
    window.processor().setBlindMode (true);
    editor.handleMainMenuResult (MainMenuItem::alignTracks);
    // In blind mode the command starts no job.
    EXPECT_FALSE (editor.aligner.isRunning());
}
