#include "analysis/MatchGains.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double defaultTarget = -23.0;
constexpr double peakCeiling = -0.1;
constexpr double noPeak = -200.0;
constexpr double mutedGain = -100.0;

bool hasLoudness (const TrackSlot& slot)
{
    return slot.loaded && slot.loudness > TrackSlot::unmeasured;
}

double loudestMatchedPeak (const std::array<TrackSlot, MatchGains::numSlots>& slots)
{
    auto loudest = noPeak;

    for (const auto& slot : slots)
        if (slot.loaded)
            loudest = std::max (loudest, slot.matchGainDb + slot.truePeak);

    return loudest;
}
} // namespace

MatchGains computeMatchGains (std::array<TrackSlot, MatchGains::numSlots>& slots)
{
    auto target = defaultTarget;
    auto found = false;

    for (const auto& slot : slots)
    {
        if (hasLoudness (slot) && (!found || slot.loudness < target))
        {
            target = slot.loudness;
            found = true;
        }
    }

    for (auto& slot : slots)
        slot.matchGainDb = hasLoudness (slot) ? target - slot.loudness : 0.0;

    const auto shift = peakCeiling - loudestMatchedPeak (slots);

    for (auto& slot : slots)
        if (slot.loaded)
            slot.matchGainDb = slot.matchGainDb + shift;

    MatchGains result;
    result.matchedLoudness = target + shift;

    for (size_t i = 0; i < slots.size(); ++i)
    {
        const auto& slot = slots[i];
        result.trackGains[i] = slot.loaded && slot.matchGainDb > mutedGain
                                   ? (float) std::pow (10.0, slot.matchGainDb / 20.0)
                                   : 0.0f;
    }

    // The shift above already put the loudest peak at the ceiling, so this can only ever
    // raise the level; it stays for sets whose peaks could not be placed.
    const auto headroom = peakCeiling - loudestMatchedPeak (slots);
    result.outputGain = (float) std::pow (10.0, std::max (headroom, 0.0) / 20.0);
    return result;
}
