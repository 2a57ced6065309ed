#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

/** What the window shows of one slot once a track is loaded: its name, the rates it came
    at and plays at, its shape, and its loudness and true peak at the host's rate. A copy,
    so that a reader needs neither the slot nor its lock afterwards. */
struct TrackSummary
{
    bool loaded = false;
    juce::String name;
    double fileSampleRate = 0.0;
    double hostSampleRate = 0.0;
    int channels = 0;
    int64_t lengthInSamples = 0;
    double loudness = -120.0;
    double truePeak = -120.0;
};
