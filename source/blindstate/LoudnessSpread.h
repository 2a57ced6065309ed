#pragma once

#include "blindtest/SpreadWarning.h"

class QuenlarAudioProcessor;

/** How far apart in loudness the loaded tracks play, for the warning before a blind
    comparison: unmatched, the louder of two otherwise equal versions tends to be preferred
    and is recognised by its level alone. */
namespace LoudnessSpread
{
constexpr double largestUnwarned = SpreadWarning::largestUnwarned;

/** The loudest measured loaded track's loudness less the quietest's, in LU; 0 while a match
    is applied or fewer than two loaded tracks have a loudness. Message thread. */
double unmatchedSpread (const QuenlarAudioProcessor& processor);

/** A comparison about to start should warn first. */
bool needsWarning (const QuenlarAudioProcessor& processor);

/** The warning's text for a spread; it names no track, so it tells nothing about which
    letter is which. */
juce::String describe (double spread);
} // namespace LoudnessSpread
