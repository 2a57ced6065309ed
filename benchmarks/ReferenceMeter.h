#pragma once

#include <juce_core/juce_core.h>

/** The reference the load and measure benchmarks compare against: the framework's reader
    decodes a file and libebur128 measures it (integrated loudness, and the largest channel
    true peak). */
struct ReferenceFigures
{
    bool measured = false;
    double loudness = 0.0;
    double truePeak = 0.0;
};

ReferenceFigures decodeAndMeasureWithReference (const juce::File& file);
