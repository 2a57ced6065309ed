/*
 * Turns a loudness spread into the warning text, with the spread rounded to one decimal.
 */
#include "blindtest/SpreadWarning.h"

juce::String SpreadWarning::describe (double spread)
{
    return "These tracks differ by up to " + juce::String (spread, 1) + " LU in loudness. Unmatched, the louder one tends to sound better and can be told by its level alone.";
}
