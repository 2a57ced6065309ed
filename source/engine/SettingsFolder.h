#pragma once

#include <juce_core/juce_core.h>

/** The folder where the platform keeps the current user's settings for Quenlar, whether or
    not it exists yet: on Windows "Quenlar" in the user's application-data folder; on macOS
    in Application Support; elsewhere in $XDG_CONFIG_HOME, or ~/.config when that is unset,
    empty or not an absolute path (as the XDG base-directory rules ask). */
juce::File getUserSettingsFolder();
