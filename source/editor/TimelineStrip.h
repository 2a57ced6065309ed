#pragma once

#include "editor/ShownState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The thin strip along the top of the track rows that stands for the whole timeline. A
    press seeks there; a drag with Shift held marks a loop region; a double click on the
    loop clears it. It shows the loop and a small marker where Play will start. It knows no
    samples: the window maps its x positions to the timeline through the callbacks. */
class TimelineStrip : public juce::Component
{
public:
    TimelineStrip();

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;

    /** The drag that marks a loop: with Shift held at the press. */
    static bool marksLoop (const juce::ModifierKeys& modifiers) { return modifiers.isShiftDown(); }

    /** x positions below are in the strip's own coordinates. */
    std::function<int()> getStartMarkerX; // -1 for none
    std::function<juce::Range<int>()> getLoopRange; // empty for none
    std::function<void (int)> onSeek;
    std::function<void()> onPress; // before a press's seek, not on the second press of a double click
    std::function<void (int, int)> onMarkLoop; // the press's x and the pointer's x
    std::function<void()> onClearLoop;

    /** Repaints the strip when its marker or its loop moved since the last refresh. */
    void refresh();

    /** How far the strip reaches beyond the timeline on each side, so that the start marker
        at either end is drawn whole. */
    int padding = 0;

private:
    bool markingLoop = false;
    ShownState<int, juce::Range<int>> shown; // start marker x, loop

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimelineStrip)
};
