#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The info view: the help text of the control under the pointer, rising from the bottom
    left of the lower half of the window. It never takes the mouse. */
class InfoOverlay : public juce::Component
{
public:
    InfoOverlay();

    void paint (juce::Graphics& g) override;

    juce::String helpText;
    float textHeight = 16.0f;
};
