#pragma once

#include "editor/ShownState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The play-position line across the track rows, and the loop region shaded across them.
    The line can be dragged to move the cue position. Only points near the line take the
    mouse, and a press there that does not move is handed back as a click on whatever lies
    under it, so that a row under the sweeping line still switches tracks. */
class PlayheadOverlay : public juce::Component
{
public:
    PlayheadOverlay();

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;

    /** How far from the line, exclusive, a point still grabs it. */
    static constexpr int grabDistance = 9;

    /** How far, exclusive, a press may wander and still count as a click rather than a drag. */
    static constexpr int clickTolerance = 3;

    std::function<int()> getPlayheadX;
    std::function<int()> getTopY;
    std::function<int()> getBottomY;
    std::function<void (int)> onSeek;

    /** The loop's left and right edges in the overlay's coordinates; empty for none. */
    std::function<juce::Range<int>()> getLoopRange;

    /** Where texts lie under the overlay (row names, loudness figures); the line and the
        loop's shading leave them out, so that they stay readable. */
    std::function<juce::RectangleList<int>()> getTextAreas;

    /** A press near the line that was released without moving. */
    std::function<void (const juce::MouseEvent&)> onClickThrough;

    /** Repaints what moved since the last refresh: the old and the new line's strips when
        only the line moved, everything when the loop or the rows' extent changed, nothing
        when nothing did. The overlay covers the window, so a full repaint each tick would
        repaint the window. */
    void refresh();

private:
    /** The line's x, or -1 when there is none. */
    int playheadX() const;
    bool isNearLine (int x) const;
    void updateHover (int x);
    void seekTo (int x);

    bool hoveringLine = false;
    bool draggingLine = false;
    juce::Point<int> pressPosition;
    ShownState<int, int, int, juce::Range<int>> shown; // line x, top, bottom, loop
};
