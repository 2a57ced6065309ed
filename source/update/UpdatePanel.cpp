/*
 * Stores the processor reference; paint and resized leave the component untouched.
 */
#include "update/UpdatePanel.h"

UpdatePanel::UpdatePanel (QuenlarAudioProcessor& processorToUse)
    : processor (processorToUse)
{
}

void UpdatePanel::paint (juce::Graphics&) {}
void UpdatePanel::resized() {}
