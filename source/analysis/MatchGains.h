#pragma once

#include "engine/TrackSlot.h"

#include <array>

/** What a loudness match publishes: a linear gain per slot, the linear output gain and the
    loudness every track sounds at afterwards. */
struct MatchGains
{
    static constexpr int numSlots = 10;

    std::array<float, numSlots> trackGains{};
    float outputGain = 1.0f;
    double matchedLoudness = TrackSlot::unmeasured;
};

/** Brings every measured loaded track down to the quietest one, then moves all of them
    together so that the loudest matched true peak sits at -0.1 dBTP. Reads each slot's
    `loaded`, `loudness` and `truePeak` and writes its `matchGainDb`. */
MatchGains computeMatchGains (std::array<TrackSlot, MatchGains::numSlots>& slots);
