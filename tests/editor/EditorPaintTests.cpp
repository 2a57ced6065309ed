/*
 * Paints the editor under the light and the dark palette and checks colours at chosen pixels:
 * toggle outlines and fills, the transport squares, lane boxes, the selected lane's accent, label
 * text and the output level. fillTwoTracks loads two sines, and centreOfBox gives a point inside a
 * lane's selection box. Each test ticks so the editor takes up the processor's state, then takes a
 * snapshot and compares pixels against palette entries with pixelAt, or counts text pixels in an
 * area with countPixels. Tests that set a match bypass analysis through ProcessorTestAccess.
 */
#include "EditorWindow.h"

#include "look/Palette.h"
#include "support/AudioFixtures.h"
#include "support/ProcessorTestAccess.h"

#include <gtest/gtest.h>

namespace
{
// A one-second and a half-second track, so the two rows differ in length.
void fillTwoTracks (QuenlarAudioProcessor& processor)
{
    fillSlot (processor, 0, makeSine (2, 48000, 48000.0, 440.0, 0.5f), "first.wav");
    fillSlot (processor, 1, makeSine (2, 24000, 48000.0, 220.0, 0.5f), "second.wav");
}

juce::Point<int> centreOfBox (EditorWindow& window, int row)
{
    // The selection box sits at the lane's left edge, a quarter of the height down.
    const auto& lane = window.lane (row);
    // Half the box width in and half the lane height down, in editor coordinates.
    return lane.getPosition() + juce::Point<int> (lane.boxWidth / 2, lane.getHeight() / 2);
}
} // namespace

TEST (EditorPainting, LightOffTogglesShowOnlyTheirOutline)
{
    EditorWindow window ({true, 1.0f});
    window.tick();
    const auto image = window.snapshot ("editor-light-empty");
    const auto& editor = window.editor();

    for (auto* box : {&editor.matchButton, &editor.blindButton, &editor.shuffleButton})
    {
        const auto bounds = box->getBounds();
        // The midpoints of the left and top edges carry the outline, while the centre shows the
        // background through the unfilled box.
        EXPECT_EQ (image.getPixelAt (bounds.getX(), bounds.getCentreY()), lightPalette[Palette::buttonOutline]);
        EXPECT_EQ (image.getPixelAt (bounds.getCentreX(), bounds.getY()), lightPalette[Palette::buttonOutline]);
        EXPECT_EQ (image.getPixelAt (bounds.getCentreX(), bounds.getCentreY()), lightPalette[Palette::background]);
    }

    // The transport squares are solid, and the lane boxes are outlines.
    EXPECT_EQ (pixelAt (image, editor.stopButton.getBounds().getCentre()), lightPalette[Palette::stopFill]);
    EXPECT_EQ (pixelAt (image, editor.addTrackButton.getBounds().getCentre()), lightPalette[Palette::addTrackFill]);
    // The lane's left edge, level with the box, is the box's outline.
    EXPECT_EQ (image.getPixelAt (window.lane (0).getX(), centreOfBox (window, 0).y), lightPalette[Palette::outline]);
    EXPECT_EQ (pixelAt (image, centreOfBox (window, 0)), lightPalette[Palette::background]);
}

TEST (EditorPainting, DarkOffTogglesAreFilledWithoutOutline)
{
    EditorWindow window ({false, 1.0f});
    fillTwoTracks (window.processor());
    window.tick();
    const auto image = window.snapshot ("editor-dark-two-tracks");
    const auto& editor = window.editor();

    // Building the window with light set to false makes the dark palette the one used for drawing.
    EXPECT_TRUE (isDarkPaletteCurrent());
    EXPECT_EQ (image.getPixelAt (0, 0), darkPalette[Palette::background]);

    for (auto* box : {&editor.matchButton, &editor.blindButton, &editor.shuffleButton})
    {
        const auto bounds = box->getBounds();
        // In the dark palette the edge and the centre are the same grey, so there is no separate
        // outline.
        EXPECT_EQ (image.getPixelAt (bounds.getX(), bounds.getCentreY()), darkPalette[Palette::toggleOff]);
        EXPECT_EQ (pixelAt (image, bounds.getCentre()), darkPalette[Palette::toggleOff]);
    }

    // The transport uses the toggle grey under the dark palette, round the arrow in its middle.
    EXPECT_EQ (pixelAt (image, editor.previousButton.getBounds().getTopLeft().translated (1, 1)), darkPalette[Palette::toggleOff]);
    // Row B's box, which holds a track but is not selected, also shows the toggle grey.
    EXPECT_EQ (pixelAt (image, centreOfBox (window, 1)), darkPalette[Palette::toggleOff]);
}

TEST (EditorPainting, SelectedLaneBoxIsInTheAccentColour)
{
    for (const bool light : {true, false})
    {
        EditorWindow window ({light, 1.0f});
        fillTwoTracks (window.processor());
        window.tick();
        const auto image = window.snapshot (light ? "editor-light-two-tracks" : "editor-dark-selected");
        const auto& palette = light ? lightPalette : darkPalette;

        // Row A is selected because slot 0 is the first loaded track, so its box alone carries the
        // accent.
        EXPECT_EQ (pixelAt (image, centreOfBox (window, 0)), palette[Palette::accent]) << light;
        EXPECT_NE (pixelAt (image, centreOfBox (window, 1)), palette[Palette::accent]) << light;
    }
}

TEST (EditorPainting, WithTwoTracksTheLightShuffleBoxIsFilled)
{
    EditorWindow window;
    fillTwoTracks (window.processor());
    window.tick();
    const auto image = window.snapshot ("editor-light-shuffle-ready");
    EXPECT_EQ (pixelAt (image, window.editor().shuffleButton.getBounds().getCentre()),
               lightPalette[Palette::shuffleFill]);
}

TEST (EditorPainting, PaintsTheLabelsAndThePlusButNoLevelWithoutAMatch)
{
    EditorWindow window;
    window.tick();
    const auto image = window.snapshot ("editor-labels");
    const auto& editor = window.editor();
    const auto text = lightPalette[Palette::text];

    for (auto* box : {&editor.matchButton, &editor.blindButton, &editor.shuffleButton})
    {
        // Each label is a 130-wide strip ending 12 pixels left of its toggle, at the toggle's
        // height.
        const auto label = box->getBounds().withX (box->getX() - 12 - 130).withWidth (130);
        EXPECT_GT (countPixels (image, label, text, 40), 5);
    }

    EXPECT_GT (countPixels (image, editor.addTrackTextArea, text, 40), 3);
    // No match has been applied, so the level area holds no text pixels.
    EXPECT_EQ (countPixels (image, editor.levelArea, text, 40), 0);
}

TEST (EditorPainting, AppliedMatchShowsTheOutputLevel)
{
    EditorWindow window;
    fillTwoTracks (window.processor());
    auto& processor = window.processor();
    // The matched loudness and the applied flag are set directly, without running an analysis.
    ProcessorTestAccess::setMatchedLoudness (processor, -14.2);
    ProcessorTestAccess::setMatchApplied (processor, true);
    window.tick();
    const auto image = window.snapshot ("editor-level-shown");
    const auto& editor = window.editor();

    EXPECT_DOUBLE_EQ (editor.displayedLevel(), -14.2);
    EXPECT_GT (countPixels (image, editor.levelArea, lightPalette[Palette::text], 40), 10);
    EXPECT_EQ (pixelAt (image, editor.matchButton.getBounds().getCentre()), lightPalette[Palette::matchOn]);
}

TEST (EditorPainting, BothPalettesOfTheFullWindowAreWrittenForInspection)
{
    for (const bool light : {true, false})
    {
        EditorWindow window ({light, 1.0f});
        auto& processor = window.processor();
        window.editor().setTrackCount (4);
        fillTwoTracks (processor);
        // Slot 3, in the fourth row, gets a name too long for the row, while slot 2 stays empty.
        fillSlot (processor, 3, makeSine (2, 36000, 48000.0, 330.0, 0.25f), "a rather long file name that will not fit in the row at all.flac");
        ProcessorTestAccess::slot (processor, 0).loudness = -14.2;
        ProcessorTestAccess::slot (processor, 1).loudness = -20.0;
        window.tick();
        const auto image = window.snapshot (light ? "editor-light-four-rows" : "editor-dark-four-rows");

        // Row B's loudness text sits at the right of its track area.
        const auto& lane = window.lane (1);
        // Ninety pixels wide, ending 24 pixels left of the lane's right edge, inset 4 pixels at
        // top and bottom.
        const auto loudnessArea = juce::Rectangle<int> (lane.getRight() - 24 - 90, lane.getY() + 4, 90, lane.getHeight() - 8);
        EXPECT_GT (countPixels (image, loudnessArea, (light ? lightPalette : darkPalette)[Palette::text], 40), 10) << light;
    }
}
