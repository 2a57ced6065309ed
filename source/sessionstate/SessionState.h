#pragma once

#include "track/SlotCount.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

/** What a DAW project remembers of Quenlar: the tracks by file, where they sit on the
    timeline, the transport's marks, the match and the blind comparison. Positions and offsets
    are in samples at `sampleRate`, the rate they were taken at, so that a project reopened at
    another rate can place them at the same time in the music. A plain value: SessionStateFormat
    turns it into bytes and back, the engine takes it and gives it. */
struct SessionState
{
    static constexpr int numSlots = ::numSlots;

    /** One slot's file as it was when saved; also kept for a file that was missing, so that a
        project saved again does not forget it. */
    struct Track
    {
        int slot = 0;
        /** Absolute path of the file. */
        juce::String path;
        /** Size and modification time at saving, to tell a file changed since. */
        int64_t fileSize = 0;
        int64_t modificationTimeMs = 0;
        int64_t offset = 0;

        bool operator== (const Track& other) const
        {
            return slot == other.slot && path == other.path && fileSize == other.fileSize && modificationTimeMs == other.modificationTimeMs && offset == other.offset;
        }
    };

    double sampleRate = 48000.0;
    std::vector<Track> tracks;

    /** How many rows the window showed (0 when no window has said yet). */
    int rowCount = 0;
    /** The selected slot, or -1. */
    int selectedSlot = -1;

    bool cueSet = false;
    int64_t cuePosition = 0;

    /** The loop; loopEnd <= loopStart means none. */
    int64_t loopStart = 0;
    int64_t loopEnd = 0;

    /** The match as it played: re-measured and applied after loading, then the output gain. */
    bool matchApplied = false;
    float outputGain = 1.0f;

    /** The blind comparison: blind mode and the row order (ten entries, or empty). */
    bool blindMode = false;
    std::vector<int> rowOrder;

    /** Following the host's transport, and the host position where Quenlar's timeline starts. */
    bool followHostTransport = false;
    int64_t hostStartPosition = 0;

    bool operator== (const SessionState& other) const
    {
        return juce::exactlyEqual (sampleRate, other.sampleRate) && tracks == other.tracks && rowCount == other.rowCount && selectedSlot == other.selectedSlot && cueSet == other.cueSet && cuePosition == other.cuePosition && loopStart == other.loopStart && loopEnd == other.loopEnd && matchApplied == other.matchApplied && juce::exactlyEqual (outputGain, other.outputGain) && blindMode == other.blindMode && rowOrder == other.rowOrder && followHostTransport == other.followHostTransport && hostStartPosition == other.hostStartPosition;
    }

    bool operator!= (const SessionState& other) const { return ! operator== (other); }
};
