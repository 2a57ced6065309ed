#pragma once

#include "look/SimpleButton.h"

#include <functional>

class QuenlarAudioProcessor;

/** The notice that a newer version is published, with a button to the download page. */
class UpdatePanel : public juce::Component
{
public:
    explicit UpdatePanel (QuenlarAudioProcessor& processorToUse);

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Copies the current palette into the two buttons; called whenever the notice shows. */
    void refreshColours();

    QuenlarAudioProcessor& processor;
    std::function<void()> onClose;
    SimpleButton closeButton{"x"};
    SimpleButton downloadButton{"Download"};
};
