#include "editor/PlayheadOverlay.h"

#include "look/Palette.h"

#include <cstdlib>

namespace
{
/** Light enough that the names and waveforms under the loop stay readable. */
constexpr juce::uint8 loopShadeAlpha = 40;
} // namespace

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
    if (! draggingLine && onClickThrough)
        onClickThrough (event);

    draggingLine = false;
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

// A press alone never seeks: it may be a click on the row the line happens to cross.
void PlayheadOverlay::mouseDown (const juce::MouseEvent& event)
{
    draggingLine = false;
    pressPosition = event.getPosition();
}

// Once the press has moved, every drag event seeks, so the cue follows the pointer.
void PlayheadOverlay::mouseDrag (const juce::MouseEvent& event)
{
    if (! draggingLine && event.getPosition().getDistanceFrom (pressPosition) < clickTolerance)
        return;

    draggingLine = true;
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
    const auto accent = (*currentPalette)[Palette::accent];

    const auto loop = getLoopRange ? getLoopRange() : juce::Range<int>();
    const juce::Rectangle<int> region (loop.getStart(), top, loop.getLength(), std::max (0, bottom - top));

    // The loop's light shade tints the texts without hiding them; its edges and the line,
    // solid lines as thick as a stroke of a letter, leave the texts out.
    if (! loop.isEmpty())
    {
        g.setColour (accent.withAlpha (loopShadeAlpha));
        g.fillRect (region);
    }

    if (getTextAreas)
        for (const auto& area : getTextAreas())
            g.excludeClipRegion (area);

    g.setColour (accent);

    if (! loop.isEmpty())
    {
        g.fillRect (region.withWidth (1));
        g.fillRect (region.withLeft (region.getRight() - 1));
    }

    g.fillRect (x - 1, top, 3, std::max (0, bottom - top));
}

void PlayheadOverlay::refresh()
{
    const auto hadShown = shown.hasShown();
    const auto before = hadShown ? shown.get() : std::tuple<int, int, int, juce::Range<int>>();
    const auto x = playheadX();
    const auto top = getTopY ? getTopY() : 0;
    const auto bottom = getBottomY ? getBottomY() : getHeight();
    const auto loop = getLoopRange ? getLoopRange() : juce::Range<int>();

    if (! shown.changeTo (x, top, bottom, loop))
        return;

    if (! hadShown || std::get<1> (before) != top || std::get<2> (before) != bottom || std::get<3> (before) != loop)
    {
        repaint();
        return;
    }

    // The line is three pixels wide around x; a pixel more on each side covers rounding.
    const auto repaintLineAt = [this, top, bottom] (int lineX)
    {
        if (lineX >= 0)
            repaint (lineX - 2, top, 5, std::max (0, bottom - top));
    };

    repaintLineAt (std::get<0> (before));
    repaintLineAt (x);
}
