/*
 * Turns the slots' loudness and true peak into match gains. The quietest measurable loaded track
 * sets the target, and every measurable track is lowered to it. All of them are then raised or
 * lowered together, so that the loudest matched peak meets the ceiling, with the raise capped.
 * Each loaded slot's dB gain finally becomes a linear factor.
 */
#include "analysis/MatchGains.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double peakCeiling = -0.1;
constexpr double noPeak = -200.0;
constexpr double mutedGain = -100.0;
} // namespace

bool hasMeasurableLoudness (const TrackSlot& slot)
{
    return slot.loaded && slot.loudness > TrackSlot::unmeasured;
}

MatchGains computeMatchGains (std::array<TrackSlot, numSlots>& slots)
{
    MatchGains result;
    auto target = 0.0;
    auto measurable = 0;

    for (const auto& slot : slots)
    {
        if (hasMeasurableLoudness (slot))
        {
            // The first measurable loudness seeds the target, so the starting 0.0 never takes part
            // in the minimum.
            target = measurable == 0 ? slot.loudness.load() : std::min (target, slot.loudness.load());
            ++measurable;
        }
    }

    result.matched = measurable >= MatchGains::minimumMeasurableTracks;

    for (auto& slot : slots)
        slot.matchGainDb = result.matched && hasMeasurableLoudness (slot) ? target - slot.loudness : 0.0;

    if (result.matched)
    {
        auto loudestPeak = noPeak;

        for (const auto& slot : slots)
            if (hasMeasurableLoudness (slot))
                loudestPeak = std::max (loudestPeak, slot.matchGainDb + slot.truePeak);

        // The quietest track gets exactly the shift, every other one less.
        const auto shift = std::min (peakCeiling - loudestPeak, MatchGains::largestRaiseDb);

        for (auto& slot : slots)
            if (hasMeasurableLoudness (slot))
                slot.matchGainDb = slot.matchGainDb + shift;

        result.matchedLoudness = target + shift;
    }

    for (size_t i = 0; i < slots.size(); ++i)
    {
        const auto& slot = slots[i];
        // An unloaded slot, or a gain of -100 dB or less, gets exactly zero instead of a tiny
        // factor.
        result.trackGains[i] = slot.loaded && slot.matchGainDb > mutedGain
                                   ? (float) std::pow (10.0, slot.matchGainDb / 20.0)
                                   : 0.0f;
    }

    return result;
}
