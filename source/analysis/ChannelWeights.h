#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/** How much each channel of a buffer counts in its loudness: front channels 1.0, surround
    channels 1.41, the LFE nothing. A one-channel buffer counts twice (the same signal in two
    channels). The layout names the channels; when it does not fit the buffer, the usual
    layout for that many channels is assumed (stereo for two, 5.1 for six, and so on). */
std::vector<double> loudnessChannelWeights (const juce::AudioChannelSet& layout, int numChannels);
