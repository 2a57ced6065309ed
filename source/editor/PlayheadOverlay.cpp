#include "editor/PlayheadOverlay.h"

PlayheadOverlay::PlayheadOverlay() {}
void PlayheadOverlay::mouseMove (const juce::MouseEvent&) {}
void PlayheadOverlay::mouseEnter (const juce::MouseEvent&) {}
void PlayheadOverlay::mouseExit (const juce::MouseEvent&) {}
void PlayheadOverlay::mouseDown (const juce::MouseEvent&) {}
void PlayheadOverlay::mouseDrag (const juce::MouseEvent&) {}
void PlayheadOverlay::mouseUp (const juce::MouseEvent&) {}
bool PlayheadOverlay::hitTest (int, int) { return false; }
void PlayheadOverlay::paint (juce::Graphics&) {}
