#pragma once

#include "../engine/EncodedFiles.h"
#include "engine/QuenlarAudioProcessor.h"

#include <memory>

/** A few seconds of noise and tone at the given level, different for every seed, as an
    encoded file of the codec in the folder. Returns the file, or a non-existent one when it
    could not be written. */
juce::File writeTrack (const juce::File& folder, const juce::String& baseName, Codec codec, double sampleRate,
                       float level, int seed, int channels = 2, double seconds = 3.0);

/** A processor prepared at the host rate with these files loaded into slots 0, 1, ... by
    its own loadTrack, as the plug-in holds them after the files were dropped on its rows. */
std::unique_ptr<QuenlarAudioProcessor> loadLikeThePlugin (double hostRate, const juce::Array<juce::File>& files);

/** Runs the plug-in's "Match LUFS" and waits for it (a minute at most); true when matched. */
bool matchLikeThePlugin (QuenlarAudioProcessor& processor);
