#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

/** A music-like signal made in code: decaying notes of a few harmonics at random times and
    pitches, the same notes for the same seed at any rate. It is a function of time, so it can
    be sampled at 44.1 and 48 kHz alike, and delayed by any time, even a fraction of a sample.
    Unlike a sine, no two stretches of it are alike, so it lines up in one place only. */
juce::AudioBuffer<float> makeMusic (int channels, double sampleRate, double seconds,
                                    double delaySeconds = 0.0, int64_t seed = 7);

/** Audio with `delay` silent frames before it (a negative delay drops that many frames from
    its start instead). */
juce::AudioBuffer<float> delayed (const juce::AudioBuffer<float>& audio, int delay);
