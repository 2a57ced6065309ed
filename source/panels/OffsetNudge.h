#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>

/** A track's offset in its lane, "< +12.35 ms >": a press on "<" moves the track 1 ms
    earlier, on ">" 1 ms later (holding repeats), with Shift by one sample; a double-click
    on the value puts the track back at 0. Its text scales with its height, which the lane
    sets from the window's zoom. */
class OffsetNudge : public juce::Component,
                    private juce::Timer
{
public:
    OffsetNudge();
    ~OffsetNudge() override;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;

    /** Shows an offset, repainting only when its text changes. */
    void setOffset (int64_t samples, double sampleRate);
    const juce::String& getText() const { return text; }

    /** The areas of the two arrows, in the nudge's own coordinates. */
    juce::Rectangle<int> earlierArea() const;
    juce::Rectangle<int> laterArea() const;

    /** direction -1 (earlier) or +1 (later); fine: by one sample instead of 1 ms. */
    std::function<void (int direction, bool fine)> onNudge;
    std::function<void()> onReset;

private:
    void timerCallback() override;
    void nudge();

    juce::String text{"0.00 ms"};
    int heldDirection = 0;
    bool heldFine = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OffsetNudge)
};
