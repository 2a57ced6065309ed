#pragma once

#include "blindtest/BlindTestResults.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The results table of a finished test: a line per original track with what the listener
    gave it, then the overall count and the p-value in plain words. */
class BlindTestResultsView : public juce::Component
{
public:
    void paint (juce::Graphics& g) override;

    /** The height the view needs for a number of tracks. */
    static int heightFor (int tracks);

    /** "3 rounds" or "1 round", and the kind of test. */
    static juce::String roundsLine (const BlindTestResults& results);

    /** The overall count, such as "Correct matches: 7 of 9". */
    static juce::String countLine (const BlindTestResults& results);

    /** The p-value with its words. */
    static juce::String verdictLine (const BlindTestResults& results);

    /** The cells of a track's line, in column order. */
    static juce::StringArray cellsFor (const BlindTestResults& results, int track);

    BlindTestResults results;
};
