#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/** The overview a track lane draws: the peak of a track in a fixed number of bins. */
namespace Waveform
{
constexpr int numBins = 512;

/** Bin i holds the largest absolute sample over all channels and over the samples from
    floor (i * N / 512) up to, but excluding, floor ((i + 1) * N / 512), N being the buffer's
    length; a bin that covers no samples holds 0. */
std::vector<float> computePeaks (const juce::AudioBuffer<float>& audio);
} // namespace Waveform
