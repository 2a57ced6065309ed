#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <initializer_list>

/** A stretch of programme: how long it lasts and the peak amplitude of its noise (0 is
    silence). */
struct Stretch
{
    double seconds;
    float amplitude;
};

/** Uniform noise whose level follows the stretches one after the other, each channel
    different, so that loud, gated-out quiet and silent passages can be arranged at will. */
juce::AudioBuffer<float> makeProgramme (int channels, double sampleRate, std::initializer_list<Stretch> stretches,
                                        int64_t seed = 7);

/** Loud passages, a passage above the absolute gate but below the relative one, and passages
    below the absolute gate: every gating rule changes the result. */
juce::AudioBuffer<float> makeGatedProgramme (int channels, double sampleRate);

/** Multiplies one channel by a gain. */
void scaleChannel (juce::AudioBuffer<float>& audio, int channel, float gain);
