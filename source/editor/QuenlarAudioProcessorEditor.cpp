#include "editor/QuenlarAudioProcessorEditor.h"

QuenlarAudioProcessorEditor::QuenlarAudioProcessorEditor (QuenlarAudioProcessor& processorToUse)
    : juce::AudioProcessorEditor (processorToUse),
      processor (processorToUse),
      statusOverlay (processorToUse),
      exportPanel (processorToUse),
      decodePanel (processorToUse),
      updatePanel (processorToUse)
{
    setSize (739, 240);
}

QuenlarAudioProcessorEditor::~QuenlarAudioProcessorEditor() = default;

void QuenlarAudioProcessorEditor::mouseDown (const juce::MouseEvent&) {}
void QuenlarAudioProcessorEditor::mouseDrag (const juce::MouseEvent&) {}
void QuenlarAudioProcessorEditor::mouseUp (const juce::MouseEvent&) {}

void QuenlarAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xffdcd9d5));
}

void QuenlarAudioProcessorEditor::resized() {}
int QuenlarAudioProcessorEditor::preferredHeight() const { return 240; }
void QuenlarAudioProcessorEditor::growToFitLanes() {}
void QuenlarAudioProcessorEditor::setTrackCount (int) {}
void QuenlarAudioProcessorEditor::applyColours() {}
void QuenlarAudioProcessorEditor::showUpdatePanel() {}

int QuenlarAudioProcessorEditor::scaled (float canvasUnits) const
{
    return (int) (canvasUnits * ((float) getWidth() / 1478.0f));
}
