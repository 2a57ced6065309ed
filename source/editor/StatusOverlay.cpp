#include "editor/StatusOverlay.h"

StatusOverlay::StatusOverlay (QuenlarAudioProcessor& processorToUse)
    : processor (processorToUse)
{
}

void StatusOverlay::paint (juce::Graphics&) {}
