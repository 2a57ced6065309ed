#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Multichannel audio as two channels, so that every channel is heard on a stereo output. */
namespace StereoDownmix
{
/** The ITU-R BS.775 stereo downmix of audio whose channels the layout names: left channels
    to the left, right ones to the right, each at 1.0 for the front pair and 0.7071 for the
    centre and the surrounds (to both sides for the centre, a centre surround and channels of
    no side); the LFE is left out. Mono and stereo audio come back unchanged. Nothing is
    scaled down, so a loud mix can exceed full scale, as the downmix a player makes would. */
juce::AudioBuffer<float> toStereo (const juce::AudioBuffer<float>& audio, const juce::AudioChannelSet& layout);
} // namespace StereoDownmix
