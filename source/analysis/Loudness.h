#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Integrated loudness in LUFS (BS.1770 gating) of the first two channels of a buffer at the
    given rate; -120.0 when the buffer has no measurable loudness. */
double measureIntegratedLoudness (const juce::AudioBuffer<float>& audio, double sampleRate);
