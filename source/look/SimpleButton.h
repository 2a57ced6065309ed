#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A flat button: a coloured box (or a play triangle) with optional centred text. Its owner
    sets the public fields, which are read at paint time. */
class SimpleButton : public juce::Button
{
public:
    explicit SimpleButton (const juce::String& buttonText);

    juce::Colour onColour { 0xff808080 };
    juce::Colour offColour { 0xff555555 };
    juce::Colour outlineColour { 0x00000000 };
    juce::Colour textColour { 0xffffffff };
    float textHeight = 13.0f;
    bool triangle = false;
    bool highlightOnHover = false;
    juce::Colour hoverTextColour { 0x00000000 };
    /** The label on a filled box takes black or white, whichever reads better on the fill,
        instead of textColour (for labels drawn inside coloured boxes). */
    bool labelReadsOnFill = false;
    bool forceOff = false;
    int flashCountdown = 0;
    juce::Colour flashColour { 0x00000000 };
    std::function<void()> onDoubleClick;

    /** A track-skip mark drawn over the fill: a triangle against a bar, pointing one way. */
    enum class Arrow
    {
        none,
        left,
        right
    };

    Arrow arrow = Arrow::none;
    juce::Colour arrowColour { 0xffffffff };

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    void paintArrow (juce::Graphics& g, juce::Rectangle<float> bounds) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimpleButton)
};
