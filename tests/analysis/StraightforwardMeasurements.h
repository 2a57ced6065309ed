#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Integrated loudness computed the plain way: every channel's whole K-weighted signal is
    kept (weighed as the usual layout for its channel count has it), and each gating block
    sums its own squares. The production code must agree with it up to rounding. */
double straightforwardLoudness (const juce::AudioBuffer<float>& audio, double sampleRate);

/** True peak with every point of the reconstruction evaluated in double and every local
    maximum refined, as the production code would without skipping quiet stretches. */
double straightforwardTruePeak (const juce::AudioBuffer<float>& audio, double sampleRate);
