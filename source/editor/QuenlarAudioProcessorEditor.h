#pragma once

#include "engine/QuenlarAudioProcessor.h"

/** The plug-in window. */
class QuenlarAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit QuenlarAudioProcessorEditor (QuenlarAudioProcessor& processorToUse);
    ~QuenlarAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;

    QuenlarAudioProcessor& processor;
};
