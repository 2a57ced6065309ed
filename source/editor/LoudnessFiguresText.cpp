/*
 * Builds the short texts that the rows and the info view show for a track's loudness: a
 * comma-joined list of its measured figures, an applied gain in decibels to one decimal, and the
 * notes for unmeasured or re-measured tracks.
 */
#include "editor/LoudnessFiguresText.h"

#include "analysis/Loudness.h"

#include <cmath>

juce::String describeFigures (const TrackSlot::Measurements& figures)
{
    // A figure at or below TrackSlot::unmeasured counts as missing and is left out.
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

    // For example, a true peak of -1.00 and a loudness of -14.00 give "PLR 13.00 dB".
    if (measured (figures.loudness) && measured (figures.truePeak))
        parts.add ("PLR " + juce::String (figures.truePeak - figures.loudness, 2) + " dB");

    return parts.joinIntoString (", ");
}

juce::String describeGain (float linearGain)
{
    // The negated test also sends NaN, zero and negative gains to "silent".
    if (! (linearGain > 0.0f))
        return "silent";

    // Rounded first, so that a gain just below 0 dB does not read "-0.0".
    const auto tenths = std::round (20.0 * std::log10 ((double) linearGain) * 10.0) / 10.0;
    // For example, a gain of 0.999 gives -0.0087 dB, which rounds to -0.0; that compares equal to
    // zero, so it reads "+0.0 dB".
    const auto decibels = juce::exactlyEqual (tenths, 0.0) ? 0.0 : tenths;
    return (decibels >= 0.0 ? "+" : "") + juce::String (decibels, 1) + " dB";
}

juce::String describeUnmeasured (int64_t numSamples, double sampleRate)
{
    return isLongEnoughToMeasure (numSamples, sampleRate) ? "too quiet to measure" : "too short to measure";
}

juce::String rematchingText()
{
    return juce::String (juce::CharPointer_UTF8 ("Matching\xe2\x80\xa6"));
}
