/*
 * Resets a slot and reads its shared measurements. clear returns every field to its declared
 * default and frees the memory held by the audio and both curves. measurements reads each shared
 * value once into a plain copy.
 */
#include "track/TrackSlot.h"

namespace
{
void release (juce::AudioBuffer<float>& buffer)
{
    // Assigns a new buffer only when this one holds something.
    if (buffer.getNumChannels() != 0 || buffer.getNumSamples() != 0)
        buffer = juce::AudioBuffer<float>();
}
} // namespace

TrackSlot::Measurements TrackSlot::measurements() const
{
    return {loudness.load(), truePeak.load(), matchGainDb.load(), momentaryMax.load(), shortTermMax.load(), loudnessRange.load()};
}

void TrackSlot::clear()
{
    release (playAudio);
    // Infinity again marks the peak as unknown.
    samplePeak = std::numeric_limits<float>::infinity();
    fileSampleRate = 0.0;
    sourcePcmBits = 0;
    name = {};
    file = juce::File();
    loaded = false;
    shorterThanHeader = false;
    loudness = unmeasured;
    truePeak = unmeasured;
    matchGainDb = 0.0;
    momentaryMax = unmeasured;
    shortTermMax = unmeasured;
    loudnessRange = unmeasured;
    fileLoudness = unmeasured;
    loudnessCurve.clear();
    // clear keeps a vector's capacity; shrink_to_fit asks for it to be released.
    loudnessCurve.shrink_to_fit();
    waveform.clear();
    waveform.shrink_to_fit();
}
