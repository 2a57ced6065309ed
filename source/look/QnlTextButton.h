#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A text-only button with no background and no pressed or hover state: the window title. */
class QnlTextButton : public juce::Button
{
public:
    explicit QnlTextButton (const juce::String& buttonText);

    float fontHeight = 16.0f;
    juce::Colour textColour { 0xffffffff };
    juce::Justification justification { juce::Justification::centredLeft };

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QnlTextButton)
};
