/*
 * Folds audio of more than two channels into a new two-channel buffer. Each channel's type picks a
 * pair of gains, and the channel is added into the left and the right output at those gains; mono
 * and stereo come back as they are.
 */
#include "decoding/StereoDownmix.h"

namespace StereoDownmix
{
namespace
{
// 1/√2, the gain of a channel sent at -3 dB.
constexpr float minusThreeDb = 0.70710678f;

/** The gains of a channel into the left and the right output. */
std::pair<float, float> gainsOf (juce::AudioChannelSet::ChannelType type)
{
    using Set = juce::AudioChannelSet;

    if (type == Set::left)
        return {1.0f, 0.0f};
    if (type == Set::right)
        return {0.0f, 1.0f};
    if (type == Set::LFE || type == Set::LFE2)
        return {0.0f, 0.0f};

    for (const auto side : {Set::leftSurround, Set::leftSurroundSide, Set::leftSurroundRear, Set::wideLeft, Set::leftCentre})
        if (type == side)
            return {minusThreeDb, 0.0f};

    for (const auto side : {Set::rightSurround, Set::rightSurroundSide, Set::rightSurroundRear, Set::wideRight, Set::rightCentre})
        if (type == side)
            return {0.0f, minusThreeDb};

    // The centre, a centre surround and anything without a side: to both.
    return {minusThreeDb, minusThreeDb};
}
} // namespace

juce::AudioBuffer<float> toStereo (const juce::AudioBuffer<float>& audio, const juce::AudioChannelSet& layout)
{
    const auto channels = audio.getNumChannels();
    const auto length = audio.getNumSamples();

    if (channels <= 2)
        return audio;

    const auto named = layout.size() == channels ? layout : juce::AudioChannelSet::canonicalChannelSet (channels);
    juce::AudioBuffer<float> stereo (2, length);
    // addFrom sums into the outputs, so they must start at zero.
    stereo.clear();

    for (int c = 0; c < channels; ++c)
    {
        // When even the usual set does not name every channel, each counts as discrete and goes to
        // both sides at minusThreeDb.
        const auto [left, right] = gainsOf (named.size() == channels ? named.getTypeOfChannel (c)
                                                                     : juce::AudioChannelSet::discreteChannel0);

        // A zero gain skips the add, which leaves out the LFE and the far side; a centre sample of
        // 1.0 adds 0.7071 to each output.
        if (left > 0.0f)
            stereo.addFrom (0, 0, audio, c, 0, length, left);

        if (right > 0.0f)
            stereo.addFrom (1, 0, audio, c, 0, length, right);
    }

    return stereo;
}
} // namespace StereoDownmix
