/*
 * Measures the loudness gap between the loaded tracks that have a measurement, and decides from it
 * whether a blind comparison should warn before starting; the warning's text comes from
 * SpreadWarning.
 */
#include "blindstate/LoudnessSpread.h"

#include "engine/QuenlarAudioProcessor.h"

#include <algorithm>

namespace LoudnessSpread
{
double unmatchedSpread (const QuenlarAudioProcessor& processor)
{
    if (processor.matchApplied())
        return 0.0;

    auto quietest = 0.0;
    auto loudest = 0.0;
    auto measured = 0;

    for (int slot = 0; slot < numSlots; ++slot)
    {
        const auto loudness = processor.getMeasurements (slot).loudness;

        // A slot counts only when it is loaded and its loudness lies above TrackSlot::unmeasured;
        // the negated comparison also skips a NaN loudness.
        if (! processor.isSlotLoaded (slot) || ! (loudness > TrackSlot::unmeasured))
            continue;

        // The first counted slot sets both bounds, so the starting zeros never enter the result:
        // loudnesses -23 and -14 give a spread of 9.
        quietest = measured == 0 ? loudness : std::min (quietest, loudness);
        loudest = measured == 0 ? loudness : std::max (loudest, loudness);
        ++measured;
    }

    return measured < 2 ? 0.0 : loudest - quietest;
}

bool needsWarning (const QuenlarAudioProcessor& processor)
{
    return unmatchedSpread (processor) > largestUnwarned;
}

juce::String describe (double spread)
{
    return SpreadWarning::describe (spread);
}
} // namespace LoudnessSpread
