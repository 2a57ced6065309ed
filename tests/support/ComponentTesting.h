#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A mouse event on a component at a point in its own coordinates, as the framework would
    deliver it, for driving mouse handlers directly. */
juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<int> position,
                               juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier,
                               int numberOfClicks = 1);

/** Presses and releases the left (or given) button on a component at a point. */
void clickAt (juce::Component& component, juce::Point<int> position,
              juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier);

/** Renders a component (and its children) into an image of its own size. */
juce::Image renderComponent (juce::Component& component);

/** Writes an image as a PNG into the test output folder for a person to look at. */
void saveForInspection (const juce::Image& image, const juce::String& name);

/** Lets the message loop run for a while, so that pending async callbacks happen. */
void pumpMessages (int milliseconds = 20);
