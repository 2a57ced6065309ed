#pragma once

#include <juce_graphics/juce_graphics.h>

/** Room left below the window for the frame a window system or host draws around it (its
    title bar), which the window's own size does not include. */
inline constexpr int windowFrameAllowance = 40;

/** The largest zoom, up to the one asked for, at which a window of the given size at zoom 1
    (its size grows in proportion to the zoom) still fits a screen's user area with room for
    its frame. An empty area sets no limit. The result is a whole percentage, so that the
    window's size rules give it a size that fits. */
float zoomThatFits (float wantedZoom, juce::Point<float> sizeAtZoomOne, juce::Rectangle<int> userArea);

/** Where a window's outer bounds (with its frame) must move to lie inside a user area, as far
    as they can: when they are larger, the top left corner stays in the area, so that the
    title, with the main menu, stays in reach. */
juce::Rectangle<int> keptOnScreen (juce::Rectangle<int> windowBounds, juce::Rectangle<int> userArea);
