/*
 * Gives each channel a loudness weight from its type in the layout, or from the canonical layout
 * for that channel count.
 */
#include "analysis/ChannelWeights.h"

namespace
{
constexpr double surroundWeight = 1.41;

double weightOf (juce::AudioChannelSet::ChannelType type)
{
    using Set = juce::AudioChannelSet;

    // Both LFE types get weight 0, so they add nothing to the loudness.
    if (type == Set::LFE || type == Set::LFE2)
        return 0.0;

    for (const auto surround : {Set::leftSurround, Set::rightSurround, Set::leftSurroundSide, Set::rightSurroundSide,
                                Set::leftSurroundRear, Set::rightSurroundRear, Set::centreSurround})
        if (type == surround)
            return surroundWeight;

    return 1.0;
}
} // namespace

std::vector<double> loudnessChannelWeights (const juce::AudioChannelSet& layout, int numChannels)
{
    if (numChannels <= 0)
        return {};

    // Mono counts double, and this is decided before any layout lookup.
    if (numChannels == 1)
        return {2.0};

    const auto named = layout.size() == numChannels ? layout : juce::AudioChannelSet::canonicalChannelSet (numChannels);
    std::vector<double> weights ((size_t) numChannels, 1.0);

    // If even the canonical set has a different size, every channel keeps weight 1.0.
    if (named.size() == numChannels)
        for (int c = 0; c < numChannels; ++c)
            weights[(size_t) c] = weightOf (named.getTypeOfChannel (c));

    return weights;
}
