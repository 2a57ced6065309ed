#pragma once

#include "track/TrackSummary.h"

#include <juce_core/juce_core.h>

class QuenlarAudioProcessor;

/** Loading files into a processor from the command line, with a plain reason for every
    file that the processor refuses. The loading itself is the processor's own loadTrack,
    so a file loads (and measures) exactly as it would in the plug-in. */
namespace TrackFiles
{
/** What can be told about a file before loading it: its own sample rate, or why no
    loading could succeed. */
struct Probe
{
    double sampleRate = 0.0;
    juce::String failure; // empty when the file looks loadable
};

Probe probe (QuenlarAudioProcessor& processor, const juce::File& file);

/** A file given on the command line, loaded into a slot or refused. */
struct Loaded
{
    juce::String given;
    TrackSummary summary;
    juce::String failure; // empty when loaded
};

/** Loads the file into the slot of a processor that is already prepared at its host rate. */
Loaded loadIntoSlot (QuenlarAudioProcessor& processor, int slot, const juce::String& given);

/** Loads the file into slot 0 of the processor, prepared at hostRate, or at the file's own
    rate when hostRate is 0, as a host running at that rate would have it. Slot 0 is emptied
    again afterwards, so that one processor can measure many files in turn. */
Loaded measureAlone (QuenlarAudioProcessor& processor, const juce::String& given, double hostRate);
} // namespace TrackFiles
