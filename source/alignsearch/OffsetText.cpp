/*
 * Formats a sample offset as signed milliseconds, so -48 samples at 48000 Hz shows "-1.00 ms";
 * zero or an unusable rate gives "0.00 ms".
 */
#include "alignsearch/OffsetText.h"

#include <cmath>

juce::String offsetText (int64_t samples, double sampleRate)
{
    if (samples == 0 || ! (sampleRate > 0.0))
        return "0.00 ms";

    const auto milliseconds = std::abs ((double) samples) * 1000.0 / sampleRate;
    return juce::String (samples > 0 ? "+" : "-") + juce::String (milliseconds, 2) + " ms";
}
