#include "editor/LaneComponent.h"

LaneComponent::LaneComponent (int rowIndex)
    : row (rowIndex)
{
}

void LaneComponent::mouseDown (const juce::MouseEvent&) {}
void LaneComponent::paint (juce::Graphics&) {}
void LaneComponent::resized() {}
bool LaneComponent::isInterestedInFileDrag (const juce::StringArray&) { return false; }
void LaneComponent::filesDropped (const juce::StringArray&, int, int) {}
void LaneComponent::openFileChooser() {}
