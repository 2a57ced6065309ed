/*
 * Tests for two window-placement functions: zoomThatFits, which lowers a wanted zoom until the
 * scaled window fits the screen's user area, and keptOnScreen, which moves a window back inside
 * that area. Both are driven by tables of cases, each labelled so that a failure names its case.
 * An empty area stands for an unknown screen, and both functions then return their input
 * unchanged.
 */
#include "editor/ScreenFit.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (ScreenFit, TheZoomIsLimitedSoTheWindowAndItsFrameFitTheUserArea)
{
    using Area = juce::Rectangle<int>;

    // Each case gives the wanted zoom, the unscaled window size, the user area and the zoom
    // expected back.
    const struct
    {
        const char* what;
        float wanted;
        juce::Point<float> size;
        Area area;
        float expected;
    } cases[] = {
        {"two rows at 200 % on a 1920 x 1080 screen", 2.0f, {739.0f, 240.0f}, {0, 0, 1920, 1040}, 2.0f},
        {"ten rows at 200 % on the same screen: the height limits", 2.0f, {739.0f, 549.0f}, {0, 0, 1920, 1040}, 1.82f},
        {"1920 pixels shown at 150 % leave 1280: the width limits", 2.0f, {739.0f, 240.0f}, {0, 0, 1280, 680}, 1.73f},
        {"a small zoom that fits is kept as chosen", 0.75f, {739.0f, 549.0f}, {0, 0, 1280, 680}, 0.75f},
        {"a second screen's area counts by its size, not its place", 2.0f, {739.0f, 240.0f}, {1920, 0, 1280, 680}, 1.73f},
        {"no known screen sets no limit", 3.0f, {739.0f, 549.0f}, {}, 3.0f},
    };

    // In the height case, 549 × 2 = 1098 is more than 1040, so the zoom drops to 1.82. In the
    // width case, 1280 / 739 ≈ 1.732, and the case expects 1.73, just below that.
    for (const auto& c : cases)
    {
        const auto zoom = zoomThatFits (c.wanted, c.size, c.area);
        EXPECT_FLOAT_EQ (zoom, c.expected) << c.what;

        if (! c.area.isEmpty())
        {
            // The width is rounded to whole pixels before comparing: 739 × 1.73 = 1278.47 rounds
            // to 1278, which is at most 1280.
            EXPECT_LE (std::nearbyint (c.size.x * zoom), c.area.getWidth()) << c.what;
            // Only the height adds windowFrameAllowance, so the frame's room is taken from the
            // height alone.
            EXPECT_LE (c.size.y * zoom + windowFrameAllowance, c.area.getHeight()) << c.what;
        }
    }
}

// Past the right edge, 700 + 1478 = 2178 is more than 1920, so x becomes 1920 − 1478 = 442. Past
// the bottom, 800 + 549 = 1349 is more than 1040, so y becomes 491. On the second screen, x
// becomes 3840 − 1478 = 2362.
TEST (ScreenFit, AWindowRunningOffItsScreenMovesBackOntoIt)
{
    using Area = juce::Rectangle<int>;
    const Area screen{0, 0, 1920, 1040};

    const struct
    {
        const char* what;
        Area window, area, expected;
    } cases[] = {
        {"grown past the right edge", {700, 100, 1478, 480}, screen, {442, 100, 1478, 480}},
        {"grown past the bottom", {100, 800, 739, 549}, screen, {100, 491, 739, 549}},
        {"inside stays where it is", {100, 100, 739, 240}, screen, {100, 100, 739, 240}},
        {"above and left of the area", {-50, -20, 739, 240}, screen, {0, 0, 739, 240}},
        {"larger than the area keeps its top left in it", {300, 300, 2000, 1200}, screen, {0, 0, 2000, 1200}},
        {"on a second screen to the right", {3000, 0, 1478, 480}, {1920, 0, 1920, 1040}, {2362, 0, 1478, 480}},
        {"no known screen leaves it", {3000, 0, 1478, 480}, {}, {3000, 0, 1478, 480}},
    };

    for (const auto& c : cases)
        EXPECT_EQ (keptOnScreen (c.window, c.area), c.expected) << c.what;
}
