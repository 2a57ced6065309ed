#pragma once

#include <juce_core/juce_core.h>

/** What one Insert saves with the host's session: its group, whether it was the one
    playing, its match gain and the group's blind state with the row it was shown in. */
struct InsertSessionState
{
    static constexpr int version = 1;

    int group = 0;
    bool playing = false;
    double gainDb = 0.0;
    bool blind = false;
    int blindRow = -1;

    /** A small XML element, as bytes. */
    juce::MemoryBlock encode() const;

    /** The state in the bytes; the defaults for anything that is not a state of this or an
        earlier version, and each value held to its range. */
    static InsertSessionState decode (const void* data, int sizeInBytes);
};
