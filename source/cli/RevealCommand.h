#pragma once

#include <juce_core/juce_core.h>

/** quenlar reveal FILE...: the original name stored in each exported file, one
    "FILE<tab>NAME" line per file. Returns the exit status. */
int runRevealCommand (const juce::StringArray& arguments);
