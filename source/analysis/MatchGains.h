#pragma once

#include "track/SlotCount.h"
#include "track/TrackSlot.h"

#include <array>

/** What a loudness match publishes: a linear gain per slot, the linear output gain and the
    loudness every matched track sounds at afterwards. */
struct MatchGains
{
    /** The most a match ever raises a track, in dB. Enough to bring a quiet but real
        programme at -47 LUFS to the -23 LUFS broadcast reference; more would mostly raise
        the noise floor of a near-silent file to a loud, surprising level (a 16-bit file's
        floor stays below -72 dBFS). */
    static constexpr double largestRaiseDb = 24.0;

    /** A match needs this many tracks with a measurable loudness. */
    static constexpr int minimumMeasurableTracks = 2;

    /** False when fewer than minimumMeasurableTracks loaded tracks have a loudness: then
        nothing is matched and every gain stays at 0 dB. */
    bool matched = false;
    std::array<float, numSlots> trackGains{};
    float outputGain = 1.0f;
    double matchedLoudness = TrackSlot::unmeasured;
};

/** True when the slot holds a track whose loudness could be measured. */
bool hasMeasurableLoudness (const TrackSlot& slot);

/** Brings every measurable loaded track down to the quietest one, then moves them together
    so that the loudest of their matched true peaks sits at -0.1 dBTP, raising them by at
    most largestRaiseDb. A loaded track without a measurable loudness stays at 0 dB and does
    not limit the others. Reads each slot's `loaded`, `loudness` and `truePeak` and writes
    its `matchGainDb`. */
MatchGains computeMatchGains (std::array<TrackSlot, numSlots>& slots);
