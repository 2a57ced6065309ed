#pragma once

#include "look/SimpleButton.h"

#include <functional>

/** Asks, inside the window, whether Reset may remove every loaded track. It never waits for
    an answer: each button reports through its callback. Return confirms, Escape cancels. */
class ResetConfirmation : public juce::Component
{
public:
    ResetConfirmation();

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;

    /** Copies the current palette into the buttons; called whenever the question shows. */
    void refreshColours();

    std::function<void()> onConfirm;
    std::function<void()> onCancel;
    SimpleButton resetButton{"Reset"};
    SimpleButton cancelButton{"Cancel"};

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ResetConfirmation)
};
