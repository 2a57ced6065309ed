#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

/** What one slot holds once a track is loaded: its name and the file it came from, the
    rates it came at and plays at, its shape, the gain it plays at, and its loudness and true
    peak at the host's rate. A copy, so that a reader needs neither the slot nor its lock
    afterwards. */
struct TrackSummary
{
    bool loaded = false;
    juce::String name;
    juce::File file;
    float gain = 0.0f;
    double fileSampleRate = 0.0;
    /** The source's integer PCM word length; 0 for float and compressed sources. */
    int sourcePcmBits = 0;
    double hostSampleRate = 0.0;
    int channels = 0;
    int64_t lengthInSamples = 0;
    /** The file held fewer frames than its header gave. */
    bool shorterThanHeader = false;
    double loudness = -120.0;
    double truePeak = -120.0;
    double momentaryMax = -120.0;
    double shortTermMax = -120.0;
    double loudnessRange = -120.0;
    double fileLoudness = -120.0;
    /** Short-term loudness every 100 ms, the first point 100 ms in. */
    std::vector<float> loudnessCurve;
};
