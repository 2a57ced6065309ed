/*
 * Reads and bounds each slot's offset on the timeline and gives the beginning of a track as mono
 * samples. Offsets apply only to loaded slots: unloaded ones read as 0 and ignore writes.
 * readMonoStart copies under trackStorageLock, so a track swap cannot free the audio while it is
 * read.
 */
#include "engine/QuenlarAudioProcessor.h"

#include <algorithm>

int64_t QuenlarAudioProcessor::getTrackOffset (int slot) const
{
    if (slot < 0 || slot >= numSlots || ! slots[(size_t) slot].loaded)
        return 0;

    return trackOffset[(size_t) slot].load();
}

void QuenlarAudioProcessor::setTrackOffset (int slot, int64_t samples)
{
    if (slot < 0 || slot >= numSlots || ! slots[(size_t) slot].loaded)
        return;

    int64_t longest = 0;

    for (const auto& track : slots)
        if (track.loaded)
            longest = std::max (longest, (int64_t) track.playAudio.getNumSamples());

    // A track pushed wholly before the start could never be heard and would end the
    // timeline before it began; one delayed beyond every track's length is no alignment.
    const auto length = (int64_t) slots[(size_t) slot].playAudio.getNumSamples();
    // For example, with a track of 500 samples and a longest track of 2000, -800 becomes -499,
    // leaving its last sample at 0, and 3000 becomes 2000.
    trackOffset[(size_t) slot].store (std::clamp<int64_t> (samples, 1 - length, longest));
}

int QuenlarAudioProcessor::readMonoStart (int slot, float* destination, int maxFrames) const
{
    if (slot < 0 || slot >= numSlots || destination == nullptr || maxFrames <= 0)
        return 0;

    const juce::ScopedLock lock (trackStorageLock);
    const auto& track = slots[(size_t) slot];

    if (! track.loaded)
        return 0;

    const auto& audio = track.playAudio;
    // A track shorter than maxFrames gives fewer frames, and the rest of destination is left as it
    // was.
    const auto frames = std::min (maxFrames, audio.getNumSamples());
    const auto channels = audio.getNumChannels();

    if (channels <= 0)
        return 0;

    juce::FloatVectorOperations::copy (destination, audio.getReadPointer (0), frames);

    for (int channel = 1; channel < channels; ++channel)
        juce::FloatVectorOperations::add (destination, audio.getReadPointer (channel), frames);

    // Summing and then scaling averages the channels: a stereo track gives half of left plus
    // right.
    juce::FloatVectorOperations::multiply (destination, 1.0f / (float) channels, frames);
    return frames;
}
