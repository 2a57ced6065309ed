/*
 * Draws a row with square "<" and ">" areas at its ends and the offset text between them. Pressing
 * an end nudges once and then repeats on a timer while the button is held, reporting each step
 * through onNudge with the direction and whether Shift was down at the press. Double-clicking the
 * middle calls onReset, and the text changes only through setOffset.
 */
#include "panels/OffsetNudge.h"

#include "alignsearch/OffsetText.h"
#include "look/InterfaceFont.h"
#include "look/Palette.h"

namespace
{
constexpr int firstRepeatMs = 400;
constexpr int repeatMs = 60;
} // namespace

OffsetNudge::OffsetNudge()
{
    getProperties().set ("info", "Offset: Moves this track earlier (<) or later (>) by 1 ms, by one sample with Shift. Double-click the value to reset it.");
}

OffsetNudge::~OffsetNudge()
{
    // No repeat tick can fire on a destroyed component.
    stopTimer();
}

juce::Rectangle<int> OffsetNudge::earlierArea() const
{
    // Both end areas are squares with sides equal to the component's height.
    return getLocalBounds().removeFromLeft (getHeight());
}

juce::Rectangle<int> OffsetNudge::laterArea() const
{
    return getLocalBounds().removeFromRight (getHeight());
}

void OffsetNudge::paint (juce::Graphics& g)
{
    const auto& palette = *currentPalette;
    const auto fontHeight = (float) getHeight() * 0.8f;

    g.setColour (palette[Palette::text]);
    g.setFont (interfaceFont (fontHeight));
    g.drawText ("<", earlierArea(), juce::Justification::centred, false);
    g.drawText (">", laterArea(), juce::Justification::centred, false);
    g.drawText (text, getLocalBounds().reduced (getHeight(), 0), juce::Justification::centred, true);
}

void OffsetNudge::setOffset (int64_t samples, double sampleRate)
{
    const auto now = offsetText (samples, sampleRate);

    // Repainting happens only when the formatted text changes, so setOffset can be called often.
    if (now != text)
    {
        text = now;
        repaint();
    }
}

void OffsetNudge::mouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown())
        return;

    const auto point = event.getPosition();
    // The direction is -1 for the left square, +1 for the right one and 0 for the middle; Shift is
    // read once at the press and used for the whole repeat.
    heldDirection = earlierArea().contains (point) ? -1 : (laterArea().contains (point) ? 1 : 0);
    heldFine = event.mods.isShiftDown();

    if (heldDirection == 0)
        return;

    nudge();
    // The first repeat follows after 400 ms and later ones every 60 ms, so holding for one second
    // gives about 12 nudges.
    startTimer (firstRepeatMs);
}

void OffsetNudge::mouseUp (const juce::MouseEvent&)
{
    heldDirection = 0;
    stopTimer();
}

void OffsetNudge::mouseDoubleClick (const juce::MouseEvent& event)
{
    const auto point = event.getPosition();

    if (! earlierArea().contains (point) && ! laterArea().contains (point) && onReset)
        onReset();
}

void OffsetNudge::timerCallback()
{
    // The repeat stops once the button is no longer down, even without a mouseUp having cleared
    // heldDirection.
    if (heldDirection == 0 || ! isMouseButtonDown())
    {
        heldDirection = 0;
        stopTimer();
        return;
    }

    nudge();
    // After the first delay, the timer switches to the faster repeat interval.
    startTimer (repeatMs);
}

void OffsetNudge::nudge()
{
    if (onNudge)
        onNudge (heldDirection, heldFine);
}
