#pragma once

#include <juce_core/juce_core.h>

/** quenlar export --to FOLDER [--name NAME] [--host-rate HZ] [--seed N] [--match]
    [--show-key] FILE...: the plug-in's blind export of these tracks, in shuffled rows.
    Returns the exit status. */
int runExportCommand (const juce::StringArray& arguments);
