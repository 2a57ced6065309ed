#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The play-position line across the track rows; it can be pressed and dragged to move the
    cue position. Only points near the line take the mouse, so the rows below keep their
    clicks everywhere else. */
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

    std::function<int()> getPlayheadX;
    std::function<int()> getTopY;
    std::function<int()> getBottomY;
    std::function<void (int)> onSeek;

private:
    /** The line's x, or -1 when there is none. */
    int playheadX() const;
    bool isNearLine (int x) const;
    void updateHover (int x);
    void seekTo (int x);

    bool hoveringLine = false;
};
