#include "editor/QuenlarAudioProcessorEditor.h"

QuenlarAudioProcessorEditor::QuenlarAudioProcessorEditor (QuenlarAudioProcessor& processorToUse)
    : juce::AudioProcessorEditor (processorToUse), processor (processorToUse)
{
    setSize (739, 240);
}

QuenlarAudioProcessorEditor::~QuenlarAudioProcessorEditor() = default;

void QuenlarAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xffdcd9d5));
}
