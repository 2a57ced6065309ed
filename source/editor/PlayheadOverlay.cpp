#include "editor/PlayheadOverlay.h"

#include "editor/Palette.h"

#include <cstdlib>

PlayheadOverlay::PlayheadOverlay()
{
    setInterceptsMouseClicks (true, false);
}

int PlayheadOverlay::playheadX() const
{
    return getPlayheadX ? getPlayheadX() : -1;
}

bool PlayheadOverlay::isNearLine (int x) const
{
    const auto line = playheadX();
    return line >= 0 && std::abs (x - line) < grabDistance;
}

void PlayheadOverlay::updateHover (int x)
{
    const auto nearLine = isNearLine (x);
    setMouseCursor (nearLine ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::NormalCursor);

    if (nearLine != hoveringLine)
    {
        hoveringLine = nearLine;
        repaint();
    }
}

void PlayheadOverlay::seekTo (int x)
{
    if (onSeek)
        onSeek (x);
}

void PlayheadOverlay::mouseMove (const juce::MouseEvent& event)
{
    updateHover (event.x);
}
void PlayheadOverlay::mouseEnter (const juce::MouseEvent& event)
{
    updateHover (event.x);
}
void PlayheadOverlay::mouseUp (const juce::MouseEvent& event)
{
    updateHover (event.x);
}

void PlayheadOverlay::mouseExit (const juce::MouseEvent&)
{
    if (hoveringLine)
    {
        hoveringLine = false;
        repaint();
    }
}

void PlayheadOverlay::mouseDown (const juce::MouseEvent& event)
{
    seekTo (event.x);
}

// Every drag event seeks, so the cue follows the pointer wherever it goes.
void PlayheadOverlay::mouseDrag (const juce::MouseEvent& event)
{
    seekTo (event.x);
}

bool PlayheadOverlay::hitTest (int x, int y)
{
    // Only beside the drawn line: above and below it the transport buttons and the title
    // share its x and must keep their clicks.
    const auto top = getTopY ? getTopY() : 0;
    const auto bottom = getBottomY ? getBottomY() : getHeight();
    return isNearLine (x) && y >= top && y < bottom;
}

void PlayheadOverlay::paint (juce::Graphics& g)
{
    const auto x = playheadX();

    if (x < 0)
        return;

    const auto top = getTopY ? getTopY() : 0;
    const auto bottom = getBottomY ? getBottomY() : getHeight();

    g.setColour ((*currentPalette)[Palette::accent]);
    g.fillRect (x - 1, top, 3, std::max (0, bottom - top));
}
