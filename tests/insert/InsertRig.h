#pragma once

#include "insert/QuenlarInsertProcessor.h"

#include <memory>
#include <vector>

/** Several Inserts of one group driven the way a host drives them: each takes its input in
    blocks of its own size, and the one furthest behind goes next, so that their clocks stay
    together as a host's tracks do. */
struct InsertRig
{
    static constexpr double rate = 48000.0;

    /** Makes `count` Inserts in group `group`, each prepared for its block size. */
    InsertRig (int count, int group, std::vector<int> blockSizes);

    /** Runs every Insert over its input (each input as long as the others), calling
        `atSample` whenever the rig has reached one of `cuePoints` (the smallest clock of the
        Inserts), and returns the outputs. */
    std::vector<juce::AudioBuffer<float>> run (const std::vector<juce::AudioBuffer<float>>& inputs,
                                               const std::vector<int>& cuePoints = {},
                                               const std::function<void (int)>& atCue = {});

    InsertGroup& group() const { return inserts.front()->group(); }
    int member (int insert) const { return inserts[(size_t) insert]->memberNumber(); }

    /** Gives an Insert the name a host gives its track. */
    void nameTrack (int insert, const juce::String& name) const;

    std::vector<std::unique_ptr<QuenlarInsertProcessor>> inserts;
    std::vector<int> blockSizes;
};

/** A stereo test signal: a sine at `frequency` at `level` dBFS, with a different phase per
    channel. */
juce::AudioBuffer<float> stereoSine (double frequency, double levelDb, int numSamples, double rate = InsertRig::rate);

/** Stereo noise whose level steps through `levelsDb`, a section each, from a fixed seed. */
juce::AudioBuffer<float> steppedNoise (const std::vector<double>& levelsDb, int samplesPerLevel, int seed);
