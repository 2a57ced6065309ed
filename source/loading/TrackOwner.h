#pragma once

#include "track/TrackSlot.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>

/** What the loader needs of whoever owns the slots it loads into: the formats to decode
    with, the rate to build at, and somewhere to hand finished tracks. The loader calls it on
    the message thread, except getFormatManager and getHostSampleRate, which its threads read
    as well. */
class TrackOwner
{
public:
    virtual ~TrackOwner() = default;

    virtual juce::AudioFormatManager& getFormatManager() = 0;
    virtual double getHostSampleRate() const = 0;

    /** Takes a complete track built at `builtAtRate`; false, changing nothing, when the rate
        has moved away from it meanwhile. */
    [[nodiscard]] virtual bool installLoadedTrack (int slot, TrackSlot& incoming, double builtAtRate) = 0;

    /** Takes a track converted to a new rate back at `offset`, as installLoadedTrack does. */
    [[nodiscard]] virtual bool installConvertedTrack (int slot, TrackSlot& incoming, double builtAtRate, int64_t offset) = 0;

    /** Starts an analysis job that waited for the loads to finish. */
    virtual void startAnalysis (int job) = 0;
};
