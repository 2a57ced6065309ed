/*
 * Describes one slot's track with its name, file and gain, or returns an empty description for a
 * bad or empty slot.
 */
#include "engine/QuenlarAudioProcessor.h"

QuenlarAudioProcessor::TrackDescription QuenlarAudioProcessor::describeTrack (int slot) const
{
    if (slot < 0 || slot >= numSlots || ! slots[(size_t) slot].loaded)
        return {};

    const auto& track = slots[(size_t) slot];
    return {true, track.name, track.file, trackGain[(size_t) slot].load()};
}
