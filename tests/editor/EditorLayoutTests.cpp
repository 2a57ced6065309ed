/*
 * Pins the editor's geometry in pixels: the window size, each control's bounds, the lane
 * measurements, the overlays, and how zoom and row count change them. Each test builds an
 * EditorWindow, optionally with {light, zoom} options, and compares bounds and derived figures
 * against expected values. At zoom 2 every length equals its canvas value, and at the default zoom
 * 1 the lengths are half as large. The cases also cover rounding of the zoomed width, a NaN zoom,
 * the ten-row limit and reopening over slots that are already loaded.
 */
#include "EditorWindow.h"

#include "support/AudioFixtures.h"

#include <gtest/gtest.h>

using Bounds = juce::Rectangle<int>;

TEST (EditorLayout, DefaultWindowMatchesTheFiguresAtWidth739)
{
    EditorWindow window;
    auto& editor = window.editor();

    EXPECT_EQ (editor.getWidth(), 739);
    EXPECT_EQ (editor.getHeight(), 240);
    EXPECT_EQ (editor.titleButton.getBounds(), Bounds (458, 21, 260, 25));
    // The title font scales with the width: 739 / 1478 × 41.5 gives 20.75, half the canvas height
    // of 41.5.
    EXPECT_FLOAT_EQ (editor.titleButton.fontHeight, 739.0f / 1478.0f * 41.5f);

    ASSERT_EQ (editor.lanes.size(), 2u);

    for (int row = 0; row < 2; ++row)
    {
        const auto& lane = window.lane (row);
        // Rows start at y 99, are 29 high and lie 40 apart, so row 1 starts at y 139.
        EXPECT_EQ (lane.getBounds(), Bounds (43, 99 + 40 * row, 512, 29)) << row;
        EXPECT_EQ (lane.trackAreaX, 62);
        EXPECT_EQ (lane.boxWidth, 29);
        EXPECT_EQ (lane.letterWidth, 25);
        // The remove area is given in lane coordinates and lies within the lane's last 30 pixels.
        EXPECT_TRUE (Bounds (482, 0, 30, 29).contains (lane.removeArea())) << lane.removeArea().toString();
    }

    // The waveform starts after the track area, at 43 + 62 = 105, and fills the rest of the
    // 512-wide lane: 512 − 62 = 450.
    EXPECT_EQ (editor.waveformX, 105);
    EXPECT_EQ (editor.waveformWidth, 450);

    EXPECT_EQ (editor.previousButton.getBounds(), Bounds (41, 66, 14, 14));
    EXPECT_EQ (editor.nextButton.getBounds(), Bounds (60, 66, 14, 14));
    EXPECT_EQ (editor.playButton.getBounds(), Bounds (349, 64, 16, 18));
    EXPECT_EQ (editor.stopButton.getBounds(), Bounds (376, 66, 14, 14));

    EXPECT_EQ (editor.matchButton.getBounds(), Bounds (667, 106, 29, 14));
    EXPECT_EQ (editor.blindButton.getBounds(), Bounds (667, 146, 29, 14));
    EXPECT_EQ (editor.shuffleButton.getBounds(), Bounds (667, 186, 29, 14));
    EXPECT_EQ (editor.levelArea, Bounds (641, 66, 80, 14));

    // Below the last of two rows (nextY = 179), centred on a row height.
    EXPECT_EQ (editor.addTrackButton.getBounds(), Bounds (43, 186, 29, 14));
    // The text follows the 29-wide button directly: 43 + 29 = 72.
    EXPECT_EQ (editor.addTrackTextArea, Bounds (72, 186, 25, 14));

    EXPECT_EQ (editor.infoOverlay.getBounds(), Bounds (6, 120, 727, 114));
    EXPECT_FLOAT_EQ (editor.infoOverlay.textHeight, 18.0f);
    // Both overlays cover the whole editor, so they can paint over every row and control.
    EXPECT_EQ (editor.playheadOverlay.getBounds(), editor.getLocalBounds());
    EXPECT_EQ (editor.statusOverlay.getBounds(), editor.getLocalBounds());
}

TEST (EditorLayout, AtZoomTwoEveryLengthIsItsCanvasValue)
{
    EditorWindow window ({true, 2.0f});
    auto& editor = window.editor();

    EXPECT_EQ (editor.getWidth(), 1478);
    EXPECT_EQ (editor.getHeight(), 480);
    // Right-aligned with a 42 margin: 1478 − 42 − 520 = 916.
    EXPECT_EQ (editor.titleButton.getBounds(), Bounds (1478 - 42 - 520, 42, 520, 50));
    EXPECT_FLOAT_EQ (editor.titleButton.fontHeight, 41.5f);

    for (int row = 0; row < 2; ++row)
        EXPECT_EQ (window.lane (row).getBounds(), Bounds (87, 199 + 80 * row, 900 + 124, 58)) << row;

    EXPECT_EQ (window.lane (0).trackAreaX, 124);
    EXPECT_EQ (window.lane (0).letterWidth, 50);
    EXPECT_EQ (editor.waveformX, 87 + 124);
    EXPECT_EQ (editor.waveformWidth, 900);

    // Play triangle: (29 + 4) * sin 60 = 28.58, so 29 wide; centred with the stop square.
    const auto playX = 1478 / 2 - (29 + 6 + 10 + 29) / 2;
    // (58 − 58 − 10) / 2 is −5, so the previous button sits at x 82, and the next button follows
    // at 82 + 29 + 10 = 121.
    EXPECT_EQ (editor.previousButton.getBounds(), Bounds (87 + (58 - 58 - 10) / 2, 132, 29, 29));
    EXPECT_EQ (editor.nextButton.getBounds(), Bounds (82 + 29 + 10, 132, 29, 29));
    EXPECT_EQ (editor.playButton.getBounds(), Bounds (playX, 130, 29, 33));
    EXPECT_EQ (editor.stopButton.getBounds(), Bounds (playX + 29 + 6 + 10, 132, 29, 29));

    // The toggle column is right-aligned with an 87 margin: 1478 − 58 − 87 = 1333.
    const auto columnX = 1478 - 58 - 87;
    EXPECT_EQ (editor.matchButton.getBounds(), Bounds (columnX, 212, 58, 29));
    EXPECT_EQ (editor.blindButton.getBounds(), Bounds (columnX, 292, 58, 29));
    EXPECT_EQ (editor.shuffleButton.getBounds(), Bounds (columnX, 372, 58, 29));
    // The 160-wide level area is centred on the toggle column's centre, columnX + 29.
    EXPECT_EQ (editor.levelArea, Bounds (columnX + 29 - 80, 132, 160, 29));

    // Two rows starting at y 199, 80 apart, end at y 359; the add button sits 14 below that.
    const auto nextY = 199 + 2 * 80;
    EXPECT_EQ (editor.addTrackButton.getBounds(), Bounds (87, nextY + 14, 58, 29));
    EXPECT_EQ (editor.addTrackTextArea, Bounds (87 + 58, nextY + 14, 50, 29));
    EXPECT_EQ (editor.infoOverlay.getBounds(), Bounds (12, 240, 1478 - 24, 240 - 12));
    EXPECT_FLOAT_EQ (editor.infoOverlay.textHeight, 36.0f);
}

TEST (EditorLayout, PreferredHeightFollowsTheRowsAndTheZoom)
{
    struct Case
    {
        float zoom;
        int rows;
        int height;
    };

    // 80n + 298 canvas units at half scale times the zoom, never below 240 times the zoom.
    const Case cases[] = {{1.0f, 2, 240}, {1.0f, 3, 269}, {1.0f, 10, 549}, {2.0f, 2, 480}, {2.0f, 10, 1098}, {1.5f, 2, 360}, {1.5f, 10, 823}};

    // Worked cases: zoom 1 with 3 rows gives (240 + 298) / 2 = 269; 10 rows give 1098 / 2 = 549; 2
    // rows give 229, which is raised to the 240 floor. Zoom 1.5 with 10 rows gives 823.5, expected
    // as 823.
    for (const auto& c : cases)
    {
        EditorWindow window ({true, c.zoom});
        window.editor().setTrackCount (c.rows);
        EXPECT_EQ (window.editor().preferredHeight(), c.height) << c.zoom << " " << c.rows;
        // setTrackCount also resizes the editor to that height.
        EXPECT_EQ (window.editor().getHeight(), c.height) << c.zoom << " " << c.rows;
    }
}

TEST (EditorLayout, WidthIsTheZoomedDefaultRoundedHalfToEven)
{
    // 739 * 1.5 = 1108.5, which rounds to the even 1108.
    EditorWindow window ({true, 1.5f});
    EXPECT_EQ (window.editor().getWidth(), 1108);
}

TEST (EditorLayout, AnUnusableZoomFallsBackToTheDefaultSize)
{
    EditorWindow window ({true, std::numeric_limits<float>::quiet_NaN()});
    // A NaN zoom must not reach the size; the window gets the 739 by 240 of zoom 1.
    EXPECT_EQ (window.editor().getWidth(), 739);
    EXPECT_EQ (window.editor().getHeight(), 240);
}

TEST (EditorLayout, TenRowsHideTheAddTrackButton)
{
    EditorWindow window;
    window.editor().setTrackCount (10);

    EXPECT_EQ (window.editor().lanes.size(), 10u);
    // With ten rows the add button is hidden, and the rows keep their 40-pixel spacing down to y
    // 459.
    EXPECT_FALSE (window.editor().addTrackButton.isVisible());
    EXPECT_EQ (window.lane (9).getBounds(), Bounds (43, 99 + 9 * 40, 512, 29));
}

TEST (EditorLayout, ReopeningMakesOneRowPerLoadedTrack)
{
    EditorWindow window;
    auto& processor = window.processor();
    const auto audio = makeSine (2, 4800, 48000.0, 440.0, 0.5f);

    for (int slot : {0, 1, 5})
        fillSlot (processor, slot, audio, "slot" + juce::String (slot) + ".wav");

    // The editor is built again over a processor whose slots 0, 1 and 5 are already loaded.
    window.open();

    // Three rows, although the third loaded slot is 5: it has no row until rows are added.
    ASSERT_EQ (window.editor().lanes.size(), 3u);
    window.tick();
    EXPECT_EQ (window.lane (0).trackName, "slot0.wav");
    EXPECT_EQ (window.lane (1).trackName, "slot1.wav");
    EXPECT_FALSE (window.lane (2).hasTrack);
    // Three rows at zoom 1 give 269, as in the preferred-height cases.
    EXPECT_EQ (window.editor().getHeight(), 269);
}
