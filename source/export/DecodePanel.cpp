/*
 * Binds the panel to its processor; painting, layout, clicks, visibility and drops do nothing
 * here, and reveal shows nothing.
 */
#include "export/DecodePanel.h"

DecodePanel::DecodePanel (QuenlarAudioProcessor& processorToUse)
    : processor (processorToUse)
{
}

void DecodePanel::paint (juce::Graphics&) {}
void DecodePanel::resized() {}
void DecodePanel::mouseDown (const juce::MouseEvent&) {}
void DecodePanel::visibilityChanged() {}
// No file drag is accepted, so filesDropped is never reached by a drop.
bool DecodePanel::isInterestedInFileDrag (const juce::StringArray&) { return false; }
void DecodePanel::filesDropped (const juce::StringArray&, int, int) {}
void DecodePanel::reveal (const juce::File&) {}
