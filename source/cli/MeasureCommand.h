#pragma once

#include <juce_core/juce_core.h>

/** quenlar measure FILE... [--host-rate HZ] [--json] [--curve FILE.csv]: each file's
    loudness figures and true peak as the plug-in measures them after loading it, the match
    gains the plug-in would apply to the whole set, and optionally the short-term curves.
    Returns the exit status. */
int runMeasureCommand (const juce::StringArray& arguments);
