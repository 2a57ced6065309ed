#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class QuenlarAudioProcessor;

/** The centred box that tells what the loudness analysis is doing or what it found, drawn
    in the palette's colours inverted. */
class StatusOverlay : public juce::Component
{
public:
    explicit StatusOverlay (QuenlarAudioProcessor& processorToUse);

    void paint (juce::Graphics& g) override;

    /** The line the box shows now; empty when it shows nothing. */
    juce::String shownText() const;

    QuenlarAudioProcessor& processor;

    /** Another job's line (the track alignment), shown instead of the analysis's when set;
        the editor sets it only while the analysis has nothing to show. */
    juce::String message;
};
