#include "editor/QuenlarAudioProcessorEditor.h"

void QuenlarAudioProcessorEditor::timerCallback() {}

bool QuenlarAudioProcessorEditor::keyPressed (const juce::KeyPress&, juce::Component*)
{
    return false;
}
