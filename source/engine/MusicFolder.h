#pragma once

#include <juce_core/juce_core.h>

/** The current user's music folder, or an empty path when the system cannot tell. On Windows
    it comes from the shell's special-folder query (without creating the folder); elsewhere
    from the framework's user music directory. */
juce::String getUserMusicFolderPath();
