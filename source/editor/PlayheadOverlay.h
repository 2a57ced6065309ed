#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The play-position line across the track rows; it can be pressed and dragged to move the
    cue position. Only points near the line take the mouse. */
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

    std::function<int()> getPlayheadX;
    std::function<int()> getTopY;
    std::function<int()> getBottomY;
    std::function<void (int)> onSeek;
};
