#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

/** A track offset as a lane shows it, in milliseconds with two decimals and a sign:
    "+12.35 ms", "-0.02 ms", "0.00 ms". Two decimals still tell one sample at 48 kHz. */
juce::String offsetText (int64_t samples, double sampleRate);
