#pragma once

#include <juce_core/juce_core.h>

/** The warning before a blind comparison of versions that differ in loudness unmatched: the
    louder of two otherwise equal versions tends to be preferred and is recognised by its
    level alone. Shared by the instrument's tracks and the Insert's rows. */
namespace SpreadWarning
{
/** Beyond this many LU the warning is given; below it a level difference is hard to hear. */
constexpr double largestUnwarned = 0.5;

/** The warning's text for a spread in LU; it names no track, so it tells nothing about which
    letter is which. */
juce::String describe (double spread);
} // namespace SpreadWarning
