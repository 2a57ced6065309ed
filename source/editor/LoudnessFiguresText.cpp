#include "editor/LoudnessFiguresText.h"

#include "analysis/Loudness.h"

juce::String describeFigures (const TrackSlot::Measurements& figures)
{
    const auto measured = [] (double value)
    { return value > TrackSlot::unmeasured; };

    juce::StringArray parts;

    if (measured (figures.loudness))
        parts.add ("Loudness " + juce::String (figures.loudness, 2) + " LUFS");

    if (measured (figures.momentaryMax))
        parts.add ("momentary max " + juce::String (figures.momentaryMax, 2) + " LUFS");

    if (measured (figures.shortTermMax))
        parts.add ("short-term max " + juce::String (figures.shortTermMax, 2) + " LUFS");

    if (measured (figures.loudnessRange))
        parts.add ("range " + juce::String (figures.loudnessRange, 2) + " LU");

    if (measured (figures.loudness) && measured (figures.truePeak))
        parts.add ("PLR " + juce::String (figures.truePeak - figures.loudness, 2) + " dB");

    return parts.joinIntoString (", ");
}

juce::String describeUnmeasured (int64_t numSamples, double sampleRate)
{
    return isLongEnoughToMeasure (numSamples, sampleRate) ? "too quiet to measure" : "too short to measure";
}
