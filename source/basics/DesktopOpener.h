#pragma once

#include <juce_core/juce_core.h>

/** Hands a path or an address to the desktop's opener (xdg-open on Linux), which shows it
    in the file browser or the web browser. The target reaches the opener as one argument
    and never passes through a shell, so no character in it can run a command. The opener
    is started so that no finished child is ever left for this process to collect. Returns
    whether the opener was started. */
bool openWithDesktop (const juce::String& target);
