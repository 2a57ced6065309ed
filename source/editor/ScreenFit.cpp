/*
 * Fits a window to a screen's user area, either by capping its zoom so that the window and its
 * frame allowance fit, or by moving its bounds inside the area.
 */
#include "editor/ScreenFit.h"

#include <cmath>

float zoomThatFits (float wantedZoom, juce::Point<float> sizeAtZoomOne, juce::Rectangle<int> userArea)
{
    if (userArea.isEmpty() || sizeAtZoomOne.x <= 0.0f || sizeAtZoomOne.y <= 0.0f)
        return wantedZoom;

    const auto roomX = (float) userArea.getWidth();
    const auto roomY = (float) std::max (0, userArea.getHeight() - windowFrameAllowance);
    // Example: a 1000x800 area and a 500x400 window give roomY 760 and a limit of min(2.0, 1.9) =
    // 1.9, so a wanted zoom of 2.5 returns 1.9.
    const auto limit = std::min (roomX / sizeAtZoomOne.x, roomY / sizeAtZoomOne.y);

    if (wantedZoom <= limit)
        return wantedZoom;

    // Whole percentages, rounded down, so that the rounded window size stays inside.
    return std::floor (limit * 100.0f) / 100.0f;
}

juce::Rectangle<int> keptOnScreen (juce::Rectangle<int> windowBounds, juce::Rectangle<int> userArea)
{
    if (userArea.isEmpty())
        return windowBounds;

    // The far edges are clamped first and the near edges last, so a window larger than the area
    // ends with its top left at the area's corner.
    auto x = std::min (windowBounds.getX(), userArea.getRight() - windowBounds.getWidth());
    auto y = std::min (windowBounds.getY(), userArea.getBottom() - windowBounds.getHeight());
    x = std::max (x, userArea.getX());
    y = std::max (y, userArea.getY());
    return windowBounds.withPosition (x, y);
}
