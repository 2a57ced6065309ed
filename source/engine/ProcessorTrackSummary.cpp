#include "engine/QuenlarAudioProcessor.h"

TrackSummary QuenlarAudioProcessor::getTrackSummary (int slot) const
{
    TrackSummary summary;

    if (slot < 0 || slot >= numSlots)
        return summary;

    // Every writer of a slot holds the storage lock, so it is enough for a consistent copy;
    // the audio thread never takes it and plays on while the copy is made.
    const juce::ScopedLock lock (trackStorageLock);
    const auto& track = slots[(size_t) slot];

    if (! track.loaded)
        return summary;

    summary.loaded = true;
    summary.name = track.name;
    summary.file = track.file;
    summary.gain = gains.trackGain[(size_t) slot].load();
    summary.fileSampleRate = track.fileSampleRate;
    summary.sourcePcmBits = track.sourcePcmBits;
    summary.hostSampleRate = hostSampleRate;
    summary.channels = track.playAudio.getNumChannels();
    summary.lengthInSamples = track.playAudio.getNumSamples();
    summary.shorterThanHeader = track.shorterThanHeader;
    summary.loudness = track.loudness;
    summary.truePeak = track.truePeak;
    summary.momentaryMax = track.momentaryMax;
    summary.shortTermMax = track.shortTermMax;
    summary.loudnessRange = track.loudnessRange;
    summary.fileLoudness = track.fileLoudness;
    summary.loudnessCurve = track.loudnessCurve;
    return summary;
}
