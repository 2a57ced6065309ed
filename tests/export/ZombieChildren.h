#pragma once

#include <juce_core/juce_core.h>

/** The ids of this process's children that have ended but were never collected (state Z in
    /proc), waiting up to `deadlineMs` for any that are about to be collected. */
juce::StringArray zombieChildrenAfter (int deadlineMs);
