#pragma once

#include <juce_core/juce_core.h>

/** Shows a folder in the desktop's file browser. The folder's path reaches the opener as
    one argument and never passes through a shell, so no character of a folder name can
    run a command. Returns whether an opener was started; a path that is not an existing
    folder starts nothing. */
bool openFolderInFileBrowser (const juce::File& folder);
