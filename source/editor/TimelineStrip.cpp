/*
 * Draws the timeline strip and turns presses, drags and double clicks into the window's callbacks.
 * Each press decides once, from Shift, whether its gesture marks a loop. markingLoop then steers
 * every drag until mouseUp clears it. paint and refresh read the same two getters, and an unset
 * getter reads as no marker (-1) and no loop (an empty range). This lets refresh repaint only when
 * the marker or the loop has changed.
 */
#include "editor/TimelineStrip.h"

#include "look/Palette.h"

namespace
{
constexpr juce::uint8 loopFillAlpha = 110;
} // namespace

TimelineStrip::TimelineStrip()
{
    setInterceptsMouseClicks (true, false);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void TimelineStrip::paint (juce::Graphics& g)
{
    const auto& palette = *currentPalette;
    const auto h = getHeight();
    // Only the bar is inset by padding; the loop and the marker use the strip's full coordinates,
    // so a marker at either end is drawn whole.
    const auto bar = getLocalBounds().withTrimmedLeft (padding).withTrimmedRight (padding);

    g.setColour (palette[Palette::fieldBackground]);
    g.fillRect (bar);
    g.setColour (palette[Palette::outline]);
    g.drawRect (bar, 1);

    if (const auto loop = getLoopRange ? getLoopRange() : juce::Range<int>(); ! loop.isEmpty())
    {
        const juce::Rectangle<int> region (loop.getStart(), 0, loop.getLength(), h);
        g.setColour (palette[Palette::accent].withAlpha (loopFillAlpha));
        g.fillRect (region);
        g.setColour (palette[Palette::accent]);
        g.drawRect (region, 1);
    }

    // A small triangle pointing down at the rows, where the next Play begins.
    if (const auto x = getStartMarkerX ? getStartMarkerX() : -1; x >= 0)
    {
        // Example: height 10 gives halfWidth 5, so the corners sit at x-5 and x+5 on the top edge
        // and the tip at x+0.5 on the bottom. The width never drops below 6 pixels.
        const auto halfWidth = (float) std::max (3, h / 2);
        juce::Path marker;
        marker.addTriangle ((float) x - halfWidth, 0.0f, (float) x + halfWidth, 0.0f, (float) x + 0.5f, (float) h);
        g.setColour (palette[Palette::text]);
        g.fillPath (marker);
    }
}

void TimelineStrip::mouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown())
        return;

    markingLoop = marksLoop (event.mods);

    // The second press of a double click on the loop is the click that clears it, not a seek.
    const auto loop = getLoopRange ? getLoopRange() : juce::Range<int>();

    // Returning here skips both onPress and onSeek for the press that belongs to a double click on
    // the loop.
    if (event.getNumberOfClicks() > 1 && loop.contains (event.x) && ! markingLoop)
        return;

    if (onPress)
        onPress();

    if (! markingLoop && onSeek)
        onSeek (event.x);
}

void TimelineStrip::mouseDrag (const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown())
        return;

    if (markingLoop)
    {
        // getMouseDownX stays at the press point, so the loop runs from the press to the pointer
        // in either direction.
        if (onMarkLoop)
            onMarkLoop (event.getMouseDownX(), event.x);
    }
    else if (onSeek)
    {
        onSeek (event.x);
    }
}

void TimelineStrip::mouseUp (const juce::MouseEvent&)
{
    markingLoop = false;
}

void TimelineStrip::mouseDoubleClick (const juce::MouseEvent& event)
{
    const auto loop = getLoopRange ? getLoopRange() : juce::Range<int>();

    // A double click with Shift held never clears the loop, which matches mouseDown, where such a
    // press marks a loop instead.
    if (! marksLoop (event.mods) && loop.contains (event.x) && onClearLoop)
        onClearLoop();
}

void TimelineStrip::refresh()
{
    if (shown.changeTo (getStartMarkerX ? getStartMarkerX() : -1, getLoopRange ? getLoopRange() : juce::Range<int>()))
        repaint();
}
