#pragma once

#include <juce_core/juce_core.h>

/** True for an existing plain file, after following links: never a folder, a device, a pipe
    or a socket, which a saved path must not make Quenlar open. */
bool isRegularFile (const juce::File& file);
