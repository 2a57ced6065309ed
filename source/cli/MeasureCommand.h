#pragma once

#include <juce_core/juce_core.h>

/** quenlar measure FILE... [--host-rate HZ] [--json]: each file's integrated loudness and
    true peak as the plug-in shows them after loading it, and the match gains the plug-in
    would apply to the whole set. Returns the exit status. */
int runMeasureCommand (const juce::StringArray& arguments);
