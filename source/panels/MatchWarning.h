#pragma once

#include "look/SimpleButton.h"

#include <functional>

/** Warns, inside the window, that the tracks of a blind comparison about to start differ in
    loudness, and offers to match them first or to go on as they are. It never waits for an
    answer: each choice reports through its callback. Escape cancels. */
class MatchWarning : public juce::Component
{
public:
    MatchWarning();

    /** Shows the warning with its text; `goOnText` names what going on unmatched does
        ("Start Unmatched"). */
    void ask (const juce::String& warningText, const juce::String& goOnText);

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;

    /** Copies the current palette into the buttons. */
    void refreshColours();

    std::function<void()> onMatchFirst;
    std::function<void()> onGoOn;
    std::function<void()> onCancel;

    juce::String text;
    SimpleButton matchFirstButton{"Match LUFS First"};
    SimpleButton goOnButton{"Go On Unmatched"};

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MatchWarning)
};
