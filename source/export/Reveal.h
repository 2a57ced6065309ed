#pragma once

#include <juce_core/juce_core.h>

class QuenlarAudioProcessor;

/** The text the reveal panel shows for a file: its stored original name, or
    "No stored name found". */
juce::String revealedNameFor (QuenlarAudioProcessor& processor, const juce::File& file);
