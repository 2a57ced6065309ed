#include "EditorWindow.h"

#include "editor/MainMenu.h"
#include "look/Palette.h"
#include "support/AudioFixtures.h"
#include "support/ProcessorTestAccess.h"

#include <gtest/gtest.h>

namespace
{
void fillTrack (QuenlarAudioProcessor& processor, int slot, int samples, const juce::String& name = "track.wav")
{
    fillSlot (processor, slot, makeSine (2, samples, 48000.0, 440.0, 0.5f), name);
}

/** Two rows holding 9000-sample tracks: the 450-pixel track area shows 20 samples a pixel. */
struct TimelineWindow
{
    explicit TimelineWindow (float zoom = 1.0f)
        : window ({true, zoom})
    {
        fillTrack (processor(), 0, 9000, "first take.wav");
        fillTrack (processor(), 1, 9000, "second take.wav");
        window.tick();
    }

    QuenlarAudioProcessor& processor() { return window.processor(); }
    QuenlarAudioProcessorEditor& editor() { return window.editor(); }

    /** A point on the strip, x pixels into the timeline. */
    juce::Point<int> onStrip (int x)
    {
        return {editor().waveformX + x, editor().timelineStrip.getBounds().getCentreY()};
    }

    EditorWindow window;
};
} // namespace

TEST (Timeline, TheStripSitsAboveTheRowsAcrossTheTrackArea)
{
    TimelineWindow timeline;
    auto& editor = timeline.editor();
    const auto strip = editor.timelineStrip.getBounds();

    EXPECT_LE (strip.getX(), editor.waveformX);
    EXPECT_GE (strip.getRight(), editor.waveformX + editor.waveformWidth);
    EXPECT_LT (strip.getBottom(), timeline.window.lane (0).getY());
    EXPECT_GT (strip.getY(), editor.playButton.getBottom());
    EXPECT_GT (strip.getHeight(), 4);
}

TEST (Timeline, APressOnTheStripSeeksAndADragFollows)
{
    TimelineWindow timeline;
    auto& processor = timeline.processor();

    timeline.window.click (timeline.onStrip (225));
    EXPECT_EQ (processor.cuePosition(), 4500);
    EXPECT_EQ (processor.targetSlot(), 0);

    timeline.window.drag (timeline.onStrip (100), {timeline.onStrip (300), timeline.onStrip (50)});
    EXPECT_EQ (processor.cuePosition(), 1000);
}

TEST (Timeline, TheStartMarkerShowsWherePlayWillStart)
{
    TimelineWindow timeline;
    auto& processor = timeline.processor();
    auto& editor = timeline.editor();
    const auto left = editor.waveformX;

    EXPECT_EQ (editor.startMarkerX(), left);

    // With "Play from Start" the line stays where playback stopped, but Play starts at 0.
    processor.startPlayback();
    ProcessorTestAccess::setPosition (processor, 4500);
    processor.stopPlayback();
    EXPECT_EQ (editor.playheadOverlay.getPlayheadX(), left + 225);
    EXPECT_EQ (editor.startMarkerX(), left);

    timeline.window.click (timeline.onStrip (300));
    EXPECT_EQ (editor.startMarkerX(), left + 300);
    timeline.window.tick();
    const auto image = timeline.window.snapshot ("timeline-start-marker");

    // The marker is a small triangle in the text colour, pointing down from the strip's top.
    const auto strip = editor.timelineStrip.getBounds();
    EXPECT_GT (countPixels (image, {left + 298, strip.getY(), 5, 3}, lightPalette[Palette::text], 40), 6);
    EXPECT_EQ (countPixels (image, {left + 150, strip.getY() + 2, 5, 3}, lightPalette[Palette::text], 40), 0);

    // Selecting a track that ends before the start changes what sounds, not where Play starts.
    fillTrack (processor, 1, 4000);
    processor.setTargetSlot (1);
    EXPECT_EQ (editor.startMarkerX(), left + 300);

    // After Reset the line and the marker stand at the start again.
    editor.handleMainMenuResult (MainMenuItem::reset);
    ASSERT_TRUE (editor.resetConfirmation.isVisible());
    editor.resetConfirmation.onConfirm();
    fillTrack (processor, 0, 9000);
    timeline.window.tick();
    EXPECT_EQ (editor.playheadOverlay.getPlayheadX(), editor.waveformX);
    EXPECT_EQ (editor.startMarkerX(), editor.waveformX);
}

TEST (Timeline, AShiftDragOnTheStripMarksALoopShownAcrossTheRows)
{
    TimelineWindow timeline;
    auto& processor = timeline.processor();
    auto& editor = timeline.editor();
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);

    // Dragged right to left; a wobble of two pixels marks nothing.
    timeline.window.drag (timeline.onStrip (100), {timeline.onStrip (102)}, shift);
    EXPECT_FALSE (processor.hasLoopRegion());

    timeline.window.drag (timeline.onStrip (270), {timeline.onStrip (150), timeline.onStrip (90)}, shift);
    ASSERT_TRUE (processor.hasLoopRegion());
    EXPECT_EQ (processor.getLoopRegion().start, 1800);
    EXPECT_EQ (processor.getLoopRegion().end, 5400);
    EXPECT_FALSE (processor.cueSet()) << "marking a loop does not seek";

    // Play would start at 0, outside the loop, so it starts at the loop's start.
    EXPECT_EQ (editor.startMarkerX(), editor.waveformX + 90);

    timeline.window.tick();
    const auto image = timeline.window.snapshot ("timeline-loop-region");

    // Shaded across both rows inside the loop, the rows' plain background outside it.
    const auto background = lightPalette[Palette::background];

    for (int row = 0; row < 2; ++row)
    {
        const auto y = timeline.window.lane (row).getY() + 4;
        EXPECT_FALSE (nearlyEqual (pixelAt (image, {editor.waveformX + 200, y}), background)) << row;
        EXPECT_TRUE (nearlyEqual (pixelAt (image, {editor.waveformX + 350, y}), background)) << row;
    }

    // A double click on the loop clears it, and the start stays where it was.
    timeline.window.click (timeline.onStrip (200));
    timeline.window.click (timeline.onStrip (200));
    EXPECT_FALSE (processor.hasLoopRegion());
    EXPECT_EQ (editor.startMarkerX(), editor.waveformX + 90);
}

TEST (Timeline, ClearingTheLoopLeavesTheStartMarkerWhereItWas)
{
    struct Case
    {
        const char* what;
        int64_t cue; // none when negative
        bool playing;
        bool fromMenu;
    };

    // The loop spans 90..270 pixels; the double click lands at 200, away from every start.
    const Case cases[]{
        {"no cue: the start was drawn to the loop's start", -1, false, false},
        {"a cue inside the loop", 3000, false, false},
        {"a cue before the loop", 600, false, false},
        {"while playing", 3000, true, false},
        {"from the main menu, no cue", -1, false, true},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TimelineWindow timeline;
        auto& processor = timeline.processor();
        auto& editor = timeline.editor();
        ASSERT_TRUE (processor.setLoopRegion (1800, 5400));

        if (c.cue >= 0)
            processor.setCuePosition (c.cue);

        if (c.playing)
            processor.startPlayback();

        const auto marker = editor.startMarkerX();

        if (c.fromMenu)
        {
            editor.handleMainMenuResult (MainMenuItem::clearLoop);
        }
        else
        {
            timeline.window.click (timeline.onStrip (200));
            timeline.window.click (timeline.onStrip (200));
        }

        EXPECT_FALSE (processor.hasLoopRegion());
        EXPECT_EQ (editor.startMarkerX(), marker);
        EXPECT_EQ (processor.playing(), c.playing);
    }
}

TEST (Timeline, ALoopSurvivesATrackSwitchFromTheRows)
{
    TimelineWindow timeline;
    auto& processor = timeline.processor();
    ASSERT_TRUE (processor.setLoopRegion (1800, 5400));
    processor.startPlayback();

    timeline.window.click (timeline.window.centreOf (timeline.window.lane (1)));
    EXPECT_EQ (processor.targetSlot(), 1);
    EXPECT_TRUE (processor.hasLoopRegion());
    EXPECT_TRUE (processor.playing());
}

//==============================================================================
TEST (RemoveMark, AClickOnTheLoudnessKeepsTheTrackAndAClickOnTheXRemovesIt)
{
    TimelineWindow timeline;
    auto& processor = timeline.processor();
    ProcessorTestAccess::slot (processor, 1).loudness = -12.73;
    timeline.window.tick();
    auto& lane = timeline.window.lane (1);
    const auto area = lane.removeArea();

    // The loudness text ends 24 pixels before the lane's end; its last digits and unit lie
    // just left of the remove area.
    for (const auto x : {lane.getWidth() - 26, lane.getWidth() - 40, area.getX() - 1})
    {
        timeline.window.click (timeline.editor().getLocalPoint (&lane, juce::Point<int> (x, lane.getHeight() / 2)));
        EXPECT_TRUE (ProcessorTestAccess::slot (processor, 1).loaded) << x;
        EXPECT_EQ (processor.targetSlot(), 1) << x;
    }

    timeline.window.click (timeline.editor().getLocalPoint (&lane, area.getCentre()));
    EXPECT_FALSE (ProcessorTestAccess::slot (processor, 1).loaded);
}

TEST (RemoveMark, TheSelectionMovesToTheNearestLoadedRow)
{
    TimelineWindow timeline;
    auto& processor = timeline.processor();
    auto& editor = timeline.editor();
    editor.setTrackCount (4);
    fillTrack (processor, 2, 9000);
    fillTrack (processor, 3, 9000);
    timeline.window.tick();

    const auto removeRow = [&] (int row)
    {
        auto& lane = timeline.window.lane (row);
        timeline.window.click (editor.getLocalPoint (&lane, lane.removeArea().getCentre()));
        timeline.window.tick();
    };

    // Removing the selected B: of the rows next to it, the one below wins.
    processor.setTargetSlot (1);
    removeRow (1);
    EXPECT_EQ (processor.targetSlot(), 2);
    EXPECT_TRUE (timeline.window.lane (2).selected);

    // Removing a row that is not selected leaves the selection alone.
    removeRow (3);
    EXPECT_EQ (processor.targetSlot(), 2);

    // Removing C, with B and D now empty, moves the selection up to A.
    removeRow (2);
    EXPECT_EQ (processor.targetSlot(), 0);

    removeRow (0);
    EXPECT_EQ (processor.targetSlot(), -1);
    EXPECT_FALSE (timeline.window.lane (0).selected);
}

//==============================================================================
TEST (Zoom, TheRowsTextsAndTheRemoveMarkScaleWithTheWindow)
{
    std::vector<juce::Rectangle<int>> removeAreas;

    for (const auto zoom : {0.75f, 2.0f})
    {
        TimelineWindow timeline (zoom);
        ProcessorTestAccess::slot (timeline.processor(), 0).loudness = -14.2;
        ProcessorTestAccess::slot (timeline.processor(), 1).loudness = -20.0;
        timeline.processor().setCuePosition (3000);
        timeline.window.tick();
        timeline.window.snapshot ("window-zoom-" + juce::String (juce::roundToInt (zoom * 100.0f)));
        removeAreas.push_back (timeline.window.lane (0).removeArea());
    }

    const auto ratio = 2.0 / 0.75;
    EXPECT_NEAR (removeAreas[1].getWidth(), removeAreas[0].getWidth() * ratio, 3.0);
    EXPECT_NEAR (removeAreas[1].getHeight(), removeAreas[0].getHeight() * ratio, 3.0);
}

TEST (ValueFields, ShowABoxWhileOpen)
{
    EditorWindow window;
    auto& editor = window.editor();
    editor.openTextField (editor.trackCountField, editor.addTrackTextArea, "2");
    const auto image = window.snapshot ("track-count-field-open");
    const auto box = editor.trackCountField.getBounds();

    // The focused field draws its outline in the text colour on all four sides.
    const auto text = lightPalette[Palette::text];
    EXPECT_TRUE (nearlyEqual (pixelAt (image, {box.getCentreX(), box.getY()}), text, 40));
    EXPECT_TRUE (nearlyEqual (pixelAt (image, {box.getCentreX(), box.getBottom() - 1}), text, 40));
    EXPECT_TRUE (nearlyEqual (pixelAt (image, {box.getX(), box.getCentreY()}), text, 40));
    EXPECT_TRUE (nearlyEqual (pixelAt (image, {box.getRight() - 1, box.getCentreY()}), text, 40));
}
